/*
 * Puts a file to hatch into the node and runs fendo on it; hatch_file() writes that file first,
 * then goes through hatch(), which builds the databases before each run.
 */
#include "hatch_node.h"

#include <filesystem>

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
    return hatch({"/HATCH", "/a", area, "/f", put_hatched(), "/d", desc});
}
