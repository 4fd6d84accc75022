#include "manager/killed_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "netmail/msg.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* STRACE = "/usr/bin/strace";

// The system calls that can change files, as the C library of Debian 12 on x86-64 makes them.
const char* const CHANGING[] = {"write", "openat", "rename", "renameat", "renameat2",
                                "link",  "linkat", "unlink", "unlinkat", "ftruncate"};

// The sanitizer options with leak detection off: LeakSanitizer cannot work in a traced process.
std::string untraced_leak_check()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

std::string joined_calls()
{
    std::string calls;
    for (const char* call : CHANGING)
        calls += std::string(calls.empty() ? "" : ",") + call;
    return calls;
}

}  // namespace

bool strace_installed()
{
    return access(STRACE, X_OK) == 0;
}

std::vector<ChangingCall> changing_calls(const std::string& dir, const std::string& from)
{
    std::string trace = dir + ".trace";
    RunResult run = run_program(STRACE,
                                {"-f", "-s", "256", "-o", trace, "-E", untraced_leak_check(), "-e",
                                 "trace=" + joined_calls(), FENDO_BINARY},
                                dir);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;

    static const std::regex line_form(R"(^\d+ +(\w+)\((.*)$)");
    static const std::regex returned(R"(= (\d+)$)");
    std::string log_fd = "none";
    std::map<std::string, int> seen;
    std::vector<ChangingCall> calls;
    bool started = false;
    for (const std::string& line : split_lines(read_file(trace), "\n")) {
        std::smatch m;
        if (!std::regex_match(line, m, line_form))
            continue;
        std::string call = m[1];
        std::string args = m[2];
        int nth = ++seen[call];
        std::smatch fd;
        if (call == "openat" && args.find("/fendo.log\"") != std::string::npos &&
            std::regex_search(args, fd, returned))
            log_fd = fd[1].str() + ",";
        started = started || line.find(from) != std::string::npos;
        bool screen = call == "write" && (args.starts_with("1,") || args.starts_with("2,") ||
                                          args.starts_with(log_fd));
        bool opens_only = call == "openat" && args.find("O_CREAT") == std::string::npos;
        if (started && !screen && !opens_only)
            calls.push_back({call, nth, line});
    }
    std::filesystem::remove(trace);
    return calls;
}

std::string run_killed_at(const std::string& dir, const ChangingCall& call)
{
    std::string trace = dir + ".trace";
    std::string inject = "inject=" + call.call + ":signal=SIGKILL:when=" + std::to_string(call.nth);
    run_program(STRACE,
                {"-f", "-s", "256", "-o", trace, "-E", untraced_leak_check(), "-e",
                 "trace=" + call.call, "-e", inject, FENDO_BINARY},
                dir);
    std::vector<std::string> traced = split_lines(read_file(trace), "\n");
    std::filesystem::remove(trace);
    auto end = std::find_if(traced.begin(), traced.end(), [](const std::string& line) {
        return line.ends_with("+++ killed by SIGKILL +++");
    });
    if (end == traced.begin() || end == traced.end())
        return "";
    return *(end - 1);
}

RunResult run_failing_at(const std::string& dir, const ChangingCall& call, const std::string& error)
{
    std::string trace = dir + ".trace";
    std::string inject =
        "inject=" + call.call + ":error=" + error + ":when=" + std::to_string(call.nth);
    RunResult run = run_program(STRACE,
                                {"-f", "-o", trace, "-E", untraced_leak_check(), "-e",
                                 "trace=" + call.call, "-e", inject, FENDO_BINARY},
                                dir);
    std::filesystem::remove(trace);
    return run;
}

NodeSnapshot::NodeSnapshot(const std::string& dir) : dir_(dir)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink())
            files_.emplace_back(e.path().string(), read_file(e.path().string()));
}

void NodeSnapshot::restore() const
{
    std::vector<std::string> extra;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
        if (e.is_directory() && !e.is_symlink())
            continue;
        std::string p = e.path().string();
        bool kept = std::any_of(files_.begin(), files_.end(),
                                [&](const auto& file) { return file.first == p; });
        if (!kept)
            extra.push_back(p);
    }
    for (const std::string& p : extra)
        std::filesystem::remove(p);
    for (const auto& [p, content] : files_)
        write_file(p, content);
}

std::vector<std::string> incomplete_messages(const std::string& dir)
{
    static const std::regex msg_name("[0-9]+\\.msg", std::regex::icase);
    std::vector<std::string> bad;
    for (const std::string& name : names_in(dir)) {
        std::string bytes = read_file(dir + "/" + name);
        if (!std::regex_match(name, msg_name) || bytes.size() <= sizeof(MsgHeader) ||
            bytes.find('\0', sizeof(MsgHeader)) == std::string::npos)
            bad.push_back(name + " (" + std::to_string(bytes.size()) + " bytes)");
    }
    return bad;
}
