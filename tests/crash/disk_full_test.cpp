// A full file system under one directory a toss writes into: the run keeps the TIC, says why
// and ends with an error; once there is room again the next run finishes the work exactly once.
// The full file system is a small tmpfs mounted over the directory (as root; otherwise the
// tests are skipped), filled up by a filler file.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "crash_node.h"

namespace {

constexpr long long PAGE = 4096;
constexpr const char* NO_SPACE = " (No space left on device)";

// A small tmpfs mounted over a directory for the life of the object.
class TmpfsMount {
public:
    explicit TmpfsMount(const std::string& dir) : dir_(dir)
    {
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~TmpfsMount()
    {
        if (mounted_)
            umount2(dir_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Fills the file system with the file `filler` until no page is left, then gives back
    // `room` bytes (whole pages).
    void fill(long long room) const
    {
        int fd = open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        std::string chunk(64 * 1024, 'f');
        long long size = 0;
        for (ssize_t n; (n = write(fd, chunk.data(), chunk.size())) > 0;)
            size += n;
        int error = errno;
        EXPECT_EQ(error, ENOSPC) << std::strerror(error);
        EXPECT_EQ(ftruncate(fd, size - (room + PAGE - 1) / PAGE * PAGE), 0);
        close(fd);
    }
    // Deletes the filler: room again.
    void free() const { std::filesystem::remove(filler()); }

private:
    std::string filler() const { return dir_ + "/FILLER.BIN"; }

    std::string dir_;
    bool mounted_ = false;
    std::string error_;
};

// Five TICs, one for each area that gets TICs; the first, T0000.TIC of RICH, is tossed first.
constexpr int TICS = 5;

struct FullCase {
    const char* name;
    const char* dir;     // under the node directory, the one that gets the full tmpfs
    bool room_for_file;  // the first file still fits (the area directory then holds the list)
    int exit_code;
    // The failure the run reports: `failure` and, when `failure_end` is not empty, the six
    // digits of a TIC name of the run's choice and `failure_end`.
    std::string (*failure)(const CrashNode&);
    std::string failure_end;
};

std::string list_failure(const CrashNode& node)
{
    return "Unable to write " + node.path("areas/RICH") + "/FILES.BBS" + NO_SPACE;
}
std::string dupe_failure(const CrashNode&)
{
    return std::string("Unable to write the dupe file of RICH") + NO_SPACE;
}
std::string tic_failure(const CrashNode& node)
{
    return "Unable to write " + node.path("ticout") + "/TK";
}
std::string flow_failure(const CrashNode& node)
{
    return "Unable to attach " + node.path("areas/RICH/F0000.ZIP") + " for 2:280/3" + NO_SPACE;
}
std::string copy_failure(const CrashNode& node)
{
    return "Out of drive space copying to " + node.path("areas/RICH") + "/F0000.ZIP";
}

const FullCase CASES[] = {
    {"FileList", "areas/RICH", true, 4, list_failure, ""},
    {"DupeDirectory", "dupes", false, 4, dupe_failure, ""},
    {"TicOutDir", "ticout", false, 4, tic_failure, std::string(".TIC") + NO_SPACE},
    {"Outbound", "outbound", false, 4, flow_failure, ""},
    {"AreaDirectoryCopy", "areas/RICH", false, 2, copy_failure, ""},
};

void PrintTo(const FullCase& c, std::ostream* os)
{
    *os << c.name;
}

// True when `text` holds the failure of `c` (its start, the digits of a TIC name when it has
// them, its end) followed by `then`.
bool holds_failure(const std::string& text, const FullCase& c, const std::string& start,
                   const std::string& then)
{
    const bool digits = !c.failure_end.empty();
    const std::string rest = c.failure_end + then;
    for (std::size_t at = text.find(start); at != std::string::npos;
         at = text.find(start, at + 1)) {
        std::size_t after = at + start.size();
        if (digits) {
            std::string name = text.substr(after, 6);
            if (name.size() < 6 || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            after += 6;
        }
        if (text.compare(after, rest.size(), rest) == 0)
            return true;
    }
    return false;
}

// The screen without its line ends: the body window wraps long lines at its width.
std::string unwrapped(const std::string& screen)
{
    std::string text;
    for (char ch : screen)
        if (ch != '\n')
            text += ch;
    return text;
}

class DiskFull : public ::testing::TestWithParam<FullCase> {};

TEST_P(DiskFull, KeepsTheTicAndTheNextRunFinishesOnce)
{
    const FullCase& c = GetParam();
    CrashNode node(TICS);
    TmpfsMount tmpfs(node.path(c.dir));
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs (" << tmpfs.error()
                     << "); a full file system needs root";
    node.reset();
    const InboundFile& first = node.files()[0];
    tmpfs.fill(c.room_for_file ? static_cast<long long>(first.content.size()) : 0);

    RunResult run = run_fendo({}, node.dir.path());

    EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
    // Nothing lost: every file still in the inbound or in its area, every TIC in the inbound.
    for (const InboundFile& file : node.files()) {
        EXPECT_TRUE(file_exists(node.path("inbound/" + file.tic_name))) << file.tic_name;
        std::string held = read_file(node.path("inbound/" + file.name));
        std::string placed = read_file(node.path(CrashNode::placement(file)));
        EXPECT_TRUE(held == file.content || placed == file.content) << file.name << " is lost";
    }
    std::string failure = c.failure(node);
    std::vector<std::string> log = node.log_lines();
    ASSERT_FALSE(log.empty());
    if (c.exit_code == 4) {
        EXPECT_TRUE(holds_failure(unwrapped(run.out), c, " Error : " + failure,
                                  " The TIC is kept for the next run"))
            << run.out;
        EXPECT_NE(run.out.find("\n The TIC is kept for the next run\n"), std::string::npos)
            << run.out;
        std::string logged;
        for (const std::string& line : log)
            logged += line + "\n";
        EXPECT_TRUE(holds_failure(logged, c, " FENDO ERROR : " + failure, "; TIC kept\n"))
            << logged;
    } else {
        EXPECT_NE(run.out.find("\nOut of drive space on target drive.  Exit level 2\n"),
                  std::string::npos)
            << run.out;
    }
    std::string closing =
        " FENDO Fendo ended with exit code " + std::to_string(c.exit_code) + ": " + failure;
    EXPECT_TRUE(holds_failure(log.back() + "\n", c, closing, "\n")) << log.back();

    tmpfs.free();
    RunResult rerun = run_fendo({}, node.dir.path());
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    std::vector<std::string> broken = node.broken_rules(0);
    EXPECT_TRUE(broken.empty()) << "after the rerun:\n" << rules_text(broken);
}

INSTANTIATE_TEST_SUITE_P(Directories, DiskFull, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
