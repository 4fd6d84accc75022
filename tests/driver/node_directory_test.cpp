// Whole runs that end before they start their work: no node directory, a damaged fendo.cfg,
// the errors that end a run on standard error, and what a killed save of fendo.are left.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/area_file.h"
#include "core/config.h"
#include "dosfs/replacement_file.h"
#include "support/run.h"
#include "support/temp_dir.h"
#include "support/toss_node.h"

namespace {

namespace fs = std::filesystem;

// What a run killed while it rewrote `path` leaves: a child process begins the rewrite as the
// program does and is killed before its commit.
void kill_during_rewrite(const std::string& path)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReplacementFile file(path, "wb");
        if (file.ok())
            std::fputs("half of a new file", file.get());
        std::fflush(file.get());
        std::raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(NoNodeDirectory, TellsWhatIsMissingAndHowToMakeItAndLeavesNoLock)
{
    TempDir dir;
    RunResult run = run_fendo({}, dir.path());
    EXPECT_EQ(run.exit_code, 10);
    const std::string missing = "fendo.cfg not found in " + fs::canonical(dir.path()).string();
    EXPECT_NE(run.out.find("Error : " + missing), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fendocfg build"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("fendo: " + missing), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("fendocfg build"), std::string::npos) << run.err;
    EXPECT_TRUE(names_in(dir.path()).empty()) << "the run left files behind";
}

TEST(NoNodeDirectory, EveryRunModeRefusesTheSameWay)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/MAINT"}, std::vector<std::string>{"/NOMGR"},
          std::vector<std::string>{"/HATCH", "/f", "X.ZIP", "/a", "AREA", "/d", "Text"}}) {
        TempDir dir;
        RunResult run = run_fendo(args, dir.path());
        EXPECT_EQ(run.exit_code, 10) << args[0] << run.out;
        EXPECT_NE(run.err.find("fendo.cfg not found in "), std::string::npos) << args[0];
        EXPECT_FALSE(file_exists(dir / "fendo.lck")) << args[0];
    }
}

// How a test cuts the fendo.cfg that fendocfg built (with one AKA and one domain record, the
// last bytes of the file: its marker, its 98 bytes and the end marker), and where the cut
// record begins.
struct CfgCutCase {
    const char* name;
    std::string (*cut)(const std::string& bytes);
    long (*cut_at)(const std::string& bytes);
};

constexpr std::size_t DOMAIN_SIZE = 1 + sizeof(DomainFileRecord);

const CfgCutCase CFG_CUT_CASES[] = {
    // A second domain record stands where the end marker was, and the file ends inside it.
    {"InsideTheSecondDomainRecord",
     [](const std::string& b) {
         std::string first = b.substr(b.size() - 1 - DOMAIN_SIZE, DOMAIN_SIZE);
         return b.substr(0, b.size() - 1) + first.substr(0, 50);
     },
     [](const std::string& b) { return static_cast<long>(b.size() - 1); }},
    {"InsideTheOnlyDomainRecord", [](const std::string& b) { return b.substr(0, b.size() - 50); },
     [](const std::string& b) { return static_cast<long>(b.size() - 1 - DOMAIN_SIZE); }},
    {"InsideTheAkaRecord",
     [](const std::string& b) { return b.substr(0, sizeof(ConfigRecord) + 10); },
     [](const std::string&) { return static_cast<long>(sizeof(ConfigRecord)); }},
    {"InsideTheMainRecord", [](const std::string& b) { return b.substr(0, 1000); },
     [](const std::string&) { return 0L; }},
};

void PrintTo(const CfgCutCase& c, std::ostream* out)
{
    *out << c.name;
}

class CutConfig : public TossNode, public ::testing::WithParamInterface<CfgCutCase> {};

TEST_P(CutConfig, IsRefusedWithCode10AndTheByte)
{
    add_area(AREA);
    put_file_and_tic();
    build_databases();
    std::string bytes = read_file(path("fendo.cfg"));
    ASSERT_EQ(bytes.back(), '\0') << "the domain list does not end where the test expects";
    write_file(path("fendo.cfg"), GetParam().cut(bytes));

    RunResult run = run_fendo({}, dir.path());
    EXPECT_EQ(run.exit_code, 10) << run.out;
    const std::string line = "fendo.cfg is damaged: it ends inside the record at byte " +
                             std::to_string(GetParam().cut_at(bytes)) + "; nothing was changed";
    EXPECT_EQ(run.out, "Error : " + line + "\n");
    EXPECT_EQ(run.err, "fendo: " + line + "\n");
    EXPECT_TRUE(file_exists(path("inbound/TEST.TIC"))) << "the TIC was tossed";
}

