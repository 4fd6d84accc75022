// build and dump.
#include "commands.h"

#include <cstdio>
#include <sstream>

#include "build_lock.h"
#include "database_reader.h"
#include "database_writer.h"
#include "dosfs/dos_path.h"
#include "drive_paths.h"
#include "driver/run_lock.h"
#include "fendo_changes.h"
#include "input_error.h"
#include "toml_reader.h"
#include "toml_writer.h"

int run_build(const std::string& toml_path, const std::string& dir, const DriveMap& drives,
              bool overwrite)
{
    NodeDescription desc;
    try {
        desc = read_description(toml_path, drives);
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_BAD_INPUT;
    }
    FileLock run_lock;
    // Taken only after the description was read, so a faulty one is reported without waiting for
    // the lock.
    if (!take_run_lock(dir, run_lock, RUN_LOCK_WAIT_SECONDS))
        return EXIT_LOCKED;
    remove_build_leftovers(dir);
    // Copied before carry_fendo_changes alters `desc`. The build records must hold the description
    // as read; with the carried changes in them, the next build could not tell those changes as
    // fendo's.
    const NodeDescription described = desc;
    if (!overwrite)
        if (int refused = carry_fendo_changes(dir, desc, std::string(path_name(toml_path))))
            return refused;
    return write_databases(dir, desc, described) ? 0 : EXIT_WRITE_FAILED;
}

int run_dump(const std::string& dir, const DriveMap& drives, std::ostream& out)
{
    // The text is collected here first, so an InputError from any of the three steps leaves `out`
    // untouched.
    std::ostringstream text;
    try {
        NodeDescription desc = read_databases(dir);
        rewrite_drive_paths(desc, drives, dir);
        write_description(text, desc);
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_BAD_INPUT;
    }
    out << text.str() << std::flush;
    // The flush above comes before this test so that a failed write of buffered text shows in the
    // stream's state.
    if (!out) {
        std::fprintf(stderr, "fendocfg: cannot write the description\n");
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
