// The command line of fendo as a sysop types it: switches, help screens and exit codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

// Runs fendo with one argument list per case in a temporary directory of its own, and compares the
// exit code and the transcript with texts built here. The expected screens are strings assembled
// from BANNER and RULE by two small functions. They are initialised from top to bottom, so BANNER
// and RULE have to stay above the help texts that read them. The table at the end pairs argument
// lists with these screens or with an error line, and one parameterised test runs each pair. A
// directory without permissions needs its own test, since it has to be set up and restored.
const char* const RULE =
    "────────────────────────────────────────────────────────────────────────────────";

// The version macro is joined to its neighbours as a string literal, so the expected banner
// follows version.h without an edit here.
const std::string BANNER = "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992-95";

std::string banner_and_title(const std::string& title)
{
    // BANNER is a std::string, which makes each + a string concatenation even though RULE is a
    // plain pointer. The title "Help" gives the banner, Help, an empty line and the rule.
    return BANNER + "\n" + title + "\n\n" + RULE + "\n";
}

// The general help, whose last line names the hatch help as `hatch_help` spells it.
std::string general_help(const std::string& hatch_help)
{
    // Adjacent literals are joined before any + is applied, so the text is three pieces with
    // hatch_help between the escaped quotes. Moving a + into the middle of the lines would change
    // that grouping.
    return banner_and_title("Help") +
           "\n"
           "  Command line parameters :\n"
           "\n"
           "    --nomgr     /NOMGR    : Deactivate FenMan\n"
           "    --hatch     /HATCH    : Start up interactive session to hatch a file\n"
           "    --maint     /MAINT    : Pack the dupe files according to area information\n"
           "    --nodup     /NODUP    : Turn off any dupe checking for this session\n"
           "    --nocrc     /NOCRC    : Turn off any crc checking for this session\n"
           "    --wait=<n>  /WAIT <n> : Wait up to n hours for a TIC's file (default 48)\n"
           "    --retoss    /RETOSS   : Toss the .BAD TICs whose files are there again\n"
           "    -C <dir>              : Run in the node directory dir (--directory=<dir>)\n"
           "    -h, --help  /?        : Show this help\n"
           "    -V, --version         : Show the version\n"
           "\n"
           "  Use \"" +
           hatch_help +
           "\" to get help on hatching files\n"
           "\n";
}

// Expected when the help is asked for with /?, whatever style the words before it have.
const std::string GENERAL_HELP = general_help("FENDO /HATCH /?");
// Expected when --help or -h asks for the help. It differs from GENERAL_HELP only in the command
// quoted on the last line.
const std::string LINUX_HELP = general_help("fendo --hatch --help");

// The hatch screen names no help command, so one text serves /?, -h and --help alike.
const std::string HATCH_HELP =
    banner_and_title("Hatch Help") +
    "\n"
    "  Command line parameters valid for hatch :\n"
    "\n"
    "    /f <filename> : Specify filename to hatch\n"
    "    /a <area>     : Specify area name to hatch into\n"
    "    /d <str>      : Use str as the description of the file\n"
    "    /l <str>      : Add str as the next line of its long description\n"
    "    /r <filename> : The old file that this file replaces\n"
    "                    (Enter for none at the interactive prompt)\n"
    "\n"
    "  Note : <str> is a string in inverted commas.  E.g. \"A hatch\"\n"
    "         There is a space between a parameter and its argument.\n"
    "\n";

// One command line and its complete result. The label `what` is printed with a failed check and
// has no effect on the run.
struct CommandLineCase {
    const char* what;
    std::vector<std::string> args;
    // 0 after a help or version screen, 2 for a refused word or directory, 3 when hatch comes
    // after another switch.
    int exit_code;
    std::string out;
};

// Each table entry becomes a test of its own, so a failing command line does not keep the later
// ones from running.
class CommandLine : public testing::TestWithParam<CommandLineCase> {};

