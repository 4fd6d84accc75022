// Whole runs: how the forwarded file and its TIC reach the mailer, as flow-file lines or as
// file-attach netmail.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "netmail/msg.h"
#include "support/forward_node.h"

namespace fs = std::filesystem;

namespace {

// Every regular file below the directory `root`, as paths relative to it, sorted.
Lines files_below(const std::string& root)
{
    Lines found;
    // The recursive iterator throws on a missing directory, and outbound.003 is made in just one
    // of the flow cases, so a missing root has to count as holding no files.
    if (!fs::exists(root))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            found.push_back(fs::relative(entry.path(), root).string());
    // Directory iteration has no fixed order; sorting lets the callers compare the result with a
    // literal list.
    std::sort(found.begin(), found.end());
    return found;
}

// A flow file is named after net and node in four hex digits each: 2:280/3 gives 0118 and 0003, so
// 01180003. A point's file is named after the point, inside its boss's .pnt directory. Zone 3 has
// a directory of its own, where 3:633/2 becomes 02790002.
struct FlowCase {
    const char* name;
    const char* address;  // of the downlink
    const char* flavour;  // its flavour letter
    bool files_only;
    const char* directory;  // made before the run (a point or zone outbound), or ""
    const char* flow;       // the flow file that must be written
};

// The letters C, D and H lead to the extensions clo, dlo and hlo. A lower-case c does not count as
// C and ends in flo.
const FlowCase FLOW_CASES[] = {
    {"Crash", "2:280/3", "C", false, "", "outbound/01180003.clo"},
    {"Direct", "2:280/3", "D", false, "", "outbound/01180003.dlo"},
    {"Hold", "2:280/3", "H", false, "", "outbound/01180003.hlo"},
    {"LowerCaseLetterIsNormal", "2:280/3", "c", false, "", "outbound/01180003.flo"},
    {"PointInItsBossDirectory", "2:280/3.5", "C", false, "outbound/01180003.pnt",
     "outbound/01180003.pnt/00000005.clo"},
    {"OtherZoneOutbound", "3:633/2", "H", false, "outbound.003", "outbound.003/02790002.hlo"},
    {"FilesOnlyGetsTheFileAlone", "2:280/3", "D", true, "", "outbound/01180003.dlo"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure, not the raw bytes of the struct.
void PrintTo(const FlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardedByFlowFile : public ForwardNode, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ForwardedByFlowFile, WritesExactlyTheFileAndTicLines)
{
    const FlowCase& c = GetParam();
    // The sender is on the area's list too, so the exact comparison of the outbound below also
    // shows that nothing goes back to it.
    add_forward_area(AREA, {UPLINK, c.address});
    add_downlink(c.address, {{"flavour", toml_str(c.flavour)},
                             {"files_only", c.files_only ? "true" : "false"}});
    if (*c.directory)
        fs::create_directory(path(c.directory));
    RunResult run = toss_tic(incoming_tic({}));

    Lines flow = flow_lines(c.flow);
    Lines names = tic_out_names();
    if (c.files_only) {
        EXPECT_EQ(flow, Lines{path("areas/TESTFILE/TEST.ZIP")}) << run.out;
        EXPECT_EQ(names, Lines{});
    } else {
        ASSERT_EQ(names.size(), 1u) << run.out;
        // In a flow file a leading ^ asks the mailer to delete the file after sending it. The TIC
        // was made for this one recipient and carries the mark; the archive stays in the area, so
        // its line must not.
        EXPECT_EQ(flow, (Lines{path("areas/TESTFILE/TEST.ZIP"), "^" + path("ticout/" + names[0])}))
            << run.out;
        EXPECT_TRUE(names[0].starts_with("TK") && names[0].ends_with(".TIC")) << names[0];
    }
    // Listing whole trees catches a flow file under a wrong name or a busy flag left behind. Both
    // trees are given relative to outbound, so the zone 3 file reads ../outbound.003/02790002.hlo,
    // just as fs::relative spells the expected path.
    Lines outbound = files_below(path("outbound"));
    for (const std::string& f : files_below(path("outbound.003")))
        outbound.push_back("../outbound.003/" + f);
    EXPECT_EQ(outbound, Lines{fs::relative(path(c.flow), path("outbound")).string()});
    EXPECT_TRUE(file_exists(path("areas/TESTFILE/TEST.ZIP")));
}

INSTANTIATE_TEST_SUITE_P(Forward, ForwardedByFlowFile, ::testing::ValuesIn(FLOW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForwardNode, MailerGetsAbsolutePathsUnderTheRealNames)
{
    // Relative DOS paths in another letter case than on disk; fendo runs in the node directory.
    config("tic_out_dir", toml_str("TICOUT"));
    add_forward_area(AREA, {UPLINK, "2:280/3"}, {{"directory", toml_str("AREAS\\testfile")}});
    add_downlink("2:280/3");
    RunResult run = toss_tic(incoming_tic({}));

    Lines names = tic_out_names();
    ASSERT_EQ(names.size(), 1u) << run.out;
    // The flow lines must spell the directories as they are on disk, not as the configuration
    // does, because a mailer on a case-sensitive file system could not open them otherwise.
    EXPECT_EQ(flow_lines("outbound/01180003.clo"),
              (Lines{path("areas/TESTFILE/TEST.ZIP"), "^" + path("ticout/" + names[0])}));
}

TEST_F(ForwardNode, PointWhoseDirectoryCannotBeMadeKeepsTheTicUntilTheDirectoryExists)
{
    // A file is in the way of the point directory.
    put("outbound/01180003.pnt", "");
    // Only the point is blocked; nothing is in the way of 2:280/4.
    add_forward_area(AREA, {UPLINK, "2:280/3.5", "2:280/4"});
    add_downlink("2:280/3.5");
    add_downlink("2:280/4");
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put("inbound/TEST.TIC", tic_text(incoming_tic({})));
    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_NE(run.out.find("Unable to open : " + path("outbound/01180003.pnt") + "/"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("The TIC is kept for the next run"), std::string::npos) << run.out;
    // TEST.ZIP has left the inbound although the TIC stays, so the rerun has to finish the job
    // without finding the archive there.
    EXPECT_EQ(names_in("inbound"), Lines{"TEST.TIC"});
    // The point's TIC is deleted again; the next run writes it under the name it recorded.
    EXPECT_EQ(tic_out_names().size(), 0u);

    // The next run makes the directory.
    std::filesystem::remove(path("outbound/01180003.pnt"));
    RunResult rerun = toss();
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    // The rerun serves both systems, with exactly one TIC each: the failed run must not lead to a
    // second copy for 2:280/4.
    EXPECT_EQ(files_below(path("outbound")), (Lines{"01180003.pnt/00000005.clo", "01180004.clo"}));
    EXPECT_EQ(sent_tics("outbound/01180003.pnt/00000005.clo").size(), 1u);
    EXPECT_EQ(sent_tics("outbound/01180004.clo").size(), 1u);
    EXPECT_EQ(tic_out_names().size(), 2u);
}

// A directory with a short name, so that two paths in it fit one attach subject.
class ShortDir {
public:
    ShortDir()
    {
        // mkdtemp overwrites the X characters in place, so the template must be a writable array.
        // If it fails, path_ stays empty and the user of the class has to check for that.
        char name[] = "/tmp/fwXXXXXX";
        if (mkdtemp(name))
            path_ = name;
    }
    ~ShortDir()
    {
        // The overload taking an error_code does not throw on a file system error, which would end
        // the program if it escaped a destructor.
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time, possibly while the other object is
    // still using it.
    ShortDir(const ShortDir&) = delete;
    ShortDir& operator=(const ShortDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What one attach message carries.
enum class Attached { both, file, tic };

// Direct shows up twice, as an attribute bit and as the word DIR, while Crash and Hold are
// expected as bits alone.
struct ExpectedAttach {
    Attached what;
    uint16_t attribute;  // as stored, Private and Local included
    const char* flags;   // the FLAGS kludge words
};

struct NetmailCase {
    const char* name;
    bool separate_attaches;
    bool short_paths;  // the two paths fit one subject
    const char* flavour;
    bool files_only;
    std::vector<ExpectedAttach> messages;
};

// Each expected message has these four bits; the flavour adds its own by OR, and N adds none.
constexpr uint16_t ATTACH_BITS =
    MSG_ATTR_FILE_ATTACHED | MSG_ATTR_KILL_SENT | MSG_ATTR_PRIVATE | MSG_ATTR_LOCAL;

// KFS is expected just on the TIC of separate attaches. When a pair is split because its paths are
// too long, neither message has it.
const NetmailCase NETMAIL_CASES[] = {
    {"OneMessageWhenThePathsFit", false, true, "N", false, {{Attached::both, ATTACH_BITS, ""}}},
    {"OneDirectMessage",
     false,
     true,
     "D",
     false,
     {{Attached::both, ATTACH_BITS | MSG_ATTR_DIRECT, "DIR"}}},
    {"SeparateAttachesKillTheTicOnly",
     true,
     true,
     "C",
     false,
     {{Attached::file, ATTACH_BITS | MSG_ATTR_CRASH, ""},
      {Attached::tic, ATTACH_BITS | MSG_ATTR_CRASH, "KFS"}}},
    {"SeparateDirectAttaches",
     true,
     true,
     "D",
     false,
     {{Attached::file, ATTACH_BITS | MSG_ATTR_DIRECT, "DIR"},
      {Attached::tic, ATTACH_BITS | MSG_ATTR_DIRECT, "DIR KFS"}}},
    {"TwoMessagesWhenThePathsDoNotFit",
     false,
     false,
     "C",
     false,
     {{Attached::file, ATTACH_BITS | MSG_ATTR_CRASH, ""},
      {Attached::tic, ATTACH_BITS | MSG_ATTR_CRASH, ""}}},
    {"FilesOnlyOneMessageForTheFile",
     false,
     true,
     "H",
     true,
     {{Attached::file, ATTACH_BITS | MSG_ATTR_HOLD, ""}}},
};

void PrintTo(const NetmailCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardedByNetmail : public ForwardNode, public ::testing::WithParamInterface<NetmailCase> {};

TEST_P(ForwardedByNetmail, StoresExactlyTheAttachMessages)
{
    const NetmailCase& c = GetParam();
    ShortDir short_dir;
    ASSERT_FALSE(short_dir.path().empty());
    std::string area_dir = path("areas/TESTFILE");
    std::string tic_dir = path("ticout");
    if (c.short_paths) {
        area_dir = short_dir.path() + "/a";
        tic_dir = short_dir.path() + "/t";
        fs::create_directory(area_dir);
        fs::create_directory(tic_dir);
    }
    // This value selects netmail; the final check that the outbound is empty relies on it.
    config("outbound_type", "2");
    config("separate_attaches", c.separate_attaches ? "true" : "false");
    config("tic_out_dir", toml_str(tic_dir));
    add_forward_area(AREA, {UPLINK, "2:280/3"}, {{"directory", toml_str(area_dir)}});
    add_downlink("2:280/3", {{"flavour", toml_str(c.flavour)},
                             {"files_only", c.files_only ? "true" : "false"}});
    RunResult run = toss_tic(incoming_tic({}));

    const std::string file = area_dir + "/TEST.ZIP";
    EXPECT_EQ(read_file(file), FILE_CONTENT);
    std::string tic;
    if (!c.files_only) {
        std::vector<std::string> tics;
        for (const auto& entry : fs::directory_iterator(tic_dir))
            tics.push_back(entry.path().string());
        ASSERT_EQ(tics.size(), 1u) << run.out;
        tic = tics[0];
    }
    // Guards the table's short_paths against the real path lengths. With the 13 characters of the
    // temporary directory, the archive's path is 13 + 2 + 9 = 24 long, which leaves up to 45 for
    // the TIC. With files_only the TIC path is empty and adds nothing.
    EXPECT_EQ(file.size() + tic.size() < 70, c.short_paths) << file << " " << tic;

    std::vector<StoredAttach> messages = attach_messages();
    ASSERT_EQ(messages.size(), c.messages.size()) << run.out;
    // Order matters: of two messages the one for the archive comes first. A shared message names
    // both paths in its subject, archive first, with one space between.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        const ExpectedAttach& want = c.messages[i];
        std::string subject = want.what == Attached::both   ? file + " " + tic
                              : want.what == Attached::file ? file
                                                            : tic;
        EXPECT_EQ(messages[i].subject, subject);
        EXPECT_EQ(messages[i].attribute, want.attribute);
        EXPECT_EQ(messages[i].flags, want.flags);
    }
    EXPECT_EQ(files_below(path("outbound")), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Forward, ForwardedByNetmail, ::testing::ValuesIn(NETMAIL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
