// LDesc lines of a TIC in the area's file list: continuation lines under the entry, only when
// the area's template asks for them, and removed with their entry.
#include <string>
#include <vector>

#include "support/toss_node.h"

namespace {

const std::string LDESC_TEMPLATE = "%12NAME% [00] %DESC%%LDESC%";
// The column of the description in an entry of the default template.
const std::string INDENT(18, ' ');

struct LongDescCase {
    const char* name;
    std::string list_template;  // "" = the default
    std::string replaces;       // the TIC's Replaces value, "" = none
    std::string list_before;    // FILES.BBS before the toss, "" = none
    std::string list_after;
};

void PrintTo(const LongDescCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongDescRun : public TossNode, public testing::WithParamInterface<LongDescCase> {};

TEST_P(LongDescRun, ListsTheLinesUnderTheEntry)
{
    const LongDescCase& c = GetParam();
    TomlTable area = {{"replace_ok", "true"}};
    if (!c.list_template.empty())
        area["list_template"] = toml_str(c.list_template);
    add_area(AREA, area);
    if (!c.list_before.empty()) {
        put("areas/TESTFILE/FILES.BBS", c.list_before);
        put("areas/TESTFILE/OLD.ZIP", "old");
    }
    TicText tic;
    tic.replaces = c.replaces;
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put("inbound/TEST.TIC", tic.to_text() + "LDesc First of two lines\r\nSize 27\r\n" +
                                "ldesc  second, indented once more\r\n");

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), c.list_after) << run.out;
}

const std::string ENTRY = "TEST.ZIP     [00] A test file\r\n";
const std::string ENTRY_WITH_LINES =
    ENTRY + INDENT + "First of two lines\r\n" + INDENT + " second, indented once more\r\n";
const std::string OLD_WITH_LINES =
    "OLD.ZIP      [00] old\r\n" + INDENT + "of old\r\n" + INDENT + "still old\r\n";

INSTANTIATE_TEST_SUITE_P(
    Toss, LongDescRun,
    testing::Values(
        LongDescCase{"WithoutTheKeywordTheEntryAlone", "", "", "", ENTRY},
        LongDescCase{"WithTheKeywordUnderTheDescription", LDESC_TEMPLATE, "", "", ENTRY_WITH_LINES},
        LongDescCase{"ReplacesRemovesTheOldLinesWithTheKeyword", LDESC_TEMPLATE, "OLD.ZIP",
                     " header\r\n" + OLD_WITH_LINES + "B.ZIP        [00] b\r\n",
                     " header\r\nB.ZIP        [00] b\r\n" + ENTRY_WITH_LINES},
        LongDescCase{
            "ReplacesKeepsBlankLedLinesWithoutTheKeyword", "", "OLD.ZIP",
            OLD_WITH_LINES + "B.ZIP        [00] b\r\n",
            INDENT + "of old\r\n" + INDENT + "still old\r\nB.ZIP        [00] b\r\n" + ENTRY}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
