// The screen frame of the run modes and the help screens.
#pragma once

#include "version.h"

// The banner line of the heading window.
constexpr const char* BANNER = "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992-95";

// Opens the heading window and prints the banner, `title` and the rule of 80 C4h characters.
void open_heading(const char* banner, const char* title);
// Opens the body window of the run modes (bright white on black).
void open_body();
// Shows the general help and ends the process with code 0. Its last line names the hatch help
// in the spelling that asked for this one: "fendo --hatch --help" after --help or -h (
// `linux_spelling`), "FENDO /HATCH /?" after /?.
[[noreturn]] void help_screen(bool linux_spelling = false);
// Shows the hatch help and ends the process with code 0.
[[noreturn]] void help_hatch();
