// A hatched file in the announcement reports: only the definitions that include hatched files
// take it, and the hatch run writes their packets.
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