INSTANTIATE_TEST_SUITE_P(Cases, CutConfig, ::testing::ValuesIn(CFG_CUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// An error that ends a run, as the transcript shows it and as standard error gets it.
struct EndingCase {
    const char* name;
    void (*damage)(TossNodeDir& node);
    std::vector<std::string> args;
    int exit_code;
    std::string shown;  // a line of the transcript
    std::string told;   // standard error, after "fendo: "
};

const EndingCase ENDING_CASES[] = {
    {"DirectoryMissing",
     [](TossNodeDir& node) { fs::remove_all(node.path("inbound")); },
     {},
     1,
     "Error opening directory : inbound",
     "Error opening directory : inbound"},
    {"AreasDamaged",
     [](TossNodeDir& node) {
         fs::resize_file(node.path("fendo.are"), fs::file_size(node.path("fendo.are")) - 5);
     },
     {},
     11,
     "Error : fendo.are is damaged: it ends inside the record at byte 0; nothing was changed",
     "fendo.are is damaged: it ends inside the record at byte 0; nothing was changed"},
    {"UnknownSwitch",
     [](TossNodeDir&) {},
     {"/BOGUS"},
     2,
     "/BOGUS : Unknown command line parameter!",
     "/BOGUS : Unknown command line parameter!"},
    {"HatchNotFirst",
     [](TossNodeDir&) {},
     {"/NOMGR", "/HATCH"},
     3,
     " Error : Hatch must be first argument",
     "Hatch must be first argument"},
};

void PrintTo(const EndingCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndingError : public TossNode, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingError, GoesToStandardErrorAsWellAsTheTranscript)
{
    const EndingCase& c = GetParam();
    config("inbound_dir", toml_str("inbound"));
    add_area(AREA);
    build_databases();
    c.damage(*this);
    RunResult run = run_fendo(c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_NE(("\n" + run.out).find("\n" + c.shown + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "fendo: " + c.told + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingError, ::testing::ValuesIn(ENDING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TossNode, ARunEndingWithAFailureTellsItsReasonOnStandardError)
{
    // The dupe file of the area is a directory: the tossed file cannot be recorded as a dupe.
    add_area(AREA);
    put_file_and_tic();
    fs::create_directories(path("dupes/TESTFILE.DUP"));
    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 4) << run.out;
    EXPECT_NE(run.err.find("fendo: Unable to write the dupe file of TESTFILE"), std::string::npos)
        << run.err;
}

TEST_F(TossNode, ARunThatEndsWellWritesNothingOnStandardError)
{
    add_area(AREA);
    put_file_and_tic();
    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.err, "");
}

// A file that a run rewrites through a temporary file, and the run that follows a kill.
struct LeftoverCase {
    const char* name;
    const char* dir;   // relative to the node directory
    const char* file;  // in that directory
    std::vector<std::string> args;
};

const LeftoverCase LEFTOVER_CASES[] = {
    {"AreasThenToss", ".", AREA_FILE, {"/NOMGR"}},
    {"AreasThenMaint", ".", AREA_FILE, {"/MAINT"}},
    {"DupeFileThenMaint", "dupes", "TESTFILE.DUP", {"/MAINT"}},
    {"DupeFileThenToss", "dupes", "TESTFILE.DUP", {"/NOMGR"}},
    {"DupeFileOfNoAreaThenToss", "dupes", "GONE.DUP", {}},
};

void PrintTo(const LeftoverCase& c, std::ostream* out)
{
    *out << c.name;
}

class Leftovers : public TossNode, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(Leftovers, OfAKilledRewriteAreClearedByTheNextRun)
{
    const LeftoverCase& c = GetParam();
    add_area(AREA);
    build_databases();
    const std::string dir_path = path(c.dir);
    const std::string file = dir_path + "/" + c.file;
    if (std::string(c.dir) != ".")
        put(std::string(c.dir) + "/" + c.file, "OLD.ZIP 1234ABCD 6789ABCD\r\n");
    const std::string before = read_file(file);
    kill_during_rewrite(file);
    kill_during_rewrite(file);
    ASSERT_EQ(temp_files_of(dir_path, c.file).size(), 2u);
    // Names that only look alike stay.
    const std::string alike = std::string(c.file) + ".~other";
    put(std::string(c.dir) + "/" + alike, "not a temporary file of a rewrite");

    RunResult run = run_fendo(c.args, dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(temp_files_of(dir_path, c.file).empty());
    EXPECT_TRUE(file_exists(dir_path + "/" + alike));
    if (std::string(c.dir) == ".") {
        EXPECT_EQ(read_file(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Leftovers, ::testing::ValuesIn(LEFTOVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each run mode started elsewhere with the node directory named on its command line works in
// that directory, as cron and a mailer's exec start it.
TEST_F(TossNode, EveryRunModeRunsInTheDirectoryItIsGiven)
{
    add_area(AREA);
    build_databases();
    TempDir elsewhere;

    put_file_and_tic();
    RunResult tossed = run_fendo({"-C", dir.path(), "--nomgr"}, elsewhere.path());
    EXPECT_EQ(tossed.exit_code, 0) << tossed.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT) << tossed.out;

    RunResult maint = run_fendo({"--directory=" + dir.path(), "--maint"}, elsewhere.path());
    EXPECT_EQ(maint.exit_code, 0) << maint.out;
    EXPECT_NE(maint.out.find("Packing DUPE files"), std::string::npos) << maint.out;

    put("NEW.ZIP", "new archive");
    RunResult hatched = run_fendo(
        {"--directory", dir.path(), "--hatch", "-f", "NEW.ZIP", "-a", AREA, "-d", "A hatch"},
        elsewhere.path());
    EXPECT_EQ(hatched.exit_code, 0) << hatched.out;
    EXPECT_TRUE(logged('*', "Hatch : NEW.ZIP")) << read_file(path("fendo.log"));
    EXPECT_TRUE(::names_in(elsewhere.path()).empty()) << "a run wrote where it was started";
}

}  // namespace
