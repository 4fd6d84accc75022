// Busy flags: waiting for another program's flag, holding our own while a flow file changes,
// and never leaving ours behind (release, exit, signals) nor removing anyone else's.
#include "outbound/busy_flag.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config.h"
#include "outbound/attach.h"
#include "outbound/held_flags.h"
#include "outbound_fixture.h"
#include "screen/window_cells.h"

namespace {

using namespace std::chrono_literals;

// What another program writes into its flag (binkd: its PID).
constexpr const char* FOREIGN_FLAG = "4242\n";

std::string our_flag_content()
{
    // Uses the PID of the process that calls it, so in a forked child it would not describe the
    // parent's flag.
    return std::to_string(getpid()) + "\n";
}

// The content of `path`, or "<none>" when it does not exist.
std::string content_or_none(const std::string& path)
{
    return file_exists(path) ? read_file(path) : "<none>";
}

double process_cpu_seconds()
{
    timespec t{};
    // Counts processor time of all threads in the process, so a thread that sleeps adds almost
    // nothing.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Another program that deletes its flag `flag` after `delay`, unless the test cancels it first
// (by destruction). It notes what the file `watch` held just before.
class RemoveLater {
public:
    RemoveLater(std::string flag, std::chrono::milliseconds delay, std::string watch)
        : thread_([this, flag, delay, watch] {
              std::unique_lock lock(mutex_);
              // True means cancelled and ends the thread without touching the flag; false means
              // that the delay ran out. The mutex stays locked through the removal, so finish()
              // either comes before it or waits until it is complete.
              if (cancel_.wait_for(lock, delay, [this] { return cancelled_; }))
                  return;
              // Read before the unlink: whatever `watch` holds now was written while the flag
              // still stood.
              watched_ = content_or_none(watch);
              unlink(flag.c_str());
              fired_ = true;
          })
    {
    }
    ~RemoveLater() { finish(); }

    // Cancels a removal still pending and waits for the thread.
    void finish()
    {
        {
            // Set under the mutex, so the change cannot fall between the thread's check and its
            // sleep and be missed.
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        cancel_.notify_all();
        // Tests call finish() themselves and the destructor calls it again; the second time there
        // is nothing left to join.
        if (thread_.joinable())
            thread_.join();
    }
    // Read this and watched() only after finish(). Joining the thread is what makes its writes
    // visible, as neither takes the lock.
    bool fired() const { return fired_; }
    const std::string& watched() const { return watched_; }

private:
    std::mutex mutex_;
    std::condition_variable cancel_;
    bool cancelled_ = false;
    bool fired_ = false;
    std::string watched_;
    // Must stay the last member. Members are constructed in order of declaration, and the thread
    // uses the others as soon as it starts.
    std::thread thread_;
};

class BusyFlagTest : public OutboundTest {
protected:
    void SetUp() override
    {
        OutboundTest::SetUp();
        cf.wait_busy = 1;
    }
    void TearDown() override
    {
        // Releases what a test still holds before the base class tears down, so that no held flag
        // carries over into the next test.
        release_busy_flags();
        OutboundTest::TearDown();
    }

    // The file names come from the address in hex, four digits each: net 123 is 007b and node 456
    // is 01c8.
    const Address node = addr_of("2:123/456");
    const std::string flow = path("out/007b01c8.flo");
    const std::string flag = path("out/007b01c8.bsy");
};

class WaitForFlagTest : public BusyFlagTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WaitForFlagTest, AppendsOnlyAfterTheFlagIsGoneAndSleepsMeanwhile)
{
    std::string foreign = path("out/") + GetParam();
    write_file(foreign, FOREIGN_FLAG);
    // The flow file is watched, so the moment of removal also shows whether attach had already
    // written.
    RemoveLater other_program(foreign, 300ms, flow);
    auto wall_start = std::chrono::steady_clock::now();
    double cpu_start = process_cpu_seconds();
    ASSERT_EQ(attach(&node, "/files/a.zip", 0), 1);
    double cpu = process_cpu_seconds() - cpu_start;
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_start;
    // Needed before the results are read. If attach returned early, this also cancels the removal,
    // and fired() stays false.
    other_program.finish();

    ASSERT_TRUE(other_program.fired()) << "attach returned while the flag was there";
    EXPECT_EQ(other_program.watched(), "<none>") << "appended while the node was busy";
    EXPECT_EQ(read_file(flow), "/files/a.zip\n");
    EXPECT_GE(wall.count(), 0.3);
    // A loop that polled without sleeping would use nearly the whole wall time; a fifth leaves
    // room for slow machines.
    EXPECT_LT(cpu, 0.2 * wall.count()) << "the wait used the processor";
    // Neither the other program's flag nor ours is left beside the flow file.
    EXPECT_EQ(names_in("out"), std::vector<std::string>{"007b01c8.flo"});
    EXPECT_NE(screen().find(" Waiting for 2:123/456..."), std::string::npos) << screen();
}

// The second name is the same flag in capitals, which has to be honoured as well, although the
// file system may tell the two apart.
INSTANTIATE_TEST_SUITE_P(FlagNames, WaitForFlagTest,
                         ::testing::Values("007b01c8.bsy", "007B01C8.BSY"));

TEST_F(BusyFlagTest, WaitingWindowIsTheBusyWaitPopUp)
{
    Address to = addr_of("2:123/456.7@fidonet");
    Window* w = node_waiting_wind(&to);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(winLast, w);
    // Compared as one list, so a failure prints all the values together.
    EXPECT_EQ(std::vector<int>({w->top, w->bottom, w->left, w->right, w->fill_char, w->text_attr,
                                w->border_style, w->border_attr, w->shadow_type, w->shadow_attr}),
              std::vector<int>({10, 13, 10, 70, ' ', 0x4F, 3, 0x4E, 2, 0x00}));
    // The one interior row shows the text while the window is open.
    std::string row;
    // Each cell takes two bytes with the character first, hence the factor 2. Row 11 lies just
    // below the top border, and columns 11 to 68 are the 58 cells inside the side borders.
    for (int col = 11; col < 69; ++col)
        row += static_cast<char>(dsp_buf[(11 * SCREEN_COLS + col) * 2]);
    // 37 characters of text and 21 spaces fill the 58 cells.
    EXPECT_EQ(row, " Waiting for 2:123/456.7@fidonet...  " + std::string(21, ' '));
    winClose();
    EXPECT_EQ(winLast, nullptr);
    EXPECT_EQ(screen(), " Waiting for 2:123/456.7@fidonet...\n");
}

// Either switch alone is enough to do without flags: waiting turned off, or an outbound type other
// than 1.
struct NoTestCase {
    uint8_t wait_busy;
    uint8_t outbound_type;
};

class NoFlagTest : public BusyFlagTest, public ::testing::WithParamInterface<NoTestCase> {};

TEST_P(NoFlagTest, AttachesAtOnceAndLeavesTheFlagAlone)
{
    cf.wait_busy = GetParam().wait_busy;
    cf.outbound_type = GetParam().outbound_type;
    write_file(flag, FOREIGN_FLAG);
    // A safety net: if attach did wait, the flag would go after five seconds and the test would
    // fail instead of hanging. Normally finish() cancels the removal long before.
    RemoveLater other_program(flag, 5000ms, flow);
    ASSERT_EQ(attach(&node, "/files/a.zip", 0), 1);
    other_program.finish();
    EXPECT_FALSE(other_program.fired()) << "attach waited for the flag";
    EXPECT_EQ(read_file(flag), FOREIGN_FLAG);
    EXPECT_EQ(screen().find("Waiting"), std::string::npos);
    // Type 1 appends to the flow file. Type 2 stores the attach as a message in the netmail
    // directory instead.
    if (cf.outbound_type == 1)
        EXPECT_EQ(read_file(flow), "/files/a.zip\n");
    else
        EXPECT_EQ(names_in("netmail"), std::vector<std::string>{"2.msg"});
}

TEST_P(NoFlagTest, FreeNodeTakesNoFlag)
{
    cf.wait_busy = GetParam().wait_busy;
    cf.outbound_type = GetParam().outbound_type;
    // Success is reported here too, so a caller cannot conclude from the 1 that a flag exists.
    EXPECT_EQ(free_node(&node), 1);
    EXPECT_EQ(names_in("out"), std::vector<std::string>{}) << "a flag was taken";
}

INSTANTIATE_TEST_SUITE_P(Switches, NoFlagTest,
                         ::testing::Values(NoTestCase{0, 1}, NoTestCase{1, 2}));

// The flow file is a FIFO that the test keeps full: when attach opens it, its line cannot be
// written until the test drains the pipe, so the flag seen at that moment is the one held
// during the append.
struct AppendWatch {
    std::string flag_during = "<not opened>";
    std::string line;
};

// Runs `append` on the calling thread while a second thread waits for the open, looks at the flag
// and then drains the pipe. `line_length` is the number of bytes the append should write; it tells
// the watcher when to stop reading.
AppendWatch watch_append(const std::string& fifo, const std::string& flag, std::size_t line_length,
                         const std::function<void()>& append)
{
    AppendWatch seen;
    EXPECT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // Opened for both directions, the FIFO has a reader and a writer from the start, so neither
    // this open nor the one in attach waits for a partner. Non-blocking applies to this descriptor
    // only and lets the filling below end instead of hanging.
    int pipe_fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(pipe_fd, 0);
    std::size_t filled = 0;
    char block[4096] = {};
    // Whole blocks first, then single bytes, until not even one more fits. The number of bytes is
    // kept so that the filler can be cut off later.
    for (std::size_t size : {sizeof block, std::size_t{1}})
        for (ssize_t n; (n = write(pipe_fd, block, size)) > 0;)
            filled += static_cast<std::size_t>(n);
    int events = inotify_init1(IN_CLOEXEC);
    // Added after the test's own open, which would otherwise be reported. The event is queued, so
    // it is not lost if attach opens the file before the watcher polls.
    EXPECT_GE(inotify_add_watch(events, fifo.c_str(), IN_OPEN), 0);
    std::thread watcher([&] {
        pollfd opened{events, POLLIN, 0};
        if (poll(&opened, 1, 10000) != 1)
            return;
        // Must come before the first read: the pipe is still full, so the append cannot have
        // finished and its flag has to be there.
        seen.flag_during = content_or_none(flag);
        std::string data;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // The deadline keeps a missing or short line from blocking the test; the comparison of
        // `line` then fails.
        while (data.size() < filled + line_length && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            ssize_t n = read(pipe_fd, buffer, sizeof buffer);
            if (n > 0)
                data.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(1ms);
        }
        // A pipe keeps the order of its bytes, so everything after the filler is what attach
        // wrote.
        if (data.size() > filled)
            seen.line = data.substr(filled);
    });
    append();
    // The watcher writes to `seen` by reference and reads from both descriptors, so it must end
    // before they are closed and the result is returned.
    watcher.join();
    close(events);
    close(pipe_fd);
    return seen;
}

class HeldWhileAppendingTest : public BusyFlagTest,
                               public ::testing::WithParamInterface<uint8_t> {};

TEST_P(HeldWhileAppendingTest, OurFlagExistsOnlyWhileTheLineIsWritten)
{
    cf.wait_busy = GetParam();
    int result = -1;
    // 13 is the length of "/files/a.zip" with its line end.
    AppendWatch seen =
        watch_append(flow, flag, 13, [&] { result = attach(&node, "/files/a.zip", 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seen.line, "/files/a.zip\n");
    // With waiting off the line is still written, only without a flag.
    EXPECT_EQ(seen.flag_during, cf.wait_busy ? our_flag_content() : "<none>");
    EXPECT_FALSE(file_exists(flag));
}

INSTANTIATE_TEST_SUITE_P(WaitBusy, HeldWhileAppendingTest, ::testing::Values(1, 0));

TEST_F(BusyFlagTest, DoubleAttachHoldsTheFlagForBothLines)
{
    int result = -1;
    // The directory for the node's points has to exist beforehand; without it no attach to a point
    // is made.
    make_dir("out/007b01c8.pnt");
    Address point = addr_of("2:123/456.1");
    std::string point_flow = path("out/007b01c8.pnt/00000001.flo");
    std::string point_flag = path("out/007b01c8.pnt/00000001.bsy");
    // Both lines take 7 bytes each, 14 together. They arrive in one opening of the file, under one
    // flag.
    AppendWatch seen = watch_append(point_flow, point_flag, 14,
                                    [&] { result = double_attach(&point, "/a.zip", "/a.tic", 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seen.line, "/a.zip\n/a.tic\n");
    EXPECT_EQ(seen.flag_during, our_flag_content());
    EXPECT_FALSE(file_exists(point_flag));
}

struct HoldCase {
    const char* dest;
    const char* flag;  // relative to the temporary directory
};

// free_node both tests whether the node is free and takes its flag, which then lasts until
// release_busy_flags.
class FreeNodeTest : public BusyFlagTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(FreeNodeTest, TakesTheFlagOfNodeOrPointUntilReleased)
{
    make_dir("out/007b01c8.pnt");
    Address to = addr_of(GetParam().dest);
    std::string taken = path(GetParam().flag);
    ASSERT_EQ(free_node(&to), 1);
    EXPECT_EQ(content_or_none(taken), our_flag_content());
    release_busy_flags();
    EXPECT_FALSE(file_exists(taken));
}

// A point's flag lies in the directory of its node and is named by the point number in eight hex
// digits. Net 250 is 00fa, and the domain does not change the path.
INSTANTIATE_TEST_SUITE_P(Systems, FreeNodeTest,
                         ::testing::Values(HoldCase{"2:123/456", "out/007b01c8.bsy"},
                                           HoldCase{"2:123/456.7", "out/007b01c8.pnt/00000007.bsy"},
                                           HoldCase{"2:250/2@fidonet", "out/00fa0002.bsy"}));

TEST_F(BusyFlagTest, NoFlagWithoutThePointDirectory)
{
    // A point of a zone whose outbound does not exist: its directory is not made.
    Address to = addr_of("3:123/456.7");
    EXPECT_EQ(attach(&to, "/f", 0), 0);
    EXPECT_EQ(screen(), "Couldn't open point directory\n");
    EXPECT_TRUE(names_in("out").empty());
}

// Covers both states of the switch, each with nothing at the place of the zone's directory and
// with a plain file there.
struct MissingOutboundCase {
    uint8_t wait_busy;
    bool plain_file;  // a plain file stands where the zone outbound would be
};

class MissingZoneOutboundTest : public BusyFlagTest,
                                public ::testing::WithParamInterface<MissingOutboundCase> {};

// The texts a log watcher keys on are the same whether or not busy flags are used.
TEST_P(MissingZoneOutboundTest, ReportsTheFlowFileThatCannotBeOpened)
{
    cf.wait_busy = GetParam().wait_busy;
    if (GetParam().plain_file)
        write_file(path("out.003"), "not a directory");
    Address to = addr_of("3:633/2");  // no outbound.003 directory: the last candidate stays
    EXPECT_EQ(attach(&to, "/f", 0), 0);
    // Zone 3 has its own directory with the zone as extension, and net 633 is 0279 in hex. The
    // report names the flow file even when it was the flag that could not be made first.
    EXPECT_EQ(screen(), "Error : Unable to open : " + path("out.003/02790002.flo") + "\n");
    std::vector<std::string> errors;
    // Only lines that start with an asterisk are compared, so other log lines may change without
    // breaking this test.
    for (const std::string& line : log_texts())
        if (line.starts_with('*'))
            errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{"* Unable to create OMMM attach"});
    // The attempt must neither create the directory nor touch the file in its place.
    EXPECT_EQ(content_or_none(path("out.003")),
              GetParam().plain_file ? "not a directory" : "<none>");
}

INSTANTIATE_TEST_SUITE_P(WaitBusy, MissingZoneOutboundTest,
                         ::testing::Values(MissingOutboundCase{0, false},
                                           MissingOutboundCase{1, false},
                                           MissingOutboundCase{0, true},
                                           MissingOutboundCase{1, true}));

TEST_F(BusyFlagTest, FlagReplacedByAnotherProgramIsLeftAlone)
{
    ASSERT_EQ(free_node(&node), 1);
    // Removed and made anew at the same path, so the path alone no longer shows whose flag it is.
    // Release has to notice the difference and leave this one.
    ASSERT_EQ(unlink(flag.c_str()), 0);
    write_file(flag, FOREIGN_FLAG);
    release_busy_flags();
    EXPECT_EQ(content_or_none(flag), FOREIGN_FLAG);
}

// How a child process that holds a flag ends.
enum class Ending { exit_call, sigterm, sigint };

// A test binary started from a background job has SIGINT ignored, and a holder forked from it
// would keep ignoring it as a program under nohup does: the holders here are to end on SIGINT
// as a program in the foreground does. Set before any test adds a cleanup.
const bool sigint_at_default = [] {
    struct sigaction action {};
    if (sigaction(SIGINT, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
        signal(SIGINT, SIG_DFL);
    return true;
}();

class FlagAtProcessEndTest : public BusyFlagTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(FlagAtProcessEndTest, FlagIsGoneWhenTheHolderEnds)
{
    // Two pipes keep the processes in step: `ready` tells the parent that the flag is taken, `go`
    // tells the child to exit. Without them the parent could look or send the signal too early.
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // never outlive a broken test
        // _exit skips the exit handlers and gives a status of its own, so a failed set-up cannot
        // pass for a normal end.
        if (free_node(&node) != 1)
            _exit(99);
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
            _exit(98);
        // Unlike _exit, this runs the exit handlers, the path that the exit case is about.
        exit(0);  // only reached when told to exit; a signal ends it in read
    }
    // With its own copy of the write end closed, the parent reads end of file if the child dies
    // early, instead of waiting forever.
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // The flag carries the PID of the child that took it, not that of the test. This also proves
    // that there is something to remove later.
    EXPECT_EQ(content_or_none(flag), std::to_string(child) + "\n");
    int sig = GetParam() == Ending::sigterm ? SIGTERM : SIGINT;
    if (GetParam() == Ending::exit_call)
        EXPECT_EQ(write(go[1], &byte, 1), 1);
    else
        kill(child, sig);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (GetParam() == Ending::exit_call) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
        // The child must really die of the signal after the flag is removed. A handler that called
        // exit would hide from the parent what ended it.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_FALSE(file_exists(flag));
}

INSTANTIATE_TEST_SUITE_P(Endings, FlagAtProcessEndTest,
                         ::testing::Values(Ending::exit_call, Ending::sigterm, Ending::sigint));

TEST_F(BusyFlagTest, ForkedChildDoesNotRemoveItsParentsFlag)
{
    ASSERT_EQ(free_node(&node), 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child inherits the record of the held flag and runs the exit handlers, but the flag
    // belongs to the parent and must survive.
    if (child == 0)
        exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(content_or_none(flag), our_flag_content());
    // The parent's own record is unaffected by the child's end, so it can still release the flag.
    release_busy_flags();
    EXPECT_FALSE(file_exists(flag));
}

}  // namespace
