// fendocfg: writes the Fendo databases from a TOML node description, and describes them.
//
//   fendocfg build NODE.toml [-C DIR] [--drive C=/srv/fido]... [--overwrite]
//   fendocfg dump [-C DIR] [--drive C=/srv/fido]...
//   fendocfg check [-C DIR]
#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "drive_map.h"
#include "node_check.h"
#include "version.h"

// Declares the command line, lets CLI11 fill the local variables from it, and hands them to one of
// three command functions, whose result becomes the exit code.
int main(int argc, char** argv)
{
    CLI::App app{
        "Writes Fendo's fendo.cfg, fendo.are and fendo.nod from a TOML description "
        "of the node, prints the description of existing files, and checks them."};
    app.set_version_flag("-V,--version", "fendocfg " FENDO_VERSION);
    // Exactly one subcommand must be given. That lets the commands share the variables below, and
    // lets the dispatch at the end treat dump as what remains.
    app.require_subcommand(1);
    std::string toml_path;
    std::string dir;
    std::vector<std::string> drive_mappings;
    bool overwrite = false;

    CLI::App* build = app.add_subcommand("build", "Write the three files from NODE.toml");
    build->add_option("NODE.toml", toml_path, "The node description")->required();
    build->add_flag("--overwrite", overwrite,
                    "Write NODE.toml as it is, dropping what fendo changed in fendo.are since the "
                    "last build");
    CLI::App* dump = app.add_subcommand("dump", "Print the TOML description of the three files");
    CLI::App* check = app.add_subcommand(
        "check", "Tell what keeps fendo from running on the three files, and what to change");
    for (CLI::App* command : {build, dump, check})
        command->add_option("-C,--directory", dir,
                            "Directory of the files (default: the current directory)");
    for (CLI::App* command : {build, dump}) {
        command
            ->add_option("--drive", drive_mappings,
                         "Map a DOS drive letter to a directory, e.g. C=/srv/fido (repeatable)")
            ->allow_extra_args(false)
            ->check([](const std::string& mapping) {
                // For CLI11 an empty string means a valid value and any other text is the error.
                // Each mapping is tried on a fresh DriveMap, so it is judged by itself.
                return DriveMap().add(mapping) ? std::string()
                                               : "\"" + mapping + "\" is not LETTER=DIRECTORY";
            });
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the error. It gives 0 for the first two;
        // CLI11's other codes are folded into EXIT_BAD_INPUT.
        int code = app.exit(e);
        return code == 0 ? 0 : EXIT_BAD_INPUT;
    }

    DriveMap drives;
    // The result of add can be ignored, as the option's check has already refused malformed
    // mappings during parsing.
    for (const std::string& mapping : drive_mappings)
        drives.add(mapping);
    try {
        if (build->parsed())
            return run_build(toml_path, dir, drives, overwrite);
        if (check->parsed())
            return run_check(dir);
        return run_dump(dir, drives, std::cout);
    } catch (const std::bad_alloc&) {
        // Memory can run out deep inside a command, for example in default_area, which throws
        // std::bad_alloc.
        std::cerr << "fendocfg: out of memory\n";
        return EXIT_WRITE_FAILED;
    }
}
