#include "hatch_node.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tic/hatch_progress.h"

namespace {

constexpr const char* STRACE = "/usr/bin/strace";

// The sanitizer options with leak detection off: LeakSanitizer cannot work in a traced
// process.
std::string untraced_leak_check()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

}  // namespace

std::string HatchNode::put_hatched(const std::string& name, const std::string& content)
{
    std::filesystem::create_directories(path("files"));
    put("files/" + name, content);
    return path("files/" + name);
}

RunResult HatchNode::hatch(const Lines& args)
{
    build_databases();
    before = std::time(nullptr);
    RunResult run = run_fendo(args, dir.path());
    after = std::time(nullptr);
    return run;
}

RunResult HatchNode::hatch_file(const std::string& area, const std::string& desc)
{
    return hatch(hatch_args(area, desc));
}

Lines HatchNode::hatch_args(const std::string& area, const std::string& desc)
{
    return {"/HATCH", "/a", area, "/f", put_hatched(), "/d", desc};
}

Lines HatchNode::traced_hatch(const Lines& args, const std::string& calls, const Lines& options)
{
    if (access(STRACE, X_OK) != 0) {
        ADD_FAILURE() << "strace is not installed (scripts/setup.sh installs it)";
        return {};
    }
    build_databases();
    std::string trace = path("trace.txt");
    Lines strace = {
        "-f", "-s", "512", "-o", trace, "-E", untraced_leak_check(), "-e", "trace=" + calls};
    strace.insert(strace.end(), options.begin(), options.end());
    strace.push_back(FENDO_BINARY);
    strace.insert(strace.end(), args.begin(), args.end());
    run_program(STRACE, strace, dir.path());
    Lines lines = split_lines(read_file(trace), "\n");
    std::filesystem::remove(trace);
    return lines;
}

bool HatchNode::hatch_killed_at(const Lines& args, const std::string& call, int nth)
{
    Lines trace = traced_hatch(
        args, call, {"-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(nth)});
    return std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
        return line.ends_with("+++ killed by SIGKILL +++");
    });
}

void HatchNode::clear_hatch_output() const
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("outbound.") || name == HATCH_PROGRESS_FILE || name == "fendo.log" ||
            name == "fendo.lck")
            fs::remove_all(entry.path());
    }
    for (const char* d : {"outbound", "ticout", "netmail", "dupes"}) {
        fs::remove_all(path(d));
        fs::create_directory(path(d));
    }
}

Lines HatchNode::dupe_lines(const std::string& area) const
{
    return split_lines(read_file(path("dupes/" + area + ".DUP")), "\r\n");
}