// The whole transcript is compared: a help screen must show every line in order and nothing
// else, and a refused command line must print only its error.
TEST_P(CommandLine, PrintsAndExits)
{
    const auto& c = GetParam();
    TempDir dir;
    // Lets the --directory=plain.txt case fail with "Not a directory"; without the file the error
    // would be the one for a missing name. There is no fendo.cfg here, so a command line that got
    // past the parse could not end with the expected code 0.
    write_file(dir / "plain.txt", "no directory");
    RunResult r = run_fendo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
}

// A directory that the user may not enter (root enters any, so the test is for other users).
TEST(CommandLineDirectory, UnreadableDirectoryIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may enter any directory";
    TempDir dir;
    std::filesystem::create_directory(dir / "locked");
    // Clears the owner's search permission too, which is what makes entering the directory fail
    // for the user who created it.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
    RunResult r = run_fendo({"-C", "locked", "--maint"}, dir.path());
    // Given back before the checks, because a recursive removal has to open the directory to list
    // it.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, " Error : Unable to enter directory locked (Permission denied)\n\n");
}

// This and NINETEEN stand on either side of the area tag limit: 19 characters pass and 20 are
// refused. The parentheses matter, as braces would make a string of two characters.
const std::string TWENTY(20, 'A');
const std::string NINETEEN(19, 'A');
const std::string LONGEST_NAME(255, 'n');
// One more than the 255 bytes that a Linux file name may have. /r refuses it, while /f takes it
// even behind a 3000-character directory, 3257 characters in all.
const std::string LONGER_THAN_A_NAME(256, 'n');

