// A write that the toss of a TIC needed and that failed.
#pragma once

#include <string>

// Shows " Error : <text> (<reason of errno `error`>)" and " The TIC is kept for the next
// run", logs the same as an error, and records exit code 4 for the run with that text.
void toss_write_failed(const std::string& text, int error);
