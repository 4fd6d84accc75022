// build and dump.
#include "commands.h"

#include <cstdio>
#include <sstream>

#include "database_reader.h"
#include "database_writer.h"
#include "drive_paths.h"
#include "input_error.h"
#include "toml_reader.h"
#include "toml_writer.h"

// Both commands turn an InputError into a line on stderr and EXIT_BAD_INPUT, and neither produces
// output before its whole input has been read and accepted.
int run_build(const std::string& toml_path, const std::string& dir, const DriveMap& drives)
{
    NodeDescription desc;
    try {
        desc = read_description(toml_path, drives);
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_BAD_INPUT;
    }
    return write_databases(dir, desc) ? 0 : EXIT_WRITE_FAILED;
}

int run_dump(const std::string& dir, const DriveMap& drives, std::ostream& out)
{
    // Collected in memory first, so an error thrown halfway leaves `out` untouched.
    std::ostringstream text;
    try {
        NodeDescription desc = read_databases(dir);
        rewrite_drive_paths(desc, drives, dir);
        write_description(text, desc);
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_BAD_INPUT;
    }
    // The flush makes a late failure, such as a full disk, show in the stream state tested next.
    out << text.str() << std::flush;
    if (!out) {
        std::fprintf(stderr, "fendocfg: cannot write the description\n");
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
