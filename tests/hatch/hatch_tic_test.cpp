// Whole hatch runs from the command line: the TIC that each system gets, and who gets it.
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_name_rule.h"
#include "hatch_node.h"

namespace {

const std::string HATCHED_CRC = crc_hex(HATCHED_CONTENT);

// The lines of the standard file's TIC that name and describe it.
const Lines STANDARD_NAMING = {"File NEWFILE.ZIP", "Desc A new file"};

// The TIC that `pw`'s system gets for the standard file's content: the head with `naming`
// between From and CRC, the Path line taken from `sent` (checked on its own), the Seenby lines
// `seenbys` after ours, and the Pw line.
Lines expected_tic(const Lines& sent, const Lines& seenbys, const std::string& pw,
                   const Lines& replaces = {}, const Lines& naming = STANDARD_NAMING)
{
    Lines lines = {"Area TESTFILE", "Origin 2:280/1", "From 2:280/1"};
    lines.insert(lines.end(), naming.begin(), naming.end());
    lines.push_back("CRC " + HATCHED_CRC);
    lines.insert(lines.end(), replaces.begin(), replaces.end());
    lines.push_back("Created by FENDO v1.22");
    lines.push_back(lines.size() < sent.size() ? sent[lines.size()] : "(no Path line)");
    lines.push_back("Seenby 2:280/1");
    lines.insert(lines.end(), seenbys.begin(), seenbys.end());
    lines.push_back("Pw " + pw);
    return lines;
}

class HatchedTic : public HatchNode {};

TEST_F(HatchedTic, EveryConnectedSystemOfTheGroupGetsTheFileWithItsOwnTic)
{
    // The uplink is served too; one system is outside the forward group, one has no record.
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/3.5", "2:280/4", "2:280/6", "2:280/7"});
    add_downlink("2:280/3", {{"point_seenbys", "false"}});
    add_downlink("2:280/3.5", {{"point_seenbys", "false"}});
    add_downlink("2:280/4");
    add_downlink("2:280/6", {{"forward_groups", toml_str("B")}});
    std::filesystem::create_directories(path("outbound/01180003.pnt"));
    RunResult run = hatch_file("testfile");
    ASSERT_EQ(run.exit_code, 0) << run.out;

    const Lines nodes = {"Seenby 2:280/2", "Seenby 2:280/3", "Seenby 2:280/4", "Seenby 2:280/6",
                         "Seenby 2:280/7"};
    const Lines with_point = {"Seenby 2:280/2", "Seenby 2:280/3", "Seenby 2:280/3.5",
                              "Seenby 2:280/4", "Seenby 2:280/6", "Seenby 2:280/7"};
    struct Recipient {
        std::string flow;
        Lines seenbys;
        std::string pw;
    };
    const Recipient recipients[] = {
        {"outbound/01180002.hlo", with_point, UPLINK_PW},
        {"outbound/01180003.clo", nodes, "PW3"},
        {"outbound/01180003.pnt/00000005.clo", nodes, "PW3.5"},
        {"outbound/01180004.clo", with_point, "PW4"},
    };
    for (const Recipient& r : recipients) {
        Lines flow = flow_lines(r.flow);
        ASSERT_EQ(flow.size(), 2u) << r.flow;
        // The file where it lies, then the TIC, deleted after sending.
        EXPECT_EQ(flow[0], path("files/NEWFILE.ZIP")) << r.flow;
        EXPECT_TRUE(flow[1].starts_with("^" + path("ticout") + "/")) << flow[1];
        std::vector<Lines> tics = sent_tics(r.flow);
        ASSERT_EQ(tics.size(), 1u) << r.flow;
        const Lines& sent = tics[0];
        EXPECT_EQ(sent, expected_tic(sent, r.seenbys, r.pw)) << r.flow;
        ASSERT_GT(sent.size(), 7u);
        expect_path_line(sent[7], OUR_AKA);
    }
    EXPECT_EQ(names_in("outbound"),
              (Lines{"01180002.hlo", "01180003.clo", "01180003.pnt", "01180004.clo"}));
    EXPECT_EQ(tic_out_names().size(), 4u);
    // The file stays where it is, and nothing is listed in the area.
    EXPECT_EQ(read_file(path("files/NEWFILE.ZIP")), HATCHED_CONTENT);
    EXPECT_EQ(names_in("areas/TESTFILE"), Lines{});

    const std::string shown =
        "\n Enter Area     : testfile\n Enter filename : " + path("files/NEWFILE.ZIP") +
        "\n Enter Desc     : A new file\n"
        "\n \u25A0 Creating TIC file\n \u25A0 Finding CRC - " +
        HATCHED_CRC +
        "\n \u25A0 Adding path and seenby lines\n"
        " \u25A0 Sending to : 2:280/2\n \u25A0 Sending to : 2:280/3\n"
        " \u25A0 Sending to : 2:280/3.5\n \u25A0 Sending to : 2:280/4\n"
        "Warning : Listed node does not exist!\n \u25A0 Done\n";
    EXPECT_NE(run.out.find(shown), std::string::npos) << run.out;
    EXPECT_TRUE(logged('+', "Hatching File"));
    EXPECT_TRUE(logged('+', "Hatch : In area TESTFILE"));
    EXPECT_TRUE(logged('*', "Hatch : " + path("files/NEWFILE.ZIP")));
    EXPECT_TRUE(logged('+', "Hatch : A new file"));
    // The system without a record is warned about on the screen only.
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("does not exist"), std::string::npos) << line;
}

