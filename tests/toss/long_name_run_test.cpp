// Whole runs of TICs whose File names are longer than 12 characters: the file placed, listed,
// recorded as a dupe and forwarded under its whole name, found in the inbound in any letter
// case, replaced by name, taken up after a kill, and kept out of the RA file database.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/forward_node.h"
#include "support/traced_run.h"
#include "tic/toss_progress.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LONG_NAME = "averylongfilename-2026.zip";
constexpr const char* AREA_DIR = "areas/TESTFILE";
const char* const UPLINK_PATH = "Path 2:280/2 1703210000 Fri Dec 22 01:53:20 2023 GMT";
// The longest name a TIC may carry: 255 characters.
const std::string LONGEST_NAME = std::string(251, 'n') + ".zip";
const std::string SIZE_LINE = "Size " + std::to_string(std::string(FILE_CONTENT).size());

// The uplink's TIC for the standard file under `name`, with `name_lines` right after its File
// line and the uplink's route lines.
Lines tic_naming(const std::string& name, const Lines& name_lines = {})
{
    return naming_file(incoming_tic({UPLINK_PATH, "Seenby 2:280/2"}), name, name_lines);
}

// The list entry of the standard TIC's file `name` under the default template.
std::string entry(std::string name)
{
    name.resize(std::max<std::size_t>(name.size(), 12), ' ');
    return name + " [00] A test file";
}

class LongNameRun : public ForwardNode {
protected:
    // Writes the standard file as inbound/<on_disk> and `tic` as inbound/TEST.TIC.
    void put_tic_and_file(const Lines& tic, const std::string& on_disk) const
    {
        put("inbound/" + on_disk, FILE_CONTENT);
        put("inbound/TEST.TIC", tic_text(tic));
    }
    // The names in the area's directory (exactly as on disk).
    std::set<std::string> area_names() const { return ::names_in(path(AREA_DIR)); }
    // The lines of the area's list.
    Lines list() const
    {
        return split_lines(read_file(path(std::string(AREA_DIR) + "/FILES.BBS")), "\r\n");
    }
    // The file names that the area's dupe file records, in file order.
    Lines dupe_names() const
    {
        Lines names;
        for (const std::string& line : split_lines(read_file(path("dupes/TESTFILE.DUP")), "\r\n"))
            names.push_back(line.substr(0, line.find(' ')));
        return names;
    }
};

struct TossCase {
    const char* name;
    std::string file;     // the TIC's File value: the name the file is placed under
    Lines name_lines;     // after the File line
    std::string on_disk;  // the name of the file in the inbound
};

void PrintTo(const TossCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongNameToss : public LongNameRun, public ::testing::WithParamInterface<TossCase> {};

TEST_P(LongNameToss, IsPlacedListedAndRecordedWholeAndASecondCopyIsADupe)
{
    const TossCase& c = GetParam();
    add_area(AREA);
    put_tic_and_file(tic_naming(c.file, c.name_lines), c.on_disk);

    RunResult run = toss();

    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Lines{}) << run.out;
    EXPECT_EQ(area_names(), (std::set<std::string>{"FILES.BBS", c.file})) << run.out;
    EXPECT_EQ(read_file(path(std::string(AREA_DIR) + "/" + c.file)), FILE_CONTENT);
    EXPECT_EQ(list(), Lines{entry(c.file)});
    EXPECT_EQ(dupe_names(), Lines{c.file});

    // The same file again, under the same name and with the same CRC.
    put_tic_and_file(tic_naming(c.file, c.name_lines), c.on_disk);
    RunResult again = toss();

    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(::names_in(path("inbound")), (std::set<std::string>{"TEST.BAD", c.on_disk}))
        << again.out;
    EXPECT_TRUE(logged('*', "ERROR : File is a dupe")) << again.out;
    EXPECT_EQ(list(), Lines{entry(c.file)});
    EXPECT_EQ(dupe_names(), Lines{c.file});
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongNameToss,
    ::testing::Values(
        TossCase{"FileLineAlone", LONG_NAME, {}, LONG_NAME},
        TossCase{"WithAnLfileLine", LONG_NAME, {std::string("Lfile ") + LONG_NAME}, LONG_NAME},
        TossCase{"WithAFullnameLine", LONG_NAME, {std::string("Fullname ") + LONG_NAME}, LONG_NAME},
        // The TIC names the file in other letters than the inbound holds it.
        TossCase{"LongNameInOtherCase", "AVeryLongFileName-2026.ZIP", {}, LONG_NAME},
        TossCase{"ShortNameInOtherCase", "TEST.ZIP", {}, "test.zip"},
        // Its dupe record is longer than 79 characters.
        TossCase{"LongestName", LONGEST_NAME, {}, LONGEST_NAME}),
    [](const auto& info) { return std::string(info.param.name); });

