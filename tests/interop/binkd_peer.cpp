#include "binkd_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int WAIT_SECONDS = 20;
// A port found free can be taken again before binkd binds it, so start_server() makes several
// attempts, each with a newly picked port.
constexpr int PORT_TRIES = 3;

// The suffix must match the domain that binkd_config() declares: "2:250/1" becomes
// "2:250/1@fidonet".
std::string with_domain(const char* address)
{
    return std::string(address) + "@fidonet";
}

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

std::string find_binkd()
{
    const char* env = std::getenv("PATH");
    std::stringstream dirs(std::string(env ? env : "") + ":/usr/sbin:/usr/local/sbin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/binkd";
        // An empty PATH entry would give "/binkd", a file in the root directory.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

int free_loopback_port()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // Port 0 lets the kernel choose, and getsockname() reads the choice back. Closing the socket
    // frees the port for binkd.
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool port_open(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr = loopback(port);
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return open;
}

bool wait_until(const std::function<bool()>& done, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        // Asked once more, so a condition that came true during the last sleep still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string binkd_config(const BinkdSetup& s)
{
    std::ostringstream c;
    // Both inbounds are the same directory, so a test finds the files there whether or not the
    // session was secure.
    c << "domain fidonet " << s.outbound << " 2\n"
      << "address " << s.address << "\n"
      << "sysname \"Fendo test " << s.address << "\"\n"
      << "sysop \"Test\"\n"
      << "location \"Loopback\"\n"
      << "nodeinfo 115200,TCP,BINKP\n"
      << "inbound " << s.inbound << "\n"
      << "inbound-nonsecure " << s.inbound << "\n"
      << "log " << s.work_dir << "/binkd.log\n"
      << "loglevel 6\n"
      << "conlog 4\n"
      << "pid-file " << s.work_dir << "/binkd.pid\n"
      << "timeout 20s\n"
      << "connect-timeout 10s\n"
      << "bindaddr 127.0.0.1\n";
    if (s.listen_port)
        c << "listen 127.0.0.1:" << s.listen_port << "\n";
    c << "node " << s.link << " " << s.link_host << " " << s.link_password << "\n";
    return c.str();
}

bool BackgroundProcess::start(const std::string& program, const std::vector<std::string>& args,
                              const std::string& cwd, const std::string& output_file)
{
    // A child from an earlier start is ended first; overwriting pid_ would leave it running and
    // unreaped.
    stop();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The parent has already returned true by then: a failed setup or exec shows up as a
        // program that ended at once, through running(). _exit() keeps the child from running the
        // test program's exit handlers.
        if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so that stop() finds the group whoever runs first
    pid_ = pid;
    return true;
}

namespace {

// True when the process `pid` has ended; it is left unreaped, so its process group id stays
// reserved until the group has been killed.
bool ended_unreaped(pid_t pid)
{
    // Zeroed because waitid() with WNOHANG also returns 0 when the child is still running; si_pid
    // then stays 0 and differs from pid.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

}  // namespace

// Not a pure query: on finding the program ended it reaps it and resets pid_, so later calls
// return false at once.
bool BackgroundProcess::running()
{
    if (pid_ < 0)
        return false;
    if (!ended_unreaped(pid_))
        return true;
    stop();  // whatever the program left behind in its group goes with it
    return false;
}

void BackgroundProcess::stop()
{
    if (pid_ < 0)
        return;
    kill(-pid_, SIGTERM);
    wait_until([&] { return ended_unreaped(pid_); }, 2);
    // Sent even when the program ended in time, since other members of its group may have ignored
    // SIGTERM. It has to precede waitpid(), after which the group id could belong to someone else.
    kill(-pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string tic_in(const std::string& dir)
{
    // The directory must exist, as the iterator throws otherwise.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".TIC" || entry.path().extension() == ".tic")
            return entry.path().string();
    return "";
}

void BinkdLinkedNodes::SetUp()
{
    binkd = find_binkd();
    if (binkd.empty())
        GTEST_SKIP() << "binkd is not installed";
}

std::string BinkdLinkedNodes::binkd_logs() const
{
    std::string logs;
    for (const TossNodeDir* node : {&a, &b})
        for (const char* name : {"binkd.log", "binkd.out"})
            logs += "--- " + node->path(name) + "\n" + read_file(node->path(name));
    return logs;
}

int BinkdLinkedNodes::start_server()
{
    for (int attempt = 0; attempt < PORT_TRIES; ++attempt) {
        int port = free_loopback_port();
        if (!port)
            continue;
        BinkdSetup setup{with_domain(NODE_B),
                         b.path("outbound"),
                         b.path("inbound"),
                         b.dir.path(),
                         port,
                         with_domain(NODE_A),
                         LINK_PW,
                         "-"};
        b.put("binkd.cfg", binkd_config(setup) + b_config_extra);
        if (!server_.start(binkd, {"-s", b.path("binkd.cfg")}, b.dir.path(), b.path("binkd.out")))
            continue;
        // An early exit of binkd ends the wait without using up the 20 seconds. running() is asked
        // again afterwards because an open port alone could belong to another process.
        if (wait_until([&] { return port_open(port) || !server_.running(); }, WAIT_SECONDS) &&
            server_.running())
            return port;
        server_.stop();
    }
    return 0;
}

::testing::AssertionResult BinkdLinkedNodes::deliver_a_to_b(const std::function<bool()>& arrived)
{
    int port = start_server();
    if (!port)
        return ::testing::AssertionFailure() << "binkd B did not start\n" << binkd_logs();
    BinkdSetup setup{with_domain(NODE_A),
                     a.path("outbound"),
                     a.path("binkd-in"),
                     a.dir.path(),
                     0,
                     with_domain(NODE_B),
                     LINK_PW,
                     "127.0.0.1:" + std::to_string(port)};
    fs::create_directories(a.path("binkd-in"));
    a.put("binkd.cfg", binkd_config(setup));
    if (!client_.start(binkd, {"-p", "-P", with_domain(NODE_B), a.path("binkd.cfg")}, a.dir.path(),
                       a.path("binkd.out"))) {
        server_.stop();
        return ::testing::AssertionFailure() << "binkd A did not start\n" << binkd_logs();
    }
    bool client_done = wait_until([&] { return !client_.running(); }, WAIT_SECONDS);
    client_.stop();
    // The client's end does not mean B is finished: an exec line may still be running fendo there.
    // B is stopped only after this wait, because stop() kills its whole group.
    bool came = wait_until(arrived, WAIT_SECONDS);
    server_.stop();
    // Both processes are stopped by now, and a client that hung is reported ahead of a missing
    // arrival.
    if (!client_done)
        return ::testing::AssertionFailure() << "binkd A did not end\n" << binkd_logs();
    if (!came)
        return ::testing::AssertionFailure() << "nothing arrived at B\n" << binkd_logs();
    return ::testing::AssertionSuccess();
}
