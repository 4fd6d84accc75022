// The progress record read back: the systems it names, whatever blanks an area tag holds, in
// the lines this version writes and in those of earlier versions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tic/toss_progress.h"

namespace {

struct RecordCase {
    const char* name;
    std::string lines;  // after the TIC and DEST lines
    std::vector<ProgressSend> sends;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgressRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(ProgressRecord, NamesEverySystemWithItsAreaAndTic)
{
    std::unique_ptr<TossProgress> toss =
        parse_progress("TIC TEST.TIC\nID 1.2.3\nDEST /a/TEST.ZIP\n" + GetParam().lines);
    ASSERT_TRUE(toss);
    EXPECT_EQ(toss->id, "1.2.3");
    ASSERT_EQ(toss->sends.size(), GetParam().sends.size());
    for (std::size_t i = 0; i < toss->sends.size(); ++i) {
        EXPECT_EQ(toss->sends[i].area, GetParam().sends[i].area) << i;
        EXPECT_EQ(toss->sends[i].address, GetParam().sends[i].address) << i;
        EXPECT_EQ(toss->sends[i].tic, GetParam().sends[i].tic) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressRecord,
    testing::Values(
        RecordCase{"TagWithBlanks",
                   "FOR MY  FILES \nTO 2:280/3@fidonet /t/TK1.TIC\n",
                   {{"MY  FILES ", "2:280/3@fidonet", "/t/TK1.TIC"}}},
        RecordCase{
            "TicPathWithABlank",
            "FOR MY FILES\nTO 2:280/3@fidonet /t out/TK1.TIC\nFOR B\nTO 2:280/5@fidonet\n",
            {{"MY FILES", "2:280/3@fidonet", "/t out/TK1.TIC"}, {"B", "2:280/5@fidonet", ""}}},
        RecordCase{"ACutToLineIsNone", "FOR MY FILES\nTO 2:280/3@fidonet /t/TK", {}},
        RecordCase{"EarlierVersion",
                   "SEND TESTFILE 2:280/3@fidonet /t/TK1.TIC\nSEND TESTFILE 2:280/5\n",
                   {{"TESTFILE", "2:280/3@fidonet", "/t/TK1.TIC"}, {"TESTFILE", "2:280/5", ""}}},
        RecordCase{"EarlierVersionWithABlankInTheTag",
                   "SEND MY FILES 2:280/3.1@fidonet /t/TK1.TIC\nSEND MY FILES 3:1/2\n",
                   {{"MY FILES", "2:280/3.1@fidonet", "/t/TK1.TIC"}, {"MY FILES", "3:1/2", ""}}},
        RecordCase{"EarlierVersionWithoutAnAddressForm", "SEND A B C D\n", {{"A", "B", "C D"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressRecordWrite, ReadsBackWhatItWrote)
{
    TempDir dir;
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ASSERT_EQ(progress_open(), 1);
    TossProgress toss;
    toss.tic_name = "T 1.TIC";
    toss.id = new_toss_id();
    toss.dest = "/a/T.ZIP";
    // An entry with two continuation lines, one of them empty but for its indent.
    toss.entry = "T.ZIP A test\n       more\n ";
    toss.has_ra = true;
    toss.ra = RaSizes{194, 41, 7};
    ASSERT_EQ(progress_start(toss), 1);
    ASSERT_EQ(progress_send(" A  B ", "2:280/3@fidonet", "/t x/TK1.TIC"), 1);
    ASSERT_EQ(progress_send("C", "2:280/4@fidonet", ""), 1);
    ASSERT_EQ(progress_open(), 1);
    const TossProgress* read = progress_pending();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tic_name, "T 1.TIC");
    EXPECT_EQ(read->id, toss.id);
    EXPECT_EQ(read->entry, toss.entry);
    EXPECT_TRUE(read->has_ra);
    EXPECT_EQ((std::vector<long long>{read->ra.hdr, read->ra.idx, read->ra.txt}),
              (std::vector<long long>{194, 41, 7}));
    std::string tic;
    EXPECT_EQ(progress_sent(" A  B ", "2:280/3@fidonet", &tic), ProgressSent::done);
    EXPECT_EQ(progress_sent("C", "2:280/4@fidonet", &tic), ProgressSent::again);
    EXPECT_EQ(progress_sent("A", "2:280/3@fidonet", &tic), ProgressSent::not_yet);
    EXPECT_NE(new_toss_id(), toss.id);
    EXPECT_EQ(progress_clear(), 1);
    std::filesystem::current_path(cwd);
}

// A record whose last line was cut (a short write) gets the next entry on a line of its own:
// the next run takes that entry up, not the cut one.
TEST(ProgressRecordWrite, EntryAfterACutLineStartsALineOfItsOwn)
{
    TempDir dir;
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    write_file(dir / PROGRESS_FILE, "TOSS 10 1A2B3C4D A.TIC\nID 1\nDEST /a/A.ZIP\nFOR A\nTO 2:1/");
    EXPECT_EQ(progress_open(), 1);
    EXPECT_FALSE(progress_pending());
    TossProgress toss;
    toss.tic_name = "B.TIC";
    toss.tic_size = 20;
    toss.tic_crc = 0xFFFF;
    toss.id = "2";
    toss.dest = "/a/B.ZIP";
    toss.sends.push_back({"B", "2:1/2", "/t/2"});
    EXPECT_EQ(progress_start(toss), 1);
    EXPECT_EQ(progress_open(), 1);
    // Checked without leaving early, so that the working directory is restored.
    const TossProgress* read = progress_pending();
    EXPECT_TRUE(read);
    if (read) {
        EXPECT_EQ(read->tic_name, "B.TIC");
        EXPECT_EQ(read->tic_size, 20u);
        EXPECT_EQ(read->id, "2");
        EXPECT_EQ(read->dest, "/a/B.ZIP");
        EXPECT_EQ(read->sends.size(), 1u);
        for (const ProgressSend& send : read->sends)
            EXPECT_EQ(send.address + " " + send.tic, "2:1/2 /t/2");
    }
    EXPECT_EQ(progress_clear(), 1);
    std::filesystem::current_path(cwd);
}

// A toss's identity: seconds, microseconds in six digits, process and count, in hex.
TEST(ProgressRecordWrite, TossIdentityNamesTimeProcessAndCount)
{
    // Bracketed by the clock the identity reads: time() follows a coarser clock, which can
    // still show the second before.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long before = now.tv_sec;
    std::string first = new_toss_id();
    std::string second = new_toss_id();
    clock_gettime(CLOCK_REALTIME, &now);
    long long after = now.tv_sec;
    char pid[16];
    std::snprintf(pid, sizeof pid, "%x", static_cast<unsigned>(getpid()));
    const std::regex form(std::string("([1-9a-f][0-9a-f]*)\\.[0-9a-f]{6}\\.") + pid +
                          "\\.([1-9a-f][0-9a-f]*)");
    std::smatch a;
    std::smatch b;
    ASSERT_TRUE(std::regex_match(first, a, form)) << first;
    ASSERT_TRUE(std::regex_match(second, b, form)) << second;
    long long seconds = std::stoll(a[1].str(), nullptr, 16);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(std::stoul(b[2].str(), nullptr, 16), std::stoul(a[2].str(), nullptr, 16) + 1);
}

TEST(ProgressRecordWrite, LineBreaksInWhatItNamesAreWrittenAsBlanks)
{
    TempDir dir;
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ASSERT_EQ(progress_open(), 1);
    TossProgress toss;
    toss.tic_name = "T\r1.TIC";
    toss.id = "1.2.3";
    toss.dest = "/a/T\nB.ZIP";
    toss.sends.push_back({"X\nY", "2:280/5", "/t/TK\r2.TIC"});
    ASSERT_EQ(progress_start(toss), 1);
    ASSERT_EQ(progress_send("A\nB", "2:280/3@fidonet", "/t\n/TK1.TIC"), 1);
    ASSERT_EQ(progress_open(), 1);
    const TossProgress* read = progress_pending();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tic_name, "T 1.TIC");
    EXPECT_EQ(read->id, "1.2.3");
    EXPECT_EQ(read->dest, "/a/T B.ZIP");
    ASSERT_EQ(read->sends.size(), 2u);
    EXPECT_EQ(read->sends[0].area, "X Y");
    EXPECT_EQ(read->sends[0].tic, "/t/TK 2.TIC");
    EXPECT_EQ(read->sends[1].area, "A B");
    EXPECT_EQ(read->sends[1].address, "2:280/3@fidonet");
    EXPECT_EQ(read->sends[1].tic, "/t /TK1.TIC");
    EXPECT_EQ(progress_clear(), 1);
    std::filesystem::current_path(cwd);
}

// Entries of this version: the last one counts, only when it is whole; systems of lines after
// its END line were reached, each with its last TIC name.
struct EntryCase {
    const char* name;
    std::string text;
    const char* tic;  // the pending TIC, "" for none
    // Each system's area, address, TIC and what the record alone says of it.
    std::vector<std::pair<ProgressSend, ProgressSent>> sends;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string FIRST =
    "TOSS 10 1A2B3C4D A.TIC\nID 1\nDEST /a/A.ZIP\nFOR A\nTO 2:1/1 /t/1\nEND\n";
const std::string SECOND =
    "TOSS 20 0000FFFF B B.TIC\nID 2\nDEST /a/B.ZIP\nLIST B.ZIP x\nFOR B\nTO "
    "2:1/1 /t/2\nFOR B\nTO 2:1/2\nFOR C D\nTO 2:1/3 /t/3\n";

class ProgressEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(ProgressEntry, IsTheLastWholeOne)
{
    const EntryCase& c = GetParam();
    std::unique_ptr<TossProgress> toss = parse_progress(c.text);
    if (!*c.tic) {
        EXPECT_FALSE(toss);
        return;
    }
    ASSERT_TRUE(toss);
    EXPECT_EQ(toss->tic_name, c.tic);
    EXPECT_TRUE(toss->planned);
    ASSERT_EQ(toss->sends.size(), c.sends.size());
    for (std::size_t i = 0; i < c.sends.size(); ++i) {
        EXPECT_EQ(toss->sends[i].area, c.sends[i].first.area) << i;
        EXPECT_EQ(toss->sends[i].address, c.sends[i].first.address) << i;
        EXPECT_EQ(toss->sends[i].tic, c.sends[i].first.tic) << i;
        EXPECT_EQ(toss->sends[i].sent, c.sends[i].second) << i;
    }
}

const ProgressSent NOT_YET = ProgressSent::not_yet;
const ProgressSent DONE = ProgressSent::done;
const ProgressSent AGAIN = ProgressSent::again;

INSTANTIATE_TEST_SUITE_P(
    Entries, ProgressEntry,
    testing::Values(
        EntryCase{"One", FIRST, "A.TIC", {{{"A", "2:1/1", "/t/1"}, NOT_YET}}},
        EntryCase{"TheLastOfTwo",
                  FIRST + SECOND + "END\n",
                  "B B.TIC",
                  {{{"B", "2:1/1", "/t/2"}, NOT_YET},
                   {{"B", "2:1/2", ""}, NOT_YET},
                   {{"C D", "2:1/3", "/t/3"}, NOT_YET}}},
        EntryCase{"TheLastCutShortIsNone", FIRST + SECOND, "", {}},
        EntryCase{"CutInItsFirstLine",
                  FIRST + "TOSS 20 0000FFFF B",
                  "A.TIC",
                  {{{"A", "2:1/1", "/t/1"}, NOT_YET}}},
        EntryCase{"ANewNameOfTheSecondSystem",
                  FIRST + SECOND + "END\nFOR B\nTO 2:1/2 /t/9\n",
                  "B B.TIC",
                  {{{"B", "2:1/1", "/t/2"}, DONE},
                   {{"B", "2:1/2", "/t/9"}, AGAIN},
                   {{"C D", "2:1/3", "/t/3"}, NOT_YET}}},
        EntryCase{
            "ASystemNotPlanned",
            FIRST + SECOND + "END\nFOR E\nTO 2:1/4 /t/8\nFOR E\nTO 2:1/4 /t/7\nFOR E\nTO 2:1/",
            "B B.TIC",
            {{{"B", "2:1/1", "/t/2"}, DONE},
             {{"B", "2:1/2", ""}, DONE},
             {{"C D", "2:1/3", "/t/3"}, DONE},
             {{"E", "2:1/4", "/t/7"}, AGAIN}}},
        // One system in an area and in its secondary area: a new name is its
        // name for the area the line names.
        EntryCase{"ANewNameOfASystemInTwoAreas",
                  "TOSS 10 1A2B3C4D A.TIC\nID 1\nDEST /a/A.ZIP\nFOR A\nTO 2:1/1 "
                  "/t/1\nFOR B\nTO 2:1/1 /t/2\nEND\nFOR B\nTO 2:1/1 /t/9\n",
                  "A.TIC",
                  {{{"A", "2:1/1", "/t/1"}, DONE}, {{"B", "2:1/1", "/t/9"}, AGAIN}}},
        EntryCase{"ANoIdentity", "TOSS x 1 A.TIC\nDEST /a\nEND\n", "", {}},
        // An entry of an earlier version cut before its destination is none.
        EntryCase{"AnEarlierEntryCutBeforeItsDestination", FIRST + "TIC B.TIC\nID 2\n", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What progress_judge makes of the signs of each system, for a planned record whose systems
// were `reached` as the record shows.
struct JudgeCase {
    const char* name;
    std::vector<bool> reached;
    std::vector<SendSigns> signs;
    std::vector<ProgressSent> sent;
};

void PrintTo(const JudgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgressJudge : public testing::TestWithParam<JudgeCase> {};

TEST_P(ProgressJudge, FollowsTheLastSystemThatShowsItsService)
{
    const JudgeCase& c = GetParam();
    TempDir dir;
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::string text = "TOSS 1 1 T.TIC\nDEST /a/T.ZIP\n";
    for (std::size_t i = 0; i < c.signs.size(); ++i)
        text += "FOR A\nTO 2:1/" + std::to_string(i) + " /t/" + std::to_string(i) + "\n";
    text += "END\n";
    for (std::size_t i = 0; i < c.signs.size(); ++i)
        if (c.reached[i])
            text += "FOR A\nTO 2:1/" + std::to_string(i) + " /t/" + std::to_string(i) + "\n";
    write_file(dir / PROGRESS_FILE, text);
    ASSERT_EQ(progress_open(), 1);
    std::size_t asked = 0;
    progress_judge([&](const ProgressSend& send) {
        EXPECT_EQ(send.address, "2:1/" + std::to_string(asked));
        return c.signs[asked++];
    });
    EXPECT_EQ(asked, c.signs.size());
    for (std::size_t i = 0; i < c.signs.size(); ++i) {
        std::string tic;
        EXPECT_EQ(progress_sent("A", "2:1/" + std::to_string(i), &tic), c.sent[i]) << i;
        EXPECT_EQ(tic, "/t/" + std::to_string(i));
    }
    progress_forget();
    std::filesystem::current_path(cwd);
}

const SendSigns NONE = {};
const SendSigns BEGUN = {true, false};
const SendSigns ATTACHED = {true, true};
const SendSigns GONE_BUT_ATTACHED = {false, true};

INSTANTIATE_TEST_SUITE_P(
    Signs, ProgressJudge,
    testing::Values(
        JudgeCase{"NothingShown", {0, 0, 0}, {NONE, NONE, NONE}, {NOT_YET, NOT_YET, NOT_YET}},
        JudgeCase{"FirstAttached", {0, 0, 0}, {ATTACHED, NONE, NONE}, {DONE, NOT_YET, NOT_YET}},
        JudgeCase{"SecondBegun", {0, 0, 0}, {ATTACHED, BEGUN, NONE}, {DONE, AGAIN, NOT_YET}},
        // The mailer sent and deleted the first system's TIC and lines: the second shows it.
        JudgeCase{
            "FirstRemovedSecondAttached", {0, 0, 0}, {NONE, ATTACHED, NONE}, {DONE, DONE, NOT_YET}},
        JudgeCase{"TicSentLinesLeft",
                  {0, 0, 0},
                  {GONE_BUT_ATTACHED, NONE, NONE},
                  {DONE, NOT_YET, NOT_YET}},
        // A new name noted for the third system: it was reached, its TIC not yet written.
        JudgeCase{"ThirdReached", {0, 0, 1}, {NONE, NONE, NONE}, {DONE, DONE, AGAIN}},
        JudgeCase{"LastAttached", {0, 0, 0}, {BEGUN, BEGUN, ATTACHED}, {DONE, DONE, DONE}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