TEST_F(HatchedTic, ReplacesLineOnlyWhenGivenAndTakenWhole)
{
    struct Case {
        std::vector<std::string> args;  // after the standard switches
        Lines replaces;                 // the Replaces line expected
    };
    const std::string longest(FILE_NAME_MAX, 'o');
    const Case cases[] = {
        {{}, {}},
        {{"/r", "old.zip"}, {"Replaces old.zip"}},
        {{"/r", "AN-OLDER-NAME.ZIP"}, {"Replaces AN-OLDER-NAME.ZIP"}},
        {{"/r", longest}, {"Replaces " + longest}},
    };
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    for (const Case& c : cases) {
        std::filesystem::remove_all(path("outbound"));
        std::filesystem::create_directory(path("outbound"));
        Lines args = {"/HATCH", "/a", AREA, "/f", put_hatched(), "/d", "A new file", "/NODUP"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = hatch(args);
        ASSERT_EQ(run.exit_code, 0) << run.out;
        std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
        ASSERT_EQ(tics.size(), 1u) << run.out;
        EXPECT_EQ(tics[0], expected_tic(tics[0], {"Seenby 2:280/3"}, "PW3", c.replaces));
        bool prompted = run.out.find(" Replaces       : ") != std::string::npos;
        EXPECT_EQ(prompted, !c.args.empty()) << run.out;
        if (!c.args.empty()) {
            // Shown after the prompt up to the end of its row of 80 columns.
            const std::string row = " Replaces       : " + c.args[1].substr(0, 62) + "\n";
            EXPECT_NE(run.out.find(row), std::string::npos) << run.out;
            EXPECT_TRUE(logged('+', "Hatch : Replaces " + c.args[1]));
        }
    }
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("cut to"), std::string::npos) << line;
}

// A description longer than its buffer, or a line of the long description longer than a
// description, is not refused: the TIC carries its first 255 characters, and the log notes
// the cut.
TEST_F(HatchedTic, LongDescriptionsAreCutToTheFieldAndNoted)
{
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    const std::string whole(300, 'd');
    const std::string fits(255, 'l');
    RunResult run = hatch(
        {"/HATCH", "/a", AREA, "/f", put_hatched(), "/d", whole, "/l", fits + "l", "/l", fits});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u) << run.out;
    EXPECT_EQ(tics[0].at(4), "Desc " + whole.substr(0, 255));
    EXPECT_EQ(tics[0].at(5), "LDesc " + fits);
    EXPECT_EQ(tics[0].at(6), "LDesc " + fits);
    int desc_cuts = 0;
    int long_cuts = 0;
    for (const std::string& line : log_lines()) {
        desc_cuts +=
            line.ends_with("Hatch : Description cut to 255 characters: " + whole.substr(0, 255));
        long_cuts += line.ends_with("Hatch : Long description cut to 255 characters: " + fits);
    }
    EXPECT_EQ(desc_cuts, 1) << read_file(path("fendo.log"));
    // Only the line that was too long.
    EXPECT_EQ(long_cuts, 1) << read_file(path("fendo.log"));
}

// Hatched from a point: our own Seenby line is a point's, which only systems that want point
// Seenby lines get.
TEST_F(HatchedTic, OurSeenbyOfAPointGoesOnlyToSystemsThatWantPointSeenbys)
{
    config("akas", "[" + toml_str("2:280/1.7") + "]");
    add_forward_area(AREA, {"2:280/3", "2:280/4"});
    add_downlink("2:280/3", {{"point_seenbys", "false"}});
    add_downlink("2:280/4");
    RunResult run = hatch_file();
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::pair<const char*, Lines> recipients[] = {
        {"outbound/01180003.clo", {"Seenby 2:280/3", "Seenby 2:280/4"}},
        {"outbound/01180004.clo", {"Seenby 2:280/1.7", "Seenby 2:280/3", "Seenby 2:280/4"}},
    };
    for (const auto& [flow, seenbys] : recipients) {
        std::vector<Lines> tics = sent_tics(flow);
        ASSERT_EQ(tics.size(), 1u) << flow << run.out;
        Lines sent;
        for (const std::string& line : tics[0])
            if (line.starts_with("Seenby "))
                sent.push_back(line);
        EXPECT_EQ(sent, seenbys) << flow;
        EXPECT_NE(std::find(tics[0].begin(), tics[0].end(), "Origin 2:280/1.7"), tics[0].end())
            << flow;
    }
}

