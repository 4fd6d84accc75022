/*
 * Lays out the 80-column text screen as two frameless windows, a heading in the top rows and a
 * body from row 5 down. A run mode opens them with open_heading and open_body. Both help screens
 * go through show_help instead, which opens its own body window, prints a table of lines and ends
 * the process.
 */
#include "driver/screens.h"

#include <string>

#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "system/run_result.h"

namespace {

// Attributes of the frame: yellow on blue heading, bright white or light grey body.
constexpr uint16_t HEADING_ATTR = 0x1E;
// The high four bits are the background and the low four the foreground: 0x0F is colour 15 on 0,
// as 0x1E above is 14 on 1.
constexpr uint16_t BODY_ATTR = 0x0F;
constexpr uint16_t HELP_FILL_ATTR = 0x07;

// The table must end with a null pointer, the loop's only stop. Each line is passed as an argument
// to "%s", so a percent sign in it prints as it stands.
void print_lines(const char* const* lines)
{
    for (; *lines; ++lines)
        winPrintf("%s", *lines);
}

[[noreturn]] void show_help(const char* title, const char* const* body)
{
    open_heading(BANNER, title);
    winOpen(5, 25, 0, 80, ' ', HELP_FILL_ATTR, WIN_NO_FRAME, BODY_ATTR, WIN_NO_SHADOW, 0, nullptr);
    winTxt(BODY_ATTR);
    print_lines(body);
    end_run(EXIT_OK, "");
}

}  // namespace

void open_heading(const char* banner, const char* title)
{
    winOpen(0, 5, 0, 80, ' ', HEADING_ATTR, WIN_NO_FRAME, HEADING_ATTR, WIN_NO_SHADOW, 0, nullptr);
    winPrintf("%s\n", banner);
    winPrintf("%s", title);
    // A title that ends in a line feed, such as "Help\n", gets an empty row before the rule
    // because of the line feed here. The temporary string lives until the call returns, so its
    // c_str stays valid.
    winPrintf("\n%s", std::string(80, '\xC4').c_str());
}

void open_body()
{
    winOpen(5, 25, 0, 80, ' ', BODY_ATTR, WIN_NO_FRAME, BODY_ATTR, WIN_NO_SHADOW, 0, nullptr);
}

void help_screen(bool linux_spelling)
{
    const char* const hatch_help =
        linux_spelling ? "  Use \"fendo --hatch --help\" to get help on hatching files\n\n"
                       : "  Use \"FENDO /HATCH /?\" to get help on hatching files\n\n";
    // Built on each call, unlike the static table in help_hatch, because one entry depends on
    // `linux_spelling`.
    const char* const body[] = {
        "\n",
        "  Command line parameters :\n\n",
        "    --nomgr     /NOMGR    : Deactivate FenMan\n",
        "    --hatch     /HATCH    : Start up interactive session to hatch a file\n",
        "    --maint     /MAINT    : Pack the dupe files according to area information\n",
        "    --nodup     /NODUP    : Turn off any dupe checking for this session\n",
        "    --nocrc     /NOCRC    : Turn off any crc checking for this session\n",
        "    --wait=<n>  /WAIT <n> : Wait up to n hours for a TIC's file (default 48)\n",
        "    --retoss    /RETOSS   : Toss the .BAD TICs whose files are there again\n",
        "    -C <dir>              : Run in the node directory dir (--directory=<dir>)\n",
        "    -h, --help  /?        : Show this help\n",
        "    -V, --version         : Show the version\n",
        "\n",
        hatch_help,
        nullptr,
    };
    show_help("Help\n", body);
}

void help_hatch()
{
    static const char* const body[] = {
        "\n",
        "  Command line parameters valid for hatch :\n\n",
        "    /f <filename> : Specify filename to hatch\n",
        "    /a <area>     : Specify area name to hatch into\n",
        "    /d <str>      : Use str as the description of the file\n",
        "    /l <str>      : Add str as the next line of its long description\n",
        "    /r <filename> : The old file that this file replaces\n",
        "                    (Enter for none at the interactive prompt)\n",
        "\n",
        "  Note : <str> is a string in inverted commas.  E.g. \"A hatch\"\n",
        "         There is a space between a parameter and its argument.\n",
        "\n",
        nullptr,
    };
    show_help("Hatch Help\n", body);
}
