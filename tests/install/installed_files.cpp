/*
 * Keeps the expected contents of an install as fixed lists written by hand, while the manual pages
 * come from FENDO_MAN_PAGES; nothing here looks at the disk.
 */
#include "installed_files.h"

#include <sstream>

std::vector<std::string> built_man_pages()
{
    std::vector<std::string> pages;
    // Colons separate the paths, so "a/x.1:b/y.1" gives two entries, and a path that itself held a
    // colon would be split.
    std::istringstream list(FENDO_MAN_PAGES);
    for (std::string page; std::getline(list, page, ':');)
        pages.push_back(page);
    return pages;
}

const std::vector<std::string>& installed_files()
{
    // Entries carry no leading slash, because the package test puts "./usr/" in front: "bin/fendo"
    // is looked up as "./usr/bin/fendo".
    static const std::vector<std::string> files = {
        "bin/fendo",
        "bin/fendocfg",
        "share/man/man1/fendo.1.gz",
        "share/man/man1/fendocfg.1.gz",
        "share/doc/fendo/README.md",
        "share/doc/fendo/changelog.gz",
        "share/doc/fendo/copyright",
        "share/doc/fendo/examples/node.toml",
        "share/doc/fendo/examples/NEWFILES.TPL",
        "share/doc/fendo/examples/FENHELP.TXT",
        "share/doc/fendo/examples/inbound/demo0001.tic",
        "share/doc/fendo/examples/run/crontab",
        "share/doc/fendo/examples/run/fendo.service",
        "share/doc/fendo/examples/run/fendo.timer",
        "share/doc/fendo/examples/run/fendo-maint.service",
        "share/doc/fendo/examples/run/fendo-maint.timer",
        "share/doc/fendo/examples/run/binkd.conf",
        "share/doc/fendo/examples/run/logrotate",
    };
    return files;
}

const std::vector<std::string>& installed_programs()
{
    // The package test expects mode -rwxr-xr-x for these.
    static const std::vector<std::string> programs = {"bin/fendo", "bin/fendocfg"};
    return programs;
}
