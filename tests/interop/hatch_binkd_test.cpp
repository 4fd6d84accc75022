// A hatched file travels through the real binkd: the sysop of node A (2:250/1) hatches a local
// file into an area that node B (2:250/2) is connected to; binkd A calls binkd B on loopback and
// sends the file and its TIC; fendo at node B tosses them and lists the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "binkd_peer.h"
#include "support/toss_node.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

constexpr const char* CONTENT = "PK\x03\x04 a new release\n";
constexpr const char* DESC = "A hatched file";
// The file as it lies at A, outside every area, in lower case as Linux tools name it.
constexpr const char* HATCHED = "hatch/newfile.zip";

struct HatchCase {
    const char* name;
    bool relative;          // /f names the file relative to A's directory, DOS style
    const char* replaces;   // "" = no /r
    const char* old_entry;  // B's FILES.BBS before the toss
};

const HatchCase HATCH_CASES[] = {
    {"AbsolutePath", false, "", ""},
    {"RelativeDosPathReplacingAnOlderRelease", true, "OLDFILE.ZIP",
     "OLDFILE.ZIP  [00] the older release\r\n"},
};

void PrintTo(const HatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class HatchOverBinkd : public BinkdLinkedNodes, public ::testing::WithParamInterface<HatchCase> {};

TEST_P(HatchOverBinkd, DownlinkTossesAndListsTheHatchedFile)
{
    const HatchCase& c = GetParam();

    // Node A's area goes to B alone, crash; the file waits outside the area.
    a.config("akas", "[" + toml_str(NODE_A) + "]");
    a.add_area(AREA,
               {{"forward_group", toml_str("A")}, {"connected", "[" + toml_str(NODE_B) + "]"}});
    a.add_node(NODE_B, LINK_PW, "A", {{"flavour", toml_str("C")}});
    fs::create_directory(a.path("hatch"));
    a.put(HATCHED, CONTENT);
    a.build_databases();
    std::vector<std::string> args = {
        "/HATCH", "/a", AREA, "/f", c.relative ? "HATCH\\NEWFILE.ZIP" : a.path(HATCHED),
        "/d",     DESC};
    if (*c.replaces)
        args.insert(args.end(), {"/r", c.replaces});
    RunResult hatched = run_fendo(args, a.dir.path());
    ASSERT_EQ(hatched.exit_code, 0) << hatched.out << hatched.err;
    ASSERT_EQ(a.names_in("outbound"), Names{"00fa0002.clo"}) << hatched.out;
    Names tics = a.names_in("ticout");
    ASSERT_EQ(tics.size(), 1u) << hatched.out;
    // binkd finds the file by its absolute path on disk, and deletes the TIC once sent.
    EXPECT_EQ(read_file(a.path("outbound/00fa0002.clo")),
              a.path(HATCHED) + "\n^" + a.path("ticout/" + tics[0]) + "\n");

    // Node B takes files from A only; with a replaces name it holds the older release.
    b.config("akas", "[" + toml_str(NODE_B) + "]");
    b.add_node(NODE_A, LINK_PW, "A");
    b.add_area(AREA, {{"connected", "[" + toml_str(NODE_A) + "]"}, {"replace_ok", "true"}});
    if (*c.replaces) {
        b.put("areas/TESTFILE/OLDFILE.ZIP", "older bytes");
        b.put("areas/TESTFILE/FILES.BBS", c.old_entry);
    }

    ASSERT_TRUE(deliver_a_to_b(
        [&] { return fs::exists(b.path("inbound/newfile.zip")) && has_tic(b.path("inbound")); }));

    // binkd sent both and emptied the flow file; the TIC is gone, the hatched file stays.
    EXPECT_EQ(a.names_in("outbound"), Names{}) << binkd_logs();
    EXPECT_EQ(a.names_in("ticout"), Names{}) << binkd_logs();
    EXPECT_EQ(read_file(a.path(HATCHED)), CONTENT);
    EXPECT_EQ(a.names_in("areas/TESTFILE"), Names{});

    RunResult received = b.toss();
    ASSERT_EQ(received.exit_code, 0) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/NEWFILE.ZIP")), CONTENT) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/FILES.BBS")),
              "NEWFILE.ZIP  [00] " + std::string(DESC) + "\r\n")
        << received.out;
    EXPECT_EQ(b.names_in("areas/TESTFILE"), (Names{"FILES.BBS", "NEWFILE.ZIP"})) << received.out;
    EXPECT_EQ(b.names_in("inbound"), Names{}) << received.out;
    EXPECT_EQ(received.out.find("ERROR"), std::string::npos) << received.out;
}

INSTANTIATE_TEST_SUITE_P(Binkd, HatchOverBinkd, ::testing::ValuesIn(HATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
