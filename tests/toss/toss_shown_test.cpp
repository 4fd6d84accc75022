// What a toss shows and logs of the names, descriptions and paths it gets from outside: control
// characters escaped, paths with '/'; the file list keeps the description as sent.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "support/toss_node.h"
#include "version.h"

namespace {

using Lines = std::vector<std::string>;

// The lines of the log with their time stamps taken out: "<marker> <text>", an empty line as is.
Lines log_texts(const TossNodeDir& node)
{
    static const std::regex stamp("^(.) \\d\\d [A-Z][a-z][a-z] \\d\\d:\\d\\d:\\d\\d FENDO (.*)$");
    Lines texts;
    for (const std::string& line : node.log_lines()) {
        std::smatch m;
        texts.push_back(
            run_time_masked(std::regex_match(line, m, stamp) ? m.str(1) + " " + m.str(2) : line));
    }
    return texts;
}

// The whole log of a run that tosses one TIC into the standard area and finds no manager
// request (every level switched on).
Lines toss_log(const std::string& tic_name, const std::string& file, const std::string& desc)
{
    return {"",
            "+ Fendo " FENDO_VERSION " started",
            "+ " + tic_name,
            "# File : " + file,
            "@ Desc : " + desc,
            "# Area : TESTFILE",
            "% From : 2:280/2",
            "% Orig : 2:280/2",
            "* CRC  : " + crc_hex(FILE_CONTENT),
            "+ Tossed 1 file (24 bytes) in 1 area, sent to 0 systems; 0 bad, 0 waiting; T s",
            "+ Scanning Netmail messages",
            "+ 0 messages processed",
            "+ Fendo ended"};
}

// `text` as the transcript of the screen shows it: code page 437 in UTF-8.
std::string on_screen(const std::string& text)
{
    std::string out;
    for (char c : text)
        cp437_append_utf8(out, static_cast<uint8_t>(c));
    return out;
}

// The FILES.BBS entry of the standard template.
std::string list_entry(const std::string& name, const std::string& desc)
{
    std::string padded = name;
    padded.resize(std::max<std::size_t>(name.size(), 12), ' ');
    return padded + " [00] " + desc + "\r\n";
}

struct EscapeCase {
    const char* name;
    std::string tic_name;  // the inbound name of the TIC
    std::string file;      // its File
    std::string desc;      // its Desc
    std::string tic_shown;
    std::string file_shown;
    std::string desc_shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

const EscapeCase ESCAPE_CASES[] = {
    {"ForgedLineInTicName", "evil\n+ 22 Dec 06:00:00 FENDO FORGED LINE.tic", "TEST.ZIP",
     "A test file", "evil\\n+ 22 Dec 06:00:00 FENDO FORGED LINE.tic", "TEST.ZIP", "A test file"},
    {"EscapeSequencesInDescription", "TEST.TIC", "TEST.ZIP", "Red \x1b[31mALERT\x1b[0m\x07 tool",
     "TEST.TIC", "TEST.ZIP", "Red \\x1b[31mALERT\\x1b[0m\\x07 tool"},
    // A lone carriage return and a tab; the code page 437 bytes and the backslash stay.
    {"ReturnTabAndCodePageInDescription", "TEST.TIC", "TEST.ZIP", "Caf\x82\t\xb3 C:\\UTIL\rOVER",
     "TEST.TIC", "TEST.ZIP", "Caf\x82\\t\xb3 C:\\UTIL\\rOVER"},
    {"EscapeSequenceInFileName", "TEST.TIC", "EV\x1b[2J.ZIP", "A test file", "TEST.TIC",
     "EV\\x1b[2J.ZIP", "A test file"},
};

class ShownEscapes : public TossNode, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(ShownEscapes, LogAndScreenShowControlCharactersEscapedAndTheListKeepsThem)
{
    const EscapeCase& c = GetParam();
    add_area(AREA);
    TicText tic;
    tic.file = c.file;
    tic.desc = c.desc;
    put("inbound/" + c.file, FILE_CONTENT);
    put_tic(tic, c.tic_name);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(log_texts(*this), toss_log(c.tic_shown, c.file_shown, c.desc_shown));
    EXPECT_EQ(read_file(path("areas/TESTFILE/FILES.BBS")), list_entry(c.file, c.desc));
    EXPECT_EQ(read_file(path("areas/TESTFILE/" + c.file)), FILE_CONTENT);
    const Lines shown_lines = {
        "\nProcessing " + c.tic_shown + "\n",
        "\n    File : " + c.file_shown + "\n",
        "\n    Desc : " + on_screen(c.desc_shown) + "\n",
        "\n    Moving to : " + path("areas/TESTFILE/") + c.file_shown + "\n",
    };
    for (const std::string& shown : shown_lines)
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Toss, ShownEscapes, ::testing::ValuesIn(ESCAPE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Paths of a toss whose directories are configured the DOS way, with backslashes.
enum class Setup {
    plain,             // the file is moved into the area and listed
    passthru,          // the area is passthru: the file goes to the holding directory
    held_already,      // passthru, and the holding directory holds the file
    in_area_already,   // the area holds the file (and may not replace it)
    list_a_directory,  // FILES.BBS is a directory
};

struct PathCase {
    const char* name;
    Setup setup;
    Lines shown;   // rows of the screen, "@" standing for the node directory
    Lines logged;  // texts of log lines, "@" as above
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

const PathCase PATH_CASES[] = {
    {"Moved", Setup::plain, {"    Moving to : @/areas/TESTFILE/TEST.ZIP\n"}, {}},
    {"Held", Setup::passthru, {"    Moving to : @/holding/TEST.ZIP\n"}, {}},
    {"HeldAlready",
     Setup::held_already,
     {"    Error - File @/holding/TEST.ZIP already exists\n"},
     {"* Error - File @/holding/TEST.ZIP already exists"}},
    {"InAreaAlready",
     Setup::in_area_already,
     {},
     {"* Error - File @/areas/TESTFILE/TEST.ZIP already exists"}},
    {"ListUnwritable",
     Setup::list_a_directory,
     {" Error : Unable to write @/areas/TESTFILE/FILES.BBS"},  // the row wraps after it
     {"* ERROR : Unable to write @/areas/TESTFILE/FILES.BBS (Is a directory); TIC kept",
      "+ Fendo ended with exit code 4: Unable to write @/areas/TESTFILE/FILES.BBS (Is a "
      "directory)"}},
};

class ShownPaths : public TossNode, public ::testing::WithParamInterface<PathCase> {
protected:
    // `text` with "@" replaced by the node directory.
    std::string at_node(std::string text) const
    {
        std::size_t at = text.find('@');
        return at == std::string::npos ? text : text.replace(at, 1, dir.path());
    }
};

TEST_P(ShownPaths, UseSlashesWhereTheConfigurationHasBackslashes)
{
    const PathCase& c = GetParam();
    config("holding_dir", toml_str(dir.path() + "\\holding"));
    config("inbound_dir", toml_str(dir.path() + "\\inbound"));
    const bool passthru = c.setup == Setup::passthru || c.setup == Setup::held_already;
    add_area(AREA, {{"directory", toml_str(dir.path() + "\\areas\\TESTFILE")},
                    {"passthru", passthru ? "true" : "false"}});
    if (c.setup == Setup::held_already)
        put("holding/TEST.ZIP", "held");
    if (c.setup == Setup::in_area_already)
        put("areas/TESTFILE/TEST.ZIP", "old");
    if (c.setup == Setup::list_a_directory)
        std::filesystem::create_directory(path("areas/TESTFILE/FILES.BBS"));
    put_file_and_tic();

    RunResult run = toss();

    for (const std::string& line : c.shown)
        EXPECT_NE(run.out.find("\n" + at_node(line)), std::string::npos) << line << "\n" << run.out;
    Lines log = log_texts(*this);
    for (const std::string& text : c.logged)
        EXPECT_NE(std::find(log.begin(), log.end(), at_node(text)), log.end()) << text;
    // No path on the screen or in the log keeps a backslash.
    EXPECT_EQ(run.out.find('\\'), std::string::npos) << run.out;
    for (const std::string& line : log)
        EXPECT_EQ(line.find('\\'), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Toss, ShownPaths, ::testing::ValuesIn(PATH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
