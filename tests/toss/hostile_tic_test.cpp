// Whole runs with hostile TIC lines: a Replaces line naming the TIC's own file, the list or a
// file the list does not hold; a File line naming another TIC, a link, a FIFO or a name too
// long for its field; Crc values that are no CRC; a Pw too long for its field. After each run
// the area's files, its list, the flow file, the inbound and the log show what happened.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/toss_node.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// A second system of the area, which gets what is forwarded; its password fills the Pw field.
constexpr const char* DOWNLINK = "2:280/3";
constexpr const char* DOWNLINK_PW = "NINECHARS";
constexpr const char* DOWNLINK_FLOW = "outbound/01180003.clo";

// The area holds OLD.ZIP, listed, before every run.
const std::string LIST = "OLD.ZIP      [00] old\r\n";
const std::string ENTRY = "TEST.ZIP     [00] A test file\r\n";
const Names AREA_BEFORE = {"FILES.BBS", "OLD.ZIP"};
const Names AREA_TOSSED = {"FILES.BBS", "OLD.ZIP", "TEST.ZIP"};
const Names INBOUND_FAILED = {"TEST.BAD", "TEST.ZIP"};

class HostileTic;

struct HostileCase {
    const char* name;
    std::function<void(HostileTic&, TicText&)> arrange;  // the node, the inbound and the TIC
    const char* error;                  // the error of the failed TIC (TEST.TIC, or A.TIC), or null
    bool forwarded;                     // TEST.ZIP placed in the area and sent to the downlink
    Names area;                         // the area's directory after the run
    std::string list;                   // its FILES.BBS after the run
    Names inbound;                      // the inbound after the run
    const char* replace_log = nullptr;  // a line the log must hold at level 7
    const char* tic_name = "TEST.TIC";
    // Changes the text of the TIC written from the TicText; null keeps it.
    std::string (*edit)(const std::string& text) = nullptr;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives the case table access to the fixture's helpers.
class HostileTic : public TossNode, public ::testing::WithParamInterface<HostileCase> {
public:
    using TossNode::path;
    using TossNode::put;
};

// A case whose TIC fails with `error` and leaves area, list and inbound as they were.
HostileCase failing(const char* name, std::function<void(HostileTic&, TicText&)> arrange,
                    const char* error)
{
    return {name, std::move(arrange), error, false, AREA_BEFORE, LIST, INBOUND_FAILED};
}

// A case whose TIC sends a Crc value that is not a CRC.
HostileCase bad_crc(const char* name, const std::string& crc)
{
    return failing(
        name, [crc](HostileTic&, TicText& t) { t.crc = crc; }, "CRC failure on inbound file");
}

const HostileCase CASES[] = {
    // The Replaces lines: only a file the list holds, other than the list and the TIC's own.
    {"ReplacesListedFile",
     [](HostileTic&, TicText& t) { t.replaces = "OLD.ZIP"; },
     nullptr,
     true,
     {"FILES.BBS", "TEST.ZIP"},
     ENTRY,
     {}},
    {"ReplacesItsOwnFile",
     [](HostileTic& n, TicText& t) {
         n.put("areas/TESTFILE/TEST.ZIP", "old version");
         n.put("areas/TESTFILE/FILES.BBS", LIST + "TEST.ZIP     [00] old version\r\n");
         t.replaces = "test.zip";
     },
     nullptr,
     true,
     AREA_TOSSED,
     LIST + ENTRY,
     {}},
    {"ReplacesItsOwnNameWithoutOlderFile",
     [](HostileTic&, TicText& t) { t.replaces = "TEST.ZIP"; },
     nullptr,
     true,
     AREA_TOSSED,
     LIST + ENTRY,
     {}},
    {"ReplacesTheList",
     [](HostileTic&, TicText& t) { t.replaces = "FILES.BBS"; },
     nullptr,
     true,
     AREA_TOSSED,
     LIST + ENTRY,
     {},
     "File FILES.BBS is not in the file list, not replaced"},
    {"ReplacesTheListInOtherCase",
     [](HostileTic&, TicText& t) { t.replaces = "files.bbs"; },
     nullptr,
     true,
     AREA_TOSSED,
     LIST + ENTRY,
     {},
     "File files.bbs is not in the file list, not replaced"},
    {"ReplacesTheListThatListsItself",
     [](HostileTic& n, TicText& t) {
         n.put("areas/TESTFILE/FILES.BBS", "FILES.BBS    [00] the list\r\n" + LIST);
         t.replaces = "FILES.BBS";
     },
     nullptr,
     true,
     AREA_TOSSED,
     "FILES.BBS    [00] the list\r\n" + LIST + ENTRY,
     {}},
    {"ReplacesUnlistedFile",
     [](HostileTic& n, TicText& t) {
         n.put("areas/TESTFILE/KEEP.ZIP", "keep");
         t.replaces = "KEEP.ZIP";
     },
     nullptr,
     true,
     {"FILES.BBS", "KEEP.ZIP", "OLD.ZIP", "TEST.ZIP"},
     LIST + ENTRY,
     {},
     "File KEEP.ZIP is not in the file list, not replaced"},
    {"ReplacesNameTooLong",
     [](HostileTic& n, TicText& t) {
         n.put("areas/TESTFILE/LONGFILENAME", "cut name");
         n.put("areas/TESTFILE/FILES.BBS", LIST + "LONGFILENAME [00] cut name\r\n");
         t.replaces = "LONGFILENAME.ZIP";
     },
     nullptr,
     true,
     {"FILES.BBS", "LONGFILENAME", "OLD.ZIP", "TEST.ZIP"},
     LIST + "LONGFILENAME [00] cut name\r\n" + ENTRY,
     {}},

    // The File lines: a payload is a regular file of the inbound that is no TIC.
    {"FileNamesAnotherTic",
     [](HostileTic& n, TicText& t) {
         n.put("inbound/B.TIC", TicText{}.to_text());
         t.file = "b.tic";
     },
     "File b.tic does not exist",
     true,
     AREA_TOSSED,
     LIST + ENTRY,
     {"A.BAD"},
     nullptr,
     "A.TIC"},
    failing(
        "FileNamesItsOwnTic", [](HostileTic&, TicText& t) { t.file = "TEST.TIC"; },
        "File TEST.TIC does not exist"),
    // A name one character longer than the longest is refused, not taken for its start.
    {"FileNameTooLong",
     [](HostileTic& n, TicText& t) {
         n.put("inbound/" + std::string(255, 'L'), FILE_CONTENT);
         t.file = std::string(256, 'L');
     },
     "File LLLLLLLLLLLL... does not exist",
     false,
     AREA_BEFORE,
     LIST,
     {std::string(255, 'L'), "TEST.BAD", "TEST.ZIP"}},
    failing(
        "PayloadIsALink",
        [](HostileTic& n, TicText&) {
            n.put("SECRET.ZIP", FILE_CONTENT);
            fs::remove(n.path("inbound/TEST.ZIP"));
            fs::create_symlink("../SECRET.ZIP", n.path("inbound/TEST.ZIP"));
        },
        "File TEST.ZIP does not exist"),
    failing(
        "PayloadIsAFifo",
        [](HostileTic& n, TicText&) {
            fs::remove(n.path("inbound/TEST.ZIP"));
            ASSERT_EQ(mkfifo(n.path("inbound/TEST.ZIP").c_str(), 0600), 0);
        },
        "File TEST.ZIP does not exist"),
    {"NoFileLine", [](HostileTic&, TicText&) {}, "File  does not exist", false, AREA_BEFORE, LIST,
     INBOUND_FAILED, nullptr, "TEST.TIC",
     [](const std::string& text) {
         std::string out = text;
         out.erase(out.find("File TEST.ZIP\r\n"), 15);
         return out;
     }},

    // The Crc lines: a value that is present must be a CRC; blanks alone announce none.
    bad_crc("CrcOfLetters", "ZZZZ"),
    bad_crc("CrcWithHexPrefix", "0x1234"),
    bad_crc("CrcNegative", "-1"),
    bad_crc("CrcOf19Digits", "1234567890123456789"),
    bad_crc("CrcWithTrailingGarbage", (crc_hex(FILE_CONTENT) + "G").c_str()),
    {"CrcOfBlanksIsNone",
     [](HostileTic&, TicText& t) { t.crc = " "; },
     nullptr,
     true,
     AREA_TOSSED,
     LIST + ENTRY,
     {}},

    // The Pw line: the password with anything after it is another password.
    failing(
        "PwLongerThanItsField",
        [](HostileTic&, TicText& t) {
            t.from = DOWNLINK;
            t.pw = std::string(DOWNLINK_PW) + "X";
        },
        "Security failure (wrong password)"),
};

TEST_P(HostileTic, RunLeavesAreaListFlowAndLogAsExpected)
{
    const HostileCase& c = GetParam();
    add_node(DOWNLINK, DOWNLINK_PW, "A",
             {{"forward_groups", toml_str("A")}, {"flavour", toml_str("C")}});
    add_area(AREA, {{"replace_ok", "true"},
                    {"forward_group", toml_str("A")},
                    {"connected", "[" + toml_str(UPLINK) + ", " + toml_str(DOWNLINK) + "]"}});
    put("areas/TESTFILE/OLD.ZIP", "old");
    put("areas/TESTFILE/FILES.BBS", LIST);
    put("inbound/TEST.ZIP", FILE_CONTENT);
    TicText tic;
    c.arrange(*this, tic);
    const std::string text = c.edit ? c.edit(tic.to_text()) : tic.to_text();
    put(std::string("inbound/") + c.tic_name, text);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find("Tic processing done."), std::string::npos) << run.out;
    EXPECT_EQ(names_in("areas/TESTFILE"), c.area) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), c.list);
    EXPECT_EQ(names_in("inbound"), c.inbound);

    std::string bad = path("inbound/" + fs::path(c.tic_name).stem().string() + ".BAD");
    if (c.error) {
        EXPECT_EQ(read_file(bad), text);
        EXPECT_NE(run.out.find("\n  ERROR : " + std::string(c.error) + "\n"), std::string::npos)
            << run.out;
        EXPECT_TRUE(logged('*', "ERROR : " + std::string(c.error)));
    } else {
        EXPECT_FALSE(file_exists(bad));
        for (const std::string& line : log_lines())
            EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
    if (c.forwarded) {
        std::string placed = path("areas/TESTFILE/TEST.ZIP");
        EXPECT_EQ(read_file(placed), FILE_CONTENT);
        std::string flow = read_file(path(DOWNLINK_FLOW));
        EXPECT_EQ(flow.substr(0, flow.find('\n')), placed) << flow;
        EXPECT_EQ(names_in("ticout").size(), 1u);
    } else {
        EXPECT_EQ(names_in("outbound"), Names{});
        EXPECT_EQ(names_in("ticout"), Names{});
    }
    if (c.replace_log) {
        EXPECT_TRUE(logged('#', c.replace_log)) << read_file(path("fendo.log"));
    }
}

INSTANTIATE_TEST_SUITE_P(Toss, HostileTic, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
