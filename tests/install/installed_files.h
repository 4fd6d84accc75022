// What an install of Fendo holds, for the staged install and the package tests.
#pragma once

#include <string>
#include <vector>

// The built roff manual pages of this build (full paths).
std::vector<std::string> built_man_pages();

// The files every install holds, relative to its prefix (bin/fendo, share/man/man1/...).
const std::vector<std::string>& installed_files();

// The programs among them.
const std::vector<std::string>& installed_programs();
