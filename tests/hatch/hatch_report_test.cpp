// A hatched file in the announcement reports: only the definitions that include hatched files
// take it, and the hatch run writes their packets.
#include <filesystem>
#include <string>
#include <vector>

#include "hatch_node.h"
#include "support/report_packets.h"

namespace {

class HatchReport : public HatchNode {};

}  // namespace

TEST_F(HatchReport, OnlyDefinitionsThatIncludeHatchedFilesTakeIt)
{
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    put("report.tpl", REPORT_TEMPLATE);
    add_report(report_def(*this, {{"area_tag", toml_str("TOSSED")}}));
    add_report(report_def(*this, {{"area_tag", toml_str("HATCHED")}, {"include_hatched", "true"}}));
    add_report(report_def(
        *this,
        {{"area_tag", toml_str("OTHER")}, {"include_hatched", "true"}, {"groups", toml_str("B")}}));
    RunResult run = hatch_file();
    ASSERT_EQ(run.exit_code, 0) << run.out;

    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(area_line(messages[0]), "HATCHED");
    std::string size = std::to_string(std::string(HATCHED_CONTENT).size());
    EXPECT_EQ(report_text(messages[0]),
              "New files at our node\n"
              "NEWFILE.ZIP  " +
                  size +
                  " A new file (TESTFILE)\n"
                  "Total: " +
                  size + " bytes\n");
}

// A hatch that could not serve every system is announced by the run that serves the last one,
// once.
TEST_F(HatchReport, AnnouncedOnceEverySystemHasTheFile)
{
    add_forward_area(AREA, {"2:280/3", "3:100/1"});
    add_downlink("2:280/3");
    add_downlink("3:100/1");
    put("report.tpl", REPORT_TEMPLATE);
    add_report(report_def(*this, {{"area_tag", toml_str("HATCHED")}, {"include_hatched", "true"}}));
    RunResult first = hatch_file();
    ASSERT_EQ(first.exit_code, 1) << first.out;
    EXPECT_EQ(inbound_messages(*this).size(), 0u);

    std::filesystem::create_directory(path("outbound.003"));
    RunResult again = hatch_file();
    ASSERT_EQ(again.exit_code, 0) << again.out;
    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(report_text(messages[0]).find("NEWFILE.ZIP"), std::string::npos)
        << report_text(messages[0]);
}

// A hatch killed as it empties its record, after the reports took the file, and run again:
// the report takes the file once.
TEST_F(HatchReport, KilledAfterTheReportTookTheFileIsAnnouncedOnce)
{
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    put("report.tpl", REPORT_TEMPLATE);
    add_report(report_def(*this, {{"area_tag", toml_str("HATCHED")}, {"include_hatched", "true"}}));
    const Lines args = hatch_args();
    // The only truncation of a hatch on a fresh node is the emptying of its record.
    ASSERT_TRUE(hatch_killed_at(args, "ftruncate", 1));
    EXPECT_EQ(inbound_messages(*this).size(), 0u);

    RunResult again = hatch(args);
    ASSERT_EQ(again.exit_code, 0) << again.out;
    std::vector<PackedMsg> messages = inbound_messages(*this);
    ASSERT_EQ(messages.size(), 1u);
    std::string text = report_text(messages[0]);
    EXPECT_EQ(text.find("NEWFILE.ZIP"), text.rfind("NEWFILE.ZIP")) << text;
    EXPECT_NE(text.find("NEWFILE.ZIP"), std::string::npos) << text;
}
