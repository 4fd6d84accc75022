/*
 * Stops a run early when the loaded configuration cannot work. The configured directories are
 * tested first, then the AKA list, then, with flow-file outbound, the domain outbounds; the first
 * failure ends the process, so later checks may rely on earlier ones. The NOCRC and NODUP switches
 * are also applied to the shared `cf` here.
 */
#include "driver/check_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "driver/run_mode.h"
#include "outbound/outbound_dir.h"
#include "system/run_result.h"

namespace {

// "X:\" names a drive root, which always exists.
bool is_drive_root(const char* path)
{
    // The tests run left to right and stop at the terminator, so a shorter path is not read past
    // its end.
    return path[0] && path[1] == ':' && path[2] == '\\' && path[3] == '\0';
}

bool names_directory(const char* path)
{
    size_t len = strlen(path);
    // A trailing separator is refused before the search, so "C:\TIC\" fails where "C:\TIC" can
    // pass; "C:\" passes only through is_drive_root.
    if (len == 0 || path[len - 1] == '\\' || path[len - 1] == '/')
        return false;
    FindRecord rec;
    return tmlFindFirst(path, &rec, TML_FIND_DIRS) == 0 && (rec.attrib & TML_FIND_DIRS);
}

// Ends the run with code 1: `text` as it is on the screen, `reason` on standard error.
[[noreturn]] void fail(const char* text, const std::string& reason)
{
    printf("%s", text);
    fflush(stdout);
    end_run(EXIT_FAILED, reason);
}

void check_domains()
{
    if (!cf.domains)
        fail("\nError - Domains MUST be defined under Binkley\n\n",
             "Domains MUST be defined under Binkley");
    check_dir(cf.domains->outbound);
    // The first domain's outbound is tested as configured; each later one is tested at the path
    // built for its own zone.
    for (const DomainRecord* d = cf.domains->next; d; d = d->next) {
        char path[OUTBOUND_PATH_MAX];
        zone_outbound(path, *d, d->zone);
        check_dir(path);
    }
}

}  // namespace

void check_dir(const char* path)
{
    if (is_drive_root(path) || names_directory(path))
        return;
    std::string reason = "Error opening directory : " + shown_path(path);
    printf("\n%s\n\n", reason.c_str());
    fflush(stdout);
    end_run(EXIT_FAILED, reason);
}

void check_config()
{
    const char* dirs[] = {cf.tic_out_dir, cf.inbound_dir, cf.new_area_dir,
                          cf.netmail_dir, cf.dupe_dir,    cf.holding_dir};
    for (const char* dir : dirs)
        check_dir(dir);

    Address main_aka;
    if (!cf.akas || !first_addr_in_list(cf.akas, &main_aka))
        fail("\nError - No system addresses defined\n\n", "No system addresses defined");

    // The switches can only turn a check off; without them the configured value stands.
    if (no_crc)
        cf.crc_check = 0;
    if (no_dupe)
        cf.dupe_check = 0;

    if (cf.outbound_type == OUTBOUND_FLOW_FILES)
        check_domains();
}