// The forwarded TIC keeps every line that names or describes the file as it came, in its
// place.
class LongNameForward : public LongNameRun, public ::testing::WithParamInterface<std::string> {};

TEST_P(LongNameForward, TicKeepsTheNameLinesAsReceivedAndTheFlowFileNamesThePlacedFile)
{
    const std::string& name = GetParam();
    add_forward_area(AREA, {UPLINK, "2:280/3"});
    add_downlink("2:280/3");
    Lines received = tic_naming(name, {"Lfile " + name, "Fullname " + name, SIZE_LINE});
    // Two lines of the long description after Desc, one of them of 259 characters.
    auto desc = std::find(received.begin(), received.end(), "Desc A test file");
    received.insert(desc + 1, {"LDesc The first line", "LDesc " + std::string(253, 'd')});

    RunResult run = toss_tic(received, name);

    const std::string placed = path(std::string(AREA_DIR) + "/" + name);
    EXPECT_EQ(read_file(placed), FILE_CONTENT) << run.out;
    Lines flow = flow_lines("outbound/01180003.clo");
    ASSERT_EQ(flow.size(), 2u) << run.out;
    EXPECT_EQ(flow[0], placed);
    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u);
    const Lines& sent = tics[0];
    Lines expected = received;
    *std::find(expected.begin(), expected.end(), "From " + std::string(UPLINK)) =
        "From " + std::string(OUR_AKA);
    expected.back() = "Pw PW3";
    expected.insert(expected.end() - 1, "Seenby 2:280/3");
    // Our Path line follows the uplink's.
    const std::size_t our_path =
        std::find(expected.begin(), expected.end(), UPLINK_PATH) - expected.begin() + 1;
    ASSERT_GT(sent.size(), our_path);
    expect_path_line(sent[our_path], OUR_AKA);
    EXPECT_EQ(sent, with_our_path(expected, sent, our_path));
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameForward, ::testing::Values(LONG_NAME, LONGEST_NAME),
                         [](const auto& info) { return "Of" + std::to_string(info.param.size()); });

