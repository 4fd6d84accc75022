// A TIC whose file has not come yet stays in the inbound, untouched, for a bounded time; a
// later run that finds the file tosses it. Past the limit, or for a name that could never be a
// file of the inbound, it fails at once.
#include "tic/file_wait.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/forward_node.h"

namespace {

// Seconds in an hour, the unit `date_back` takes, while the `/WAIT` values in the cases below
// count hours.
constexpr long HOUR = 3600;

// Dates the file `path` `seconds` back from now (modification and access time).
void date_back(const std::string& path, long seconds)
{
    // `time` drops the fraction of a second and the microseconds are set to 0, so the file is at
    // least `seconds` old, and gets older until the run looks at it. A case set exactly on the
    // limit is therefore past it, and a case meant to be young needs some margin.
    const time_t when = time(nullptr) - seconds;
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    // A failed ASSERT returns from this helper alone and the calling test goes on. It needs a void
    // function, which is why `modified`, returning a value, uses EXPECT.
    ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

time_t modified(const std::string& path)
{
    // Zeroed so that a failed `stat` gives time 0 beside the reported failure, not an
    // indeterminate value.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtime;
}

class WaitingTic : public ForwardNode {
protected:
    void SetUp() override
    {
        add_forward_area(AREA, {UPLINK, "2:280/3"});
        add_downlink("2:280/3");
        build_databases();
    }
    // May be called several times in one test: the runs share the node directory, so what one
    // leaves there is what the next one meets.
    RunResult run(const std::vector<std::string>& args = {}) { return run_fendo(args, dir.path()); }
};

TEST_F(WaitingTic, StaysUntouchedThenIsTossedWhenItsFileComes)
{
    TicText late;
    late.file = "LATE.ZIP";
    put_tic(TicText{}, "TEST.TIC");
    put_tic(late, "LATE.TIC");
    // One hour inside the default limit of 48. It has to follow `put_tic`, since writing the file
    // sets its time to now.
    date_back(path("inbound/TEST.TIC"), 47 * HOUR);
    // Kept to show that waiting leaves the time alone. The age cases below change nothing but the
    // file's times, so a run that touched the TIC would start its wait again.
    const time_t dated = modified(path("inbound/TEST.TIC"));

    RunResult first = run();

    EXPECT_EQ(first.exit_code, 0) << first.out;
    EXPECT_EQ(names_in("inbound"), (Lines{"LATE.TIC", "TEST.TIC"}));
    EXPECT_EQ(read_file(path("inbound/TEST.TIC")), TicText{}.to_text());
    EXPECT_EQ(modified(path("inbound/TEST.TIC")), dated);
    EXPECT_NE(first.out.find("\n    Waiting for TEST.ZIP\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("\n    Waiting for LATE.ZIP\n"), std::string::npos) << first.out;
    // The newlines pin the count as a whole line directly before the totals. Two TICs give the
    // plural wording; the second run, with one left, gives the singular.
    EXPECT_NE(first.out.find("\n2 TICs waiting for their files\nTossed 0 files"), std::string::npos)
        << first.out;
    EXPECT_EQ(first.out.find("ERROR"), std::string::npos) << first.out;
    EXPECT_TRUE(logged('#', "Waiting for TEST.ZIP"));
    EXPECT_TRUE(logged('+', "2 TICs waiting for their files"));
    // A waiting TIC has no effect beyond the inbound: nothing is queued for the downlink and no
    // file list is started.
    EXPECT_EQ(names_in("outbound"), Lines{});
    EXPECT_FALSE(file_exists(path("areas/TESTFILE/FILES.BBS")));

    // TEST.ZIP alone arrives, so the second run must toss one TIC and leave LATE.TIC waiting
    // beside it.
    put("inbound/TEST.ZIP", FILE_CONTENT);
    RunResult second = run();

    EXPECT_EQ(second.exit_code, 0) << second.out;
    EXPECT_EQ(names_in("inbound"), Lines{"LATE.TIC"});
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), "TEST.ZIP     [00] A test file\r\n");
    // The name is the downlink's net and node in hex, four digits apiece: for 2:280/3, 280 is 0118
    // and 3 is 0003.
    Lines flow = flow_lines("outbound/01180003.clo");
    // ASSERT, because `flow[0]` below would read past the end of an empty list.
    ASSERT_EQ(flow.size(), 2u) << second.out;
    EXPECT_EQ(flow[0], path("areas/TESTFILE/TEST.ZIP"));
    EXPECT_NE(second.out.find("\n1 TIC waiting for its file\n"), std::string::npos) << second.out;
}

// The lines of the log that name `text`.
int log_lines_with(const TossNodeDir& node, const std::string& text)
{
    // Counts lines, not occurrences: a line holding `text` twice adds 1.
    int count = 0;
    for (const std::string& line : node.log_lines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

TEST_F(WaitingTic, IsLoggedByTheFirstRunThatFindsItWaitingAndWhenTossed)
{
    TicText late;
    late.file = "LATE.ZIP";
    put_tic(late, "LATE.TIC");
    for (int i = 0; i < 4; ++i) {
        RunResult r = run();
        EXPECT_EQ(r.exit_code, 0) << r.out;
        // Every run shows it and counts it; only the first logs it.
        EXPECT_NE(r.out.find("\n    Waiting for LATE.ZIP\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n1 TIC waiting for its file\nTossed 0 files"), std::string::npos)
            << r.out;
        EXPECT_EQ(log_lines_with(*this, "Waiting for LATE.ZIP"), 1) << "run " << i;
        EXPECT_EQ(log_lines_with(*this, "FENDO LATE.TIC"), 1) << "run " << i;
        EXPECT_EQ(log_lines_with(*this, "File : LATE.ZIP"), 1) << "run " << i;
        // Unlike the lines about the TIC itself, the count is logged by every run: after the third
        // (`i` is 2) it stands there 3 times, the waiting line still once.
        EXPECT_EQ(log_lines_with(*this, "1 TIC waiting for its file"), i + 1);
    }
    EXPECT_TRUE(logged('#', "Waiting for LATE.ZIP"));

    // A second TIC that starts to wait is logged in its own first run, the first one not.
    TicText other;
    other.file = "OTHER.ZIP";
    put_tic(other, "OTHER.TIC");
    RunResult two = run();
    EXPECT_NE(two.out.find("\n2 TICs waiting for their files\n"), std::string::npos) << two.out;
    EXPECT_EQ(log_lines_with(*this, "Waiting for LATE.ZIP"), 1);
    EXPECT_EQ(log_lines_with(*this, "Waiting for OTHER.ZIP"), 1);

    put("inbound/LATE.ZIP", FILE_CONTENT);
    // With OTHER.TIC gone and LATE.ZIP there, no TIC is left waiting, which the checks on the
    // output and on the record file below depend on.
    std::filesystem::remove(path("inbound/OTHER.TIC"));
    RunResult tossed = run();
    EXPECT_EQ(tossed.exit_code, 0) << tossed.out;
    EXPECT_EQ(names_in("inbound"), Lines{});
    // One from the first run that found it waiting, one from the run that tossed it.
    EXPECT_EQ(log_lines_with(*this, "FENDO LATE.TIC"), 2);
    EXPECT_EQ(log_lines_with(*this, "File : LATE.ZIP"), 2) << read_file(path("fendo.log"));
    // Without its first letter the text matches both "Waiting for" and the "waiting for" of the
    // count line.
    EXPECT_EQ(tossed.out.find("aiting for"), std::string::npos) << tossed.out;
    // Nothing waits: the record of logged TICs is gone with them.
    EXPECT_FALSE(file_exists(path(WAITING_FILE)));
}

TEST_F(WaitingTic, NoCountWhenNoneWaits)
{
    put_file_and_tic();
    RunResult r = run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("waiting for"), std::string::npos) << r.out;
    EXPECT_FALSE(logged('+', "0 TICs waiting for their files"));
}

struct WaitCase {
    const char* name;
    std::vector<std::string> args;
    long age;  // of the TIC, in seconds
};

// GoogleTest finds this overload through the type's namespace and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaitsWhileYoung : public WaitingTic, public testing::WithParamInterface<WaitCase> {};

TEST_P(WaitsWhileYoung, KeepsTheTic)
{
    put_tic(TicText{});
    date_back(path("inbound/TEST.TIC"), GetParam().age);
    RunResult r = run(GetParam().args);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(names_in("inbound"), Lines{"TEST.TIC"});
    EXPECT_NE(r.out.find("\n    Waiting for TEST.ZIP\n"), std::string::npos) << r.out;
}

// The default limit is 48 * 3600 = 172800 seconds, so 172740 still waits. The longest wait,
// 999999999 hours, is 3599999996400 seconds, more than 32 bits hold. The lambda's names become
// part of the test names, so they must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Toss, WaitsWhileYoung,
    testing::Values(WaitCase{"JustArrived", {}, 0},
                    WaitCase{"AMinuteShortOfTheDefault", {}, 48 * HOUR - 60},
                    WaitCase{"WithinAWaitOfThreeHours", {"/WAIT", "3"}, 2 * HOUR},
                    WaitCase{"AYearWithinTheLongestWait", {"/wait", "999999999"}, 365 * 24 * HOUR}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailCase {
    const char* name;
    std::vector<std::string> args;
    long age;                // of the TIC, in seconds
    std::string file;        // the File value
    // Differs from `file` where the name is not printed as it stands: an overlong one is cut and
    // ends in "...", a tab appears as a backslash and a t.
    std::string shown;       // the name in the error line
    // Given as "test.zip" for the File value TEST.ZIP, so the match has to ignore case; a
    // directory found that way ends the wait at once.
    const char* in_the_way;  // a directory of the inbound of that name, or null
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailsAtOnce : public WaitingTic, public testing::WithParamInterface<FailCase> {};

TEST_P(FailsAtOnce, RenamesTheTicBad)
{
    const FailCase& c = GetParam();
    if (c.in_the_way)
        std::filesystem::create_directory(path("inbound/") + c.in_the_way);
    TicText tic;
    tic.file = c.file;
    put_tic(tic);
    date_back(path("inbound/TEST.TIC"), c.age);

    RunResult r = run(c.args);

    // A TIC that fails does not make the run itself fail.
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(file_exists(path("inbound/TEST.TIC")));
    // The TIC is kept under the new extension with its content unchanged.
    EXPECT_EQ(read_file(path("inbound/TEST.BAD")), tic.to_text());
    const std::string error = "ERROR : File " + c.shown + " does not exist";
    EXPECT_NE(r.out.find("\n  " + error + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(logged('*', error));
    EXPECT_EQ(r.out.find("aiting for"), std::string::npos) << r.out;
}

// The first four cases are about age: exactly 172800 seconds already fails, and a wait of 0 fails
// even a TIC that has just come. The others have age 0 and the default limit, so the name alone,
// or the directory in its way, must cause the failure.
INSTANTIATE_TEST_SUITE_P(
    Toss, FailsAtOnce,
    testing::Values(
        FailCase{"AtTheDefaultLimit", {}, 48 * HOUR, "TEST.ZIP", "TEST.ZIP", nullptr},
        FailCase{"AWeekOld", {}, 7 * 24 * HOUR, "TEST.ZIP", "TEST.ZIP", nullptr},
        FailCase{"WaitZero", {"/WAIT", "0"}, 0, "TEST.ZIP", "TEST.ZIP", nullptr},
        FailCase{
            "TwoHoursOldWithAWaitOfOne", {"/WAIT", "1"}, 2 * HOUR, "TEST.ZIP", "TEST.ZIP", nullptr},
        // Names that can never be a file of the inbound fail whatever the limit.
        FailCase{"DirectoryPart", {}, 0, "../TEST.ZIP", "../TEST.ZIP", nullptr},
        FailCase{"BackslashDirectoryPart", {}, 0, "SUB\\TEST.ZIP", "SUB\\TEST.ZIP", nullptr},
        FailCase{"Drive", {}, 0, "C:TEST.ZIP", "C:TEST.ZIP", nullptr},
        FailCase{"Wildcard", {}, 0, "*.ZIP", "*.ZIP", nullptr},
        FailCase{"ATicName", {}, 0, "OTHER.TIC", "OTHER.TIC", nullptr},
        FailCase{
            "LongerThanTheLongestName", {}, 0, std::string(256, 'n'), "nnnnnnnnnnnn...", nullptr},
        FailCase{"LongNameWithABlank", {}, 0, "a long name.zip", "a long name.zip", nullptr},
        FailCase{"LongNameWithATab", {}, 0, "a_long\tname.zip", "a_long\\tname.zip", nullptr},
        FailCase{"ADirectoryOfThatName", {}, 0, "TEST.ZIP", "TEST.ZIP", "test.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(WaitingTic, TemporaryFileOfACutRecordRewriteIsDeleted)
{
    // No TIC is put in the inbound, so the leftover must go even in a run with nothing to toss or
    // wait for.
    put(std::string(WAITING_FILE) + ".~Ab12Cd", "1700000000 12 OLD.TIC\n");
    RunResult r = run();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(file_exists(path(std::string(WAITING_FILE) + ".~Ab12Cd")));
}

}  // namespace
