// One run at a time: a run waits while another holds the run lock of the node directory, and
// gives up with code 12 when the wait lasts too long.
#include "driver/run_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver_fixture.h"
#include "support/toss_node.h"

namespace {

using Names = std::vector<std::string>;

const std::string WAITING = "Waiting for another run of Fendo in this directory to end ...\n";

// The lock of `path` taken as another program takes it (the file is created when missing);
// released when the object goes away or by release().
class HeldLock {
public:
    explicit HeldLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        EXPECT_GE(fd_, 0) << path;
        EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
    }
    ~HeldLock() { release(); }
    // Lets the programs started from now on inherit the locked file, as flock(1) hands its
    // lock to its command.
    void hand_down() { EXPECT_EQ(fcntl(fd_, F_SETFD, 0), 0); }
    void release()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct WaitCase {
    const char* name;
    bool held;          // the test holds the lock meanwhile
    const char* file;   // the lock file, in the test directory
    int limit_seconds;  // how long the run may wait
    int exit_code;      // of the child: 0 when hold_run_lock returned
    const char* shown;  // the screen text; %s is the lock file's path
    int tries;          // held: times the lock is tried (each try opens the file once)
};

const WaitCase WAIT_CASES[] = {
    {"FreeLockIsTakenAtOnce", false, "fendo.lck", 3, 0, "", 0},
    {"HeldLockIsTriedUpToTheLimitThenGivenUp", true, "fendo.lck", 3, 12,
     "Waiting for another run of Fendo in this directory to end ...\n"
     "Error : Another run of Fendo held %s for 3 seconds; giving up\n",
     1 + 3},
    {"LockFileThatCannotBeMadeEndsTheRun", false, "missing/fendo.lck", 3, 12,
     "Error : Unable to lock %s : No such file or directory\n", 0},
};

// Counts the opens of a file from now on.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes are watched too: events alike and in a row would be counted as one.
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE), 0) << path;
    }
    ~OpenCounter() { close(fd_); }
    // The opens since the last call.
    int opens()
    {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;)
            for (char* at = buf; at < buf + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                n += (event->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        return n;
    }

private:
    int fd_;
};

