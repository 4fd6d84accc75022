// The text files that fendo reads: FenMan's reply files and the templates of the reports.
#pragma once

#include <string>
#include <vector>

// Adds a warning for each reply file of `cf`, and the template of each enabled report, that is
// not set or cannot be read (found in any letter case, as fendo finds it).
void check_text_files(std::vector<std::string>& warnings);