// What names and describes the file in its TIC: File with the name, and Lfile with it again when
// it is no 8.3 name (such a name keeps its letter case, an 8.3 name is made upper case); an
// LDesc line for each /l, in order. The file is sent from where it lies and enters the dupe file
// under that name; the TIC is the same to the byte, line ends and all.
TEST_F(HatchedTic, NamingLinesFollowTheNameAndTheLongDescription)
{
    struct Case {
        const char* name;
        std::string file;  // as it lies in files/
        Lines args;        // after the standard switches
        Lines naming;      // the TIC's lines from File up to CRC
    };
    const std::string longest = std::string(FILE_NAME_MAX - 4, 'n') + ".zip";
    const Case cases[] = {
        {"8.3 name", "newfile.zip", {}, STANDARD_NAMING},
        {"8.3 name of 12 characters", "ABCDEFGH.ZIP", {}, {"File ABCDEFGH.ZIP", "Desc A new file"}},
        {"long name",
         "Fendo-1.22_Release.tar.gz",
         {},
         {"File Fendo-1.22_Release.tar.gz", "Lfile Fendo-1.22_Release.tar.gz", "Desc A new file"}},
        {"12 characters, no 8.3 name",
         "Readme.First",
         {},
         {"File Readme.First", "Lfile Readme.First", "Desc A new file"}},
        {"short, two dots", "a.b.c", {}, {"File a.b.c", "Lfile a.b.c", "Desc A new file"}},
        {"255 characters", longest, {}, {"File " + longest, "Lfile " + longest, "Desc A new file"}},
        {"long description given twice",
         "NEWFILE.ZIP",
         {"/l", "First line", "-L", "  second  line "},
         {"File NEWFILE.ZIP", "Desc A new file", "LDesc First line", "LDesc   second  line "}},
        {"long name and long description",
         "Fendo-1.22_Release.tar.gz",
         {"/l", "Only line"},
         {"File Fendo-1.22_Release.tar.gz", "Lfile Fendo-1.22_Release.tar.gz", "Desc A new file",
          "LDesc Only line"}},
    };
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_hatch_output();
        Lines args = {"/HATCH", "/a", AREA, "/f", put_hatched(c.file), "/d", "A new file"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = hatch(args);
        ASSERT_EQ(run.exit_code, 0) << run.out;
        Lines flow = flow_lines("outbound/01180003.clo");
        ASSERT_EQ(flow.size(), 2u) << run.out;
        EXPECT_EQ(flow[0], path("files/" + c.file));
        std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
        ASSERT_EQ(tics.size(), 1u);
        EXPECT_EQ(read_file(flow[1].substr(1)),
                  tic_text(expected_tic(tics[0], {"Seenby 2:280/3"}, "PW3", {}, c.naming)));
        Lines dupes = dupe_lines();
        ASSERT_EQ(dupes.size(), 1u);
        EXPECT_TRUE(dupes[0].starts_with(c.naming[0].substr(5) + " ")) << dupes[0];
        for (std::size_t i = 1; i < c.args.size(); i += 2)
            EXPECT_TRUE(logged('+', "Hatch : LDesc " + c.args[i])) << c.args[i];
    }
}

TEST_F(HatchedTic, FileGivenWithDirectoryInAnyCaseNamesOnlyTheFile)
{
    add_forward_area(AREA, {"2:280/3"});
    add_downlink("2:280/3");
    put_hatched("NewFile.Zip");
    RunResult run =
        hatch({"/HATCH", "/a", AREA, "/f", path("FILES") + "\\newfile.zip", "/d", "A new file"});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    Lines flow = flow_lines("outbound/01180003.clo");
    ASSERT_EQ(flow.size(), 2u) << run.out;
    // The mailer gets the real path on disk; the TIC the name alone.
    EXPECT_EQ(flow[0], path("files/NewFile.Zip"));
    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u);
    EXPECT_EQ(tics[0], expected_tic(tics[0], {"Seenby 2:280/3"}, "PW3"));
}

TEST_F(HatchedTic, NetmailAttachCarriesFileAndTicForEachSystem)
{
    config("outbound_type", "2");
    config("separate_attaches", "false");
    add_forward_area(AREA, {"2:280/3", "2:280/4"});
    add_downlink("2:280/3");
    add_downlink("2:280/4");
    RunResult run = hatch_file();
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Each system's attaches (one message, or one per path when both do not fit a subject)
    // name the file where it lies and that system's TIC.
    std::string subjects;
    for (const StoredAttach& message : attach_messages())
        subjects += message.subject + "\n";
    Lines tics = tic_out_names();
    ASSERT_EQ(tics.size(), 2u) << run.out;
    for (const std::string& tic : tics)
        EXPECT_NE(subjects.find(path("ticout/" + tic)), std::string::npos) << subjects;
    int files = 0;
    for (std::size_t at = 0;
         (at = subjects.find(path("files/NEWFILE.ZIP"), at)) != std::string::npos; ++at)
        ++files;
    EXPECT_EQ(files, 2) << subjects;
    EXPECT_EQ(names_in("outbound"), Lines{});
}

TEST_F(HatchedTic, AreaWithoutConnectedSystemsWritesNoTic)
{
    add_forward_area(AREA, {});
    RunResult run = hatch_file();
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find(" \u25A0 Adding path and seenby lines\n \u25A0 Done\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(tic_out_names(), Lines{});
    EXPECT_EQ(names_in("outbound"), Lines{});
}

}  // namespace