void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunLockWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RunLockWait, WaitsOnlyWhileHeldAndUpToTheLimit)
{
    const WaitCase& c = GetParam();
    TempDir dir;
    std::string path = dir / c.file;
    std::unique_ptr<HeldLock> held;
    std::unique_ptr<OpenCounter> counter;
    if (c.held) {
        held = std::make_unique<HeldLock>(path);
        counter = std::make_unique<OpenCounter>(path);
    }
    auto start = std::chrono::steady_clock::now();
    ChildResult child = run_child(dir, "", [&] {
        hold_run_lock(path, c.limit_seconds);
        // Held now: a lock of another open file of it is refused.
        int fd = open(path.c_str(), O_RDONLY);
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            std::printf("not held\n");
    });
    char shown[512];
    std::snprintf(shown, sizeof shown, c.shown, path.c_str());
    EXPECT_EQ(child.exit_code, c.exit_code);
    EXPECT_EQ(child.out, shown);
    if (counter) {
        EXPECT_EQ(counter->opens(), c.tries);
        // The tries are spread over the limit (about a second apart), not made at once: a
        // lower bound, which no load on the machine can break.
        std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited.count(), 0.9 * c.limit_seconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunLockWait, ::testing::ValuesIn(WAIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class RunLockNode : public TossNode {};

// The waiting run reads the databases only once it holds the lock: the area that the holder
// adds meanwhile is there for it.
TEST_F(RunLockNode, RunWaitsForTheHolderSaysSoAndTossesAfterTheRelease)
{
    add_area("OTHER");
    put_file_and_tic();
    build_databases();
    HeldLock held(path("fendo.lck"));

    StartedProgram fendo(FENDO_BINARY, {}, dir.path());
    ASSERT_TRUE(fendo.wait_for_output(WAITING));
    EXPECT_EQ(names_in("inbound"), (Names{"TEST.TIC", "TEST.ZIP"}));
    EXPECT_FALSE(file_exists(path("fendo.log")));
    add_area(AREA);
    held.hand_down();  // fendocfg build takes the run lock too: the holder hands it down
    build_databases();
    held.release();
    RunResult run = fendo.finish();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(count_of(run.out, WAITING), 1u) << run.out;
    EXPECT_LT(run.out.find(WAITING), run.out.find("Processing TEST.TIC")) << run.out;
    EXPECT_EQ(names_in("inbound"), Names{});
    EXPECT_EQ(read_file(path("areas/TESTFILE/TEST.ZIP")), FILE_CONTENT);
}

// The hatch and the maintenance run take the lock as well, before they do or say anything.
TEST_F(RunLockNode, EveryModeWaitsForTheLock)
{
    build_databases();
    struct Case {
        const char* mode;
        const char* said;
        int exit_code;
    };
    for (const Case& c : {Case{"/HATCH", "No area given", 1}, Case{"/MAINT", "Packing DUPE", 0}}) {
        HeldLock held(path("fendo.lck"));
        StartedProgram fendo(FENDO_BINARY, {c.mode}, dir.path());
        EXPECT_TRUE(fendo.wait_for_output(WAITING)) << c.mode;
        held.release();
        RunResult run = fendo.finish();
        EXPECT_EQ(run.exit_code, c.exit_code) << c.mode;
        size_t said = run.out.find(c.said);
        EXPECT_NE(said, std::string::npos) << run.out;
        EXPECT_LT(run.out.find(WAITING), said) << run.out;
    }
}

TEST_F(RunLockNode, HelpNeedsNoLock)
{
    HeldLock held(path("fendo.lck"));
    RunResult run = run_fendo({"/?"}, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out.find("Waiting"), std::string::npos) << run.out;
}

// Several runs started together on one big inbound: one tosses, the others wait for it and
// then find nothing left to toss.
class TogetherTest : public TossNode {
protected:
    static constexpr int AREAS = 10;
    static constexpr int TICS_PER_ROUND = 3000;

    void SetUp() override
    {
        for (int a = 0; a < AREAS; ++a)
            add_area(area_tag(a));
        build_databases();
    }

    static std::string area_tag(int a) { return "AREA" + std::to_string(a); }

    // "<prefix><n in five digits>.<extension>"
    static std::string numbered(char prefix, int n, const char* extension)
    {
        std::string digits = std::to_string(n);
        return prefix + std::string(5 - std::min<size_t>(5, digits.size()), '0') + digits + "." +
               extension;
    }

    // Puts TICs `first` .. `first + count - 1` with their files into the inbound; TIC n
    // (T<n>.TIC) announces F<n>.ZIP into area n % AREAS.
    void put_tics(int first, int count)
    {
        for (int n = first; n < first + count; ++n) {
            std::string content = "file number " + std::to_string(n) + "\n";
            TicText tic;
            tic.area = area_tag(n % AREAS);
            tic.file = numbered('F', n, "ZIP");
            tic.desc = "File " + std::to_string(n);
            tic.crc = crc_hex(content);
            put("inbound/" + tic.file, content);
            put_tic(tic, numbered('T', n, "TIC"));
            expected_[tic.area].push_back(tic.file);
        }
    }

    // Starts `runs` runs of fendo at once and checks that one tossed and the others waited.
    void run_together(int runs)
    {
        std::vector<std::unique_ptr<StartedProgram>> started;
        for (int i = 0; i < runs; ++i)
            started.push_back(std::make_unique<StartedProgram>(
                FENDO_BINARY, std::vector<std::string>{}, dir.path(), "", 120));
        std::vector<StartedProgram*> programs;
        for (auto& p : started)
            programs.push_back(p.get());
        int tossed = 0;
        for (const RunResult& run : StartedProgram::finish_all(programs)) {
            EXPECT_EQ(run.exit_code, 0) << run.out.substr(0, 2000);
            if (run.out.find("Tic processing done.") != std::string::npos) {
                ++tossed;
                continue;
            }
            EXPECT_EQ(count_of(run.out, WAITING), 1u) << run.out;
            EXPECT_NE(run.out.find("No TIC files to process"), std::string::npos) << run.out;
        }
        EXPECT_EQ(tossed, 1);
    }

    // The first word of every line of the file `rel`.
    std::vector<std::string> first_words(const std::string& rel) const
    {
        std::vector<std::string> words;
        std::istringstream in(read_file(path(rel)));
        std::string line;
        while (std::getline(in, line))
            words.push_back(line.substr(0, line.find(' ')));
        return words;
    }

    // Every file put so far lies once in its area, is listed there once and is in the
    // area's dupe file once; no TIC is left in the inbound.
    void check_each_tossed_once() const
    {
        for (const auto& [tag, files] : expected_) {
            Names in_area = files;
            in_area.push_back("FILES.BBS");
            std::sort(in_area.begin(), in_area.end());
            EXPECT_EQ(names_in("areas/" + tag), in_area) << tag;
            Names listed = first_words("areas/" + tag + "/FILES.BBS");
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, files) << tag;
            Names duped = first_words("dupes/" + tag + ".DUP");
            std::sort(duped.begin(), duped.end());
            EXPECT_EQ(duped, files) << tag;
        }
        EXPECT_EQ(names_in("inbound"), Names{});
    }

    std::map<std::string, Names> expected_;  // area tag: the files announced, sorted
};

TEST_F(TogetherTest, EveryFileIsTossedOnceByTwoAndThenThreeRuns)
{
    put_tics(0, TICS_PER_ROUND);
    run_together(2);
    check_each_tossed_once();

    put_tics(TICS_PER_ROUND, TICS_PER_ROUND);
    run_together(3);
    check_each_tossed_once();
}

}  // namespace