// Words are taken from left to right and the first help, version or error ends the parse: {"/?",
// "/bogus"} prints help, {"/nomgr", "/bogus"} is refused. A value switch swallows the next word,
// so in {"/d", "/?", "/?"} the first /? is the description and the second asks for help. A missing
// value shows the switch, a bad one shows the value: "/WAIT" against "two". Old spellings ignore
// their first character, so "xnomgr" passes but "hatch" does not. Only -C may precede hatch. Hours
// have at most nine digits: 999999999 passes, 1000000000 does not.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLine,
    testing::Values(
        CommandLineCase{"general help", {"/?"}, 0, GENERAL_HELP},
        CommandLineCase{"hatch help", {"/HATCH", "/?"}, 0, HATCH_HELP},
        CommandLineCase{"? acts on the state so far", {"/?", "/HATCH"}, 0, GENERAL_HELP},
        CommandLineCase{"a value switch turns on hatch mode", {"/a", "AREA", "/?"}, 0, HATCH_HELP},
        CommandLineCase{"help ends the parse", {"/?", "/bogus"}, 0, GENERAL_HELP},
        CommandLineCase{"any first character, any case",
                        {"-NOMGR", "xnomgr", "/Maint", "-nocrc", "/NODUP", "xRetoss", "/?"},
                        0,
                        GENERAL_HELP},
        CommandLineCase{"hatch not first",
                        {"/maint", "/hatch"},
                        3,
                        " Error : Hatch must be first argument\n\n"},
        CommandLineCase{"unknown after a valid switch",
                        {"/nomgr", "/bogus"},
                        2,
                        "/bogus : Unknown command line parameter!\n\n"},
        CommandLineCase{"the whole argument is shown",
                        {"hatch"},
                        2,
                        "hatch : Unknown command line parameter!\n\n"},
        CommandLineCase{"empty argument", {""}, 2, " : Unknown command line parameter!\n\n"},
        CommandLineCase{"value switch without its value",
                        {"/f"},
                        2,
                        "/f : Unknown command line parameter!\n\n"},
        CommandLineCase{"area tag too long for its buffer",
                        {"/a", TWENTY},
                        2,
                        TWENTY + " : Unknown command line parameter!\n\n"},
        CommandLineCase{"area tag that just fits", {"/a", NINETEEN, "/?"}, 0, HATCH_HELP},
        CommandLineCase{"replaced name too long for its buffer",
                        {"/r", LONGER_THAN_A_NAME},
                        2,
                        LONGER_THAN_A_NAME + " : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "replaced name of the longest name", {"/r", LONGEST_NAME, "/?"}, 0, HATCH_HELP},
        CommandLineCase{"file of a long name in a long path",
                        {"/f", std::string(3000, 'd') + "/" + LONGER_THAN_A_NAME, "/?"},
                        0,
                        HATCH_HELP},
        CommandLineCase{"long description lines, any first character",
                        {"/l", "one", "-L", "two", "/?"},
                        0,
                        HATCH_HELP},
        CommandLineCase{"long description line without its value",
                        {"/l", "one", "-l"},
                        2,
                        "-l : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "value switches take the next word whatever it is", {"/d", "/?", "/?"}, 0, HATCH_HELP},
        CommandLineCase{"--help", {"--help"}, 0, LINUX_HELP},
        CommandLineCase{"-h", {"-h"}, 0, LINUX_HELP},
        CommandLineCase{"--help after HATCH", {"/HATCH", "--help"}, 0, HATCH_HELP},
        CommandLineCase{
            "the Linux spellings are exact", {"-H"}, 2, "-H : Unknown command line parameter!\n\n"},
        CommandLineCase{"--version", {"/nomgr", "--version", "/bogus"}, 0, BANNER + "\n"},
        CommandLineCase{"-V", {"-V"}, 0, BANNER + "\n"},
        CommandLineCase{"every Linux spelling",
                        {"--nomgr", "--maint", "--nocrc", "--nodup", "--retoss", "--wait=5",
                         "--wait", "7", "-C", ".", "--directory=.", "--directory", ".", "--help"},
                        0,
                        LINUX_HELP},
        CommandLineCase{"--hatch first", {"--hatch", "-h"}, 0, HATCH_HELP},
        CommandLineCase{"the directory before HATCH", {"-C", ".", "/HATCH", "/?"}, 0, HATCH_HELP},
        CommandLineCase{"--hatch not first",
                        {"--nodup", "--hatch"},
                        3,
                        " Error : Hatch must be first argument\n\n"},
        CommandLineCase{"a switch without a value takes none",
                        {"--nomgr=1"},
                        2,
                        "--nomgr=1 : Unknown command line parameter!\n\n"},
        CommandLineCase{"--retoss takes no value",
                        {"--retoss=1"},
                        2,
                        "--retoss=1 : Unknown command line parameter!\n\n"},
        CommandLineCase{"the Linux spellings are lower case",
                        {"--NOMGR"},
                        2,
                        "--NOMGR : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "-C without its directory", {"-C"}, 2, "-C : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "-C of a missing directory",
            {"-C", "missing", "/?"},
            2,
            " Error : Unable to enter directory missing (No such file or directory)\n\n"},
        CommandLineCase{"--directory= of a file",
                        {"--directory=plain.txt", "/?"},
                        2,
                        " Error : Unable to enter directory plain.txt (Not a directory)\n\n"},
        CommandLineCase{
            "--wait= of a word", {"--wait=two"}, 2, "two : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "--wait= of nothing", {"--wait="}, 2, " : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "WAIT takes hours and is no hatch switch", {"/WAIT", "0", "/?"}, 0, GENERAL_HELP},
        CommandLineCase{"WAIT of nine digits", {"-wait", "999999999", "/?"}, 0, GENERAL_HELP},
        CommandLineCase{
            "WAIT without hours", {"/WAIT"}, 2, "/WAIT : Unknown command line parameter!\n\n"},
        CommandLineCase{"WAIT of ten digits",
                        {"/WAIT", "1000000000"},
                        2,
                        "1000000000 : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "WAIT of a word", {"/WAIT", "two"}, 2, "two : Unknown command line parameter!\n\n"},
        CommandLineCase{"WAIT of a negative number",
                        {"/WAIT", "-1"},
                        2,
                        "-1 : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "WAIT of a fraction", {"/WAIT", "1.5"}, 2, "1.5 : Unknown command line parameter!\n\n"},
        CommandLineCase{"WAIT of a number and more",
                        {"/WAIT", "12h"},
                        2,
                        "12h : Unknown command line parameter!\n\n"},
        CommandLineCase{
            "WAIT of an empty word", {"/WAIT", ""}, 2, " : Unknown command line parameter!\n\n"}));

}  // namespace