struct ReplaceCase {
    const char* name;
    std::string old_name;
    std::string new_name;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongNameReplace : public LongNameRun, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(LongNameReplace, DeletesTheOlderFileAndItsEntry)
{
    const ReplaceCase& c = GetParam();
    add_area(AREA, {{"replace_ok", "true"}});
    toss_tic(tic_naming(c.old_name), c.old_name);
    ASSERT_EQ(area_names(), (std::set<std::string>{"FILES.BBS", c.old_name}));

    RunResult run = toss_tic(tic_naming(c.new_name, {"Replaces " + c.old_name}), c.new_name);

    EXPECT_EQ(area_names(), (std::set<std::string>{"FILES.BBS", c.new_name})) << run.out;
    EXPECT_EQ(list(), Lines{entry(c.new_name)});
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameReplace,
                         ::testing::Values(ReplaceCase{"LongByLong", LONG_NAME,
                                                       "averylongfilename-2027.zip"},
                                           ReplaceCase{"ShortByLong", "OLD.ZIP", LONG_NAME},
                                           ReplaceCase{"LongByShort", LONG_NAME, "NEW.ZIP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A toss of a long-named file forwarded to 2:280/3, killed by strace at each call that
// changes a file, then run again to its end.
class KilledLongNameToss : public LongNameRun {
protected:
    void SetUp() override
    {
        if (!strace_installed())
            GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
        add_forward_area(AREA, {UPLINK, "2:280/3"});
        add_downlink("2:280/3");
        build_databases();
    }

    // Empties what a run writes and puts the file and its TIC into the inbound again.
    void reset() const
    {
        for (const char* d : {"inbound", "dupes", "ticout", "outbound", AREA_DIR})
            for (const auto& e : fs::directory_iterator(path(d)))
                fs::remove_all(e.path());
        fs::remove(path(PROGRESS_FILE));
        fs::remove(path("fendo.log"));
        put_tic_and_file(tic_naming(LONG_NAME, {std::string("Lfile ") + LONG_NAME}), LONG_NAME);
    }

    // What the node holds after a run, as text: the inbound, the area with its list and dupe
    // records, the flow file with the TICs it names (without our Path line, which holds the
    // time), the outgoing TICs and the progress record.
    std::string outcome() const
    {
        std::string text;
        for (const std::string& name : names_in("inbound"))
            text += "inbound: " + name + "\n";
        for (const std::string& name : area_names())
            text += "area: " + name +
                    (name == "FILES.BBS" ||
                             read_file(path(std::string(AREA_DIR) + "/" + name)) == FILE_CONTENT
                         ? ""
                         : " (other content)") +
                    "\n";
        for (const std::string& line : list())
            text += "listed: " + line + "\n";
        for (const std::string& name : dupe_names())
            text += "dupe: " + name + "\n";
        for (const std::string& line : flow_lines("outbound/01180003.clo")) {
            if (!line.starts_with("^")) {
                text += "flow file: " + line + "\n";
                continue;
            }
            text += "flow TIC:";
            for (const std::string& tic_line : split_lines(read_file(line.substr(1)), "\r\n"))
                if (!tic_line.starts_with("Path " + std::string(OUR_AKA) + " "))
                    text += " " + tic_line + ";";
            text += "\n";
        }
        text += "outgoing TICs: " + std::to_string(tic_out_names().size()) + "\n";
        text += "progress: " + read_file(path(PROGRESS_FILE)) + "\n";
        return text;
    }
};

TEST_F(KilledLongNameToss, AtEachChangeIsFinishedAsAnUncutRun)
{
    reset();
    std::vector<TracedCall> changes =
        changing_calls(TracedRun{dir.path()}, ChangeFilter{.from = PROGRESS_FILE});
    const std::string uncut = outcome();
    const std::string placed = path(std::string(AREA_DIR) + "/" + LONG_NAME);
    const std::string tic =
        "Area TESTFILE; Origin 2:280/2; From 2:280/1; File " + std::string(LONG_NAME) + "; Lfile " +
        LONG_NAME + "; Desc A test file; Crc " + crc_hex(FILE_CONTENT) + "; Created by a test; " +
        UPLINK_PATH + "; Seenby 2:280/2; Seenby 2:280/3; Pw PW3;";
    ASSERT_EQ(uncut, "area: FILES.BBS\narea: " + std::string(LONG_NAME) + "\nlisted: " +
                         entry(LONG_NAME) + "\ndupe: " + LONG_NAME + "\nflow file: " + placed +
                         "\nflow TIC: " + tic + "\noutgoing TICs: 1\nprogress: \n");

    int trials = 0;
    int failed = 0;
    for (const TracedCall& change : changes) {
        if (failed >= 3)
            break;
        reset();
        std::string killed_at = run_killed_at({dir.path()}, change);
        EXPECT_NE(killed_at, "") << "strace did not kill fendo at " << change.text;
        RunResult rerun = run_fendo({}, dir.path());
        EXPECT_EQ(rerun.exit_code, 0) << killed_at << "\n" << rerun.out;
        std::string after = outcome();
        EXPECT_EQ(after, uncut) << "killed at " << killed_at;
        failed += after != uncut || rerun.exit_code != 0;
        ++trials;
    }
    EXPECT_GT(trials, 10);
    RecordProperty("kills", trials);
}

// The RA file database of the area takes an 8.3 file; a long-named one is placed and listed
// but gets no entry, which the log says once.
struct RaCase {
    const char* name;
    std::string file;
    bool entered;
};

void PrintTo(const RaCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongNameRa : public LongNameRun, public ::testing::WithParamInterface<RaCase> {
protected:
    void SetUp() override
    {
        for (const char* sub : {"ra", "ra/HDR", "ra/IDX", "ra/TXT"})
            fs::create_directory(path(sub));
        config("bbs_type", "1");
        config("ra_dir", toml_str(path("ra")));
        add_area(AREA, {{"ra_area", "3"}});
    }
};

TEST_P(LongNameRa, DatabaseEntryOnlyForANameThatFitsItsField)
{
    const RaCase& c = GetParam();
    toss_tic(tic_naming(c.file), c.file);

    EXPECT_EQ(area_names(), (std::set<std::string>{"FILES.BBS", c.file}));
    EXPECT_EQ(list(), Lines{entry(c.file)});
    std::string hdr = read_file(path("ra/HDR/FDB3.HDR"));
    EXPECT_EQ(hdr.size(), c.entered ? 194u : 0u);
    EXPECT_EQ(hdr.substr(0, 1 + c.file.size()),
              c.entered ? static_cast<char>(c.file.size()) + c.file : "");
    EXPECT_EQ(read_file(path("ra/IDX/FDB3.IDX")).size(), c.entered ? 41u : 0u);
    EXPECT_EQ(read_file(path("ra/TXT/FDB3.TXT")),
              c.entered ? std::string("A test file", 12) : std::string());
    const std::string said = "File " + c.file +
                             " has a name longer than 12 characters: not entered in the RA file "
                             "database";
    Lines lines = log_lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.ends_with(said); }),
              c.entered ? 0 : 1);
    EXPECT_EQ(logged('#', said), !c.entered);
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameRa,
                         ::testing::Values(RaCase{"EightThreeName", "TEST.ZIP", true},
                                           RaCase{"LongName", LONG_NAME, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
