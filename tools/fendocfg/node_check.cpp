// The check command.
#include "node_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "check_binkd.h"
#include "check_directories.h"
#include "check_load.h"
#include "check_name_lengths.h"
#include "check_passwords.h"
#include "check_points.h"
#include "check_texts.h"
#include "dosfs/dos_path.h"
#include "system/shown_text.h"

namespace {

int cannot_read(const std::string& why)
{
    std::fprintf(stderr, "fendocfg check: %s\n", why.c_str());
    return CHECK_UNREADABLE;
}

}  // namespace

// Enters the directory, loads the node, lets the checks collect their warnings and only then
// prints them; the exit code follows from whether the list is empty.
int run_check(const std::string& dir)
{
    // fendo runs in the node directory, and its paths are relative to it.
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        return cannot_read("cannot enter " + shown_path(dir) + " (" + std::strerror(errno) + ")");
    std::vector<std::string> warnings;
    LoadedNode node;
    // load_node takes no directory, so it relies on the chdir above. An empty string from it means
    // success, and no check runs otherwise.
    if (std::string fault = load_node(node); !fault.empty())
        return cannot_read(fault);

    // The checks share one list, so the order of these calls is the order of the printed warnings.
    check_config_directories(warnings);
    check_domain_outbounds(warnings);
    check_binkd_domains(warnings);
    check_area_directories(node.areas, warnings);
    check_name_lengths(node.areas, warnings);
    check_point_directories(node.areas, warnings);
    check_passwords(node.nodes, warnings);
    check_text_files(warnings);

    if (warnings.empty())
        std::printf("fendocfg check: no problems found\n");
    for (const std::string& warning : warnings)
        std::printf("warning: %s\n", shown_text(warning).c_str());
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return cannot_read(std::string("cannot write the findings (") + std::strerror(errno) + ")");
    return warnings.empty() ? CHECK_CLEAN : CHECK_WARNED;
}
