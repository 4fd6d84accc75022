// Running the real binkd mailer on loopback for the tests: configuration files, a free port,
// a server kept in the background, and bounded waits.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/toss_node.h"

// The binkd program (on PATH or in /usr/sbin), or "" when it is not installed.
std::string find_binkd();

// A TCP port on 127.0.0.1 that was free a moment ago, or 0 when none could be had.
int free_loopback_port();

// True when something accepts connections on 127.0.0.1:`port`.
bool port_open(int port);

// Polls `done` every 50 ms until it is true or `seconds` have passed; returns its last value.
bool wait_until(const std::function<bool()>& done, int seconds);

// One binkd node: its own addresses and directories, and the one link it talks to.
struct BinkdSetup {
    std::string address;   // ours, with domain ("2:250/1@fidonet")
    std::string outbound;  // the domain's main outbound (zone 2)
    std::string inbound;   // secure and non-secure inbound
    std::string work_dir;  // log and pid file
    int listen_port = 0;   // 0: no server port of ours is used
    std::string link;      // the link's address with domain
    std::string link_password;
    std::string link_host;  // "127.0.0.1:<port>", or "-" for a link that calls us
};

// The text of a binkd configuration file for `setup`.
std::string binkd_config(const BinkdSetup& setup);

// A program started in its own process group with its output in a file; the whole group is
// stopped (SIGTERM, then SIGKILL after two seconds) by stop() or at destruction.
class BackgroundProcess {
public:
    BackgroundProcess() = default;
    ~BackgroundProcess() { stop(); }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Starts `program` with `args` in `cwd`, standard input empty, standard output and error
    // into `output_file`. Returns true when it was started.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& output_file);
    // True while the program has not ended.
    bool running();
    // Stops the program's process group and reaps it; nothing happens when it is not running.
    void stop();

private:
    pid_t pid_ = -1;
};

// The path of a TIC (extension in either case) in the directory `dir`; "" when it holds none.
std::string tic_in(const std::string& dir);

// Two fendo nodes linked by binkd: A (2:250/1) calls B (2:250/2), which listens on loopback;
// the link's password is the same on both sides, in binkd and in fendo's node records. Tests
// are skipped when binkd is not installed.
class BinkdLinkedNodes : public ::testing::Test {
protected:
    static constexpr const char* NODE_A = "2:250/1";
    static constexpr const char* NODE_B = "2:250/2";
    static constexpr const char* LINK_PW = "BINKPW";

    void SetUp() override;

    // One session: binkd B is started as a server, binkd A polls it once and sends A's
    // outbound; then the test waits until `arrived` holds at B and stops binkd B. Fails, with
    // both binkd logs, when a binkd did not start or end, or nothing arrived in time.
    ::testing::AssertionResult deliver_a_to_b(const std::function<bool()>& arrived);
    // Everything binkd wrote about the sessions, for failure messages.
    std::string binkd_logs() const;

    std::string binkd;
    TossNodeDir a;
    TossNodeDir b;
    // Lines added to binkd B's configuration (an exec line, say).
    std::string b_config_extra;

private:
    // Starts binkd B as a server on a free loopback port; returns the port, or 0.
    int start_server();

    BackgroundProcess server_;
    BackgroundProcess client_;
};
