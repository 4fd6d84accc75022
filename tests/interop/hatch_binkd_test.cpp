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

struct HatchCase {
    const char* name;
    const char* file;       // as it lies at A, outside every area, named as Linux tools name it
    const char* given;      // what /f names, relative to A's directory; "" for the absolute path
    const char* placed;     // the name the TIC gives it, which B places and lists it under
    bool long_name;         // no 8.3 name: the TIC has an Lfile line
    const char* replaces;   // "" = no /r
    const char* old_entry;  // B's FILES.BBS before the toss
    const char* listed;     // B's FILES.BBS after it
};

const HatchCase HATCH_CASES[] = {
    {"AbsolutePath", "newfile.zip", "", "NEWFILE.ZIP", false, "", "",
     "NEWFILE.ZIP  [00] A hatched file\r\n"},
    {"RelativeDosPathReplacingAnOlderRelease", "newfile.zip", "HATCH\\NEWFILE.ZIP", "NEWFILE.ZIP",
     false, "OLDFILE.ZIP", "OLDFILE.ZIP  [00] the older release\r\n",
     "NEWFILE.ZIP  [00] A hatched file\r\n"},
    // The TIC carries the name whole, in its letter case, in File and Lfile.
    {"LongNameReplacingALongNamedRelease", "Fendo-1.22_Release-Sources.tar.gz", "",
     "Fendo-1.22_Release-Sources.tar.gz", true, "Fendo-1.21_Release-Sources.tar.gz",
     "Fendo-1.21_Release-Sources.tar.gz [00] the older release\r\n",
     "Fendo-1.22_Release-Sources.tar.gz [00] A hatched file\r\n"},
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
    const std::string at_a = "hatch/" + std::string(c.file);
    fs::create_directory(a.path("hatch"));
    a.put(at_a, CONTENT);
    a.build_databases();
    std::vector<std::string> args = {"/HATCH", "/a", AREA, "/f", *c.given ? c.given : a.path(at_a),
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
              a.path(at_a) + "\n^" + a.path("ticout/" + tics[0]) + "\n");

    // Node B takes files from A only; with a replaces name it holds the older release.
    b.config("akas", "[" + toml_str(NODE_B) + "]");
    b.add_node(NODE_A, LINK_PW, "A");
    b.add_area(AREA, {{"connected", "[" + toml_str(NODE_A) + "]"}, {"replace_ok", "true"}});
    if (*c.replaces) {
        b.put("areas/TESTFILE/" + std::string(c.replaces), "older bytes");
        b.put("areas/TESTFILE/FILES.BBS", c.old_entry);
    }

    // binkd sends the file under its name at A.
    ASSERT_TRUE(deliver_a_to_b([&] {
        return fs::exists(b.path("inbound/" + std::string(c.file))) &&
               !tic_in(b.path("inbound")).empty();
    }));

    // binkd sent both and emptied the flow file; the TIC is gone, the hatched file stays.
    EXPECT_EQ(a.names_in("outbound"), Names{}) << binkd_logs();
    EXPECT_EQ(a.names_in("ticout"), Names{}) << binkd_logs();
    EXPECT_EQ(read_file(a.path(at_a)), CONTENT);
    EXPECT_EQ(a.names_in("areas/TESTFILE"), Names{});
    // The TIC that came names the file and describes it as A wrote it.
    std::string tic = read_file(tic_in(b.path("inbound")));
    const std::string placed = c.placed;
    const std::string naming = "File " + placed + "\r\n" +
                               (c.long_name ? "Lfile " + placed + "\r\n" : "") + "Desc " + DESC +
                               "\r\n";
    EXPECT_NE(tic.find("\r\n" + naming), std::string::npos) << tic;

    RunResult received = b.toss();
    ASSERT_EQ(received.exit_code, 0) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/" + placed)), CONTENT) << received.out;
    EXPECT_EQ(read_file(b.path("areas/TESTFILE/FILES.BBS")), c.listed) << received.out;
    EXPECT_EQ(b.names_in("areas/TESTFILE"), (Names{"FILES.BBS", placed})) << received.out;
    EXPECT_EQ(b.names_in("inbound"), Names{}) << received.out;
    EXPECT_EQ(received.out.find("ERROR"), std::string::npos) << received.out;
}

INSTANTIATE_TEST_SUITE_P(Binkd, HatchOverBinkd, ::testing::ValuesIn(HATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
