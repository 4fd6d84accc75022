/*
 * Runs the real fendo for the hatch tests in the node's own directory: plainly, traced under
 * strace, or killed at a chosen system call. Each way calls build_databases() first, so a test
 * adds its areas and downlinks before it hatches. The output of earlier runs stays until
 * clear_hatch_output() removes it.
 */
#include "hatch_node.h"

#include <filesystem>

#include "hatch/hatch_progress.h"
#include "support/traced_run.h"

namespace {

// True when strace is installed; a test failure when not.
bool strace_there()
{
    if (!strace_installed())
        ADD_FAILURE() << "strace is not installed (scripts/setup.sh installs it)";
    return strace_installed();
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
    // put_hatched() writes the standard content again, so a version of the file that a test put
    // there before is replaced.
    return {"/HATCH", "/a", area, "/f", put_hatched(), "/d", desc};
}

Lines HatchNode::traced_hatch(const Lines& args, const Lines& calls)
{
    // ADD_FAILURE does not end the test: the caller goes on with an empty trace.
    if (!strace_there())
        return {};
    build_databases();
    return traced({.dir = dir.path(), .args = args}, calls).lines;
}

bool HatchNode::hatch_killed_at(const Lines& args, const std::string& call, int nth)
{
    if (!strace_there())
        return false;
    build_databases();
    return run_killed_at({.dir = dir.path(), .args = args}, {.call = call, .nth = nth}) != "";
}

void HatchNode::clear_hatch_output() const
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // Directories such as outbound.003 are not made again below, unlike outbound itself; a
        // test that needs one creates it after this call.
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
