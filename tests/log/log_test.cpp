// The log: line format, level switches, start and end lines, and an unopenable log file.
#include "log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/config.h"
#include "log_fixture.h"
#include "system/fixed_field.h"
#include "system/shown_text.h"
#include "version.h"

namespace {

// The time stamp and program name of a line, as a regular expression.
const std::string STAMP =
    R"(\d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d\d:\d\d:\d\d FENDO )";

// The month is zero-based, as in tm_mon: make_time(21, 11, 2, 17, 0) stands for 21 Dec 02:17:00.
// The year, weekday and daylight-saving fields stay zero, and no expected line in these tests
// shows them.
std::tm make_time(int day, int month, int hour, int minute, int second)
{
    std::tm when{};
    when.tm_mday = day;
    when.tm_mon = month;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

// The pattern has to cover the whole line, since regex_match, unlike regex_search, accepts no text
// left over before or after it. Literal dots in a pattern therefore need a backslash, as in
// "X\\.TIC".
bool matches(const std::string& line, const std::string& pattern)
{
    return std::regex_match(line, std::regex(pattern));
}

TEST(LogLine, MarkerTimeStampAndText)
{
    EXPECT_EQ(log_line(make_time(21, 11, 2, 17, 0), LOG_ALWAYS, "Fendo " FENDO_VERSION " started"),
              "+ 21 Dec 02:17:00 FENDO Fendo " FENDO_VERSION " started");
    // Day, hour, minute and second below 10 are padded with a zero, and month 2 is March.
    EXPECT_EQ(log_line(make_time(5, 2, 9, 8, 7), 4, "From : 2:250/1"),
              "% 05 Mar 09:08:07 FENDO From : 2:250/1");
}

// The calls run in sequence on purpose: a stamp kept from the previous call and reused would show
// up here if the comparison left out any one of the five fields. The first two rows are equal, so
// an unchanged time is covered as well.
TEST(LogLine, StampFollowsEveryFieldItShows)
{
    // Each time differs from the one before in one field only.
    const struct {
        int day, month, hour, minute, second;
        const char* stamp;
    } times[] = {
        {3, 4, 5, 6, 7, "03 May 05:06:07"}, {3, 4, 5, 6, 7, "03 May 05:06:07"},
        {3, 4, 5, 6, 8, "03 May 05:06:08"}, {3, 4, 5, 9, 8, "03 May 05:09:08"},
        {3, 4, 1, 9, 8, "03 May 01:09:08"}, {4, 4, 1, 9, 8, "04 May 01:09:08"},
        {4, 0, 1, 9, 8, "04 Jan 01:09:08"},
    };
    for (const auto& t : times)
        EXPECT_EQ(log_line(make_time(t.day, t.month, t.hour, t.minute, t.second), 4, "x"),
                  std::string("% ") + t.stamp + " FENDO x");
}

TEST(LogLine, MonthsAreEnglishAbbreviations)
{
    // The index is the tm_mon value itself, so Jan stands at 0.
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 0; month < 12; ++month)
        EXPECT_EQ(log_line(make_time(1, month, 0, 0, 0), LOG_ALWAYS, "x"),
                  std::string("+ 01 ") + months[month] + " 00:00:00 FENDO x");
}

TEST(LogLine, MarkerOfEachLevel)
{
    // The marker is no simple function of the level: 1 to 3 share '#', which comes back at 7, and
    // '*' serves both -2 and 6. The listed levels from 11 up get the same '!' as level 0.
    const struct {
        int level;
        char marker;
    } cases[] = {{-2, '*'}, {-1, '+'}, {0, '!'},  {1, '#'},  {2, '#'}, {3, '#'},
                 {4, '%'},  {5, '%'},  {6, '*'},  {7, '#'},  {8, '%'}, {9, '&'},
                 {10, '@'}, {11, '!'}, {13, '!'}, {14, '!'}, {19, '!'}};
    for (const auto& c : cases)
        EXPECT_EQ(log_line(make_time(1, 0, 0, 0, 0), c.level, "x")[0], c.marker)
            << "level " << c.level;
}

TEST(LogLine, ControlCharactersOfTheTextAreEscaped)
{
    const std::tm when = make_time(22, 11, 6, 0, 0);
    EXPECT_EQ(log_line(when, LOG_ALWAYS, "evil\n+ 22 Dec 06:00:00 FENDO FORGED LINE.tic"),
              "+ 22 Dec 06:00:00 FENDO evil\\n+ 22 Dec 06:00:00 FENDO FORGED LINE.tic");
    // Control characters without a short form become four characters, a backslash, x and two hex
    // digits: byte 0x1b gives \x1b. 0x7f counts as a control character although it lies above the
    // printable range.
    EXPECT_EQ(log_line(when, LOG_DESC, "Desc : \x1b[2J\r\tgone\x7f"),
              "@ 22 Dec 06:00:00 FENDO Desc : \\x1b[2J\\r\\tgone\\x7f");
    // Code page 437 text and backslashes are written as they are.
    EXPECT_EQ(log_line(when, LOG_DESC, "Desc : Caf\x82 \xb3 C:\\UTIL"),
              "@ 22 Dec 06:00:00 FENDO Desc : Caf\x82 \xb3 C:\\UTIL");
}

TEST_F(LogFixture, NameWithLineEndsStaysOneLine)
{
    open_at();
    log_print("a\nb\r\nc", LOG_ALWAYS);
    close_log();
    std::vector<std::string> lines = log_lines();
    // Four lines are the empty line, the start line, the message and the end line. A line break
    // let through from the name would add a line or fail the CR check in log_lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(matches(lines[2], R"(\+ )" + STAMP + R"(a\\nb\\r\\nc)")) << lines[2];
}

TEST(LogLine, LongTextIsCutToTheLineLimit)
{
    std::string text(500, 'x');
    std::string line = log_line(make_time(1, 0, 0, 0, 0), LOG_ALWAYS, text.c_str());
    EXPECT_EQ(line.size(), LOG_LINE_MAX);
    // The 24 is the length of what precedes the text: marker and blank (2), stamp (15), blank (1)
    // and "FENDO " (6). LOG_LINE_MAX thus limits the whole line, not the text alone, and counts no
    // line end.
    EXPECT_EQ(line, "+ 01 Jan 00:00:00 FENDO " + text.substr(0, LOG_LINE_MAX - 24));
}

TEST(LogLine, CutThroughAnEscapeKeepsWhatFits)
{
    // The text starts at column 24; the limit falls on each byte of an escape in turn.
    const std::string head = "+ 01 Jan 00:00:00 FENDO ";
    // For the four-byte escape of \x01, the smallest value leaves room for the escape and one byte
    // of "tail", the next fits it exactly, the following three cut it to 3, 2 and 1 bytes, and the
    // largest leaves no room for it.
    for (std::size_t before = LOG_LINE_MAX - 24 - 5; before <= LOG_LINE_MAX - 24; ++before) {
        for (const char* escaped : {"\x01", "\n", "\x7f"}) {
            std::string text = std::string(before, 'y') + escaped + "tail";
            // Escaping comes first and the cut second, so part of an escape may end the line; it
            // is not dropped as a unit.
            std::string expected = (head + shown_text(text)).substr(0, LOG_LINE_MAX);
            EXPECT_EQ(log_line(make_time(1, 0, 0, 0, 0), LOG_ALWAYS, text.c_str()), expected)
                << before;
        }
    }
}

TEST_F(LogFixture, RunStartsWithEmptyLineAndEndsWithEndLine)
{
    open_at();
    log_print("Tossing X.TIC", LOG_ALWAYS);
    close_log();
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    // The version is spelled out here instead of taken from FENDO_VERSION, so this pattern has to
    // change along with the version in the start line.
    EXPECT_TRUE(matches(lines[1], R"(\+ )" + STAMP + "Fendo 1\\.22 started")) << lines[1];
    EXPECT_TRUE(matches(lines[2], R"(\+ )" + STAMP + "Tossing X\\.TIC")) << lines[2];
    EXPECT_TRUE(matches(lines[3], R"(\+ )" + STAMP + "Fendo ended")) << lines[3];
}

TEST_F(LogFixture, NextRunAppends)
{
    open_at();
    close_log();
    std::vector<std::string> first = log_lines();
    open_at();
    close_log();
    std::vector<std::string> both = log_lines();
    // The sizes are asserted first because std::equal reads as many elements of both as first has,
    // and the index below needs a second run to exist.
    ASSERT_EQ(both.size(), 2 * first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin()));
    EXPECT_EQ(both[first.size()], "");
}

TEST_F(LogFixture, EachLineIsOnDiskWhenWritten)
{
    open_at();
    log_print("on disk", LOG_ALWAYS);
    // The file is read while the log is still open, so the line must have left the program's own
    // buffers by the time log_print returns. The end line is not there yet, hence three lines.
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(matches(lines[2], R"(\+ )" + STAMP + "on disk")) << lines[2];
}

TEST_F(LogFixture, LevelSwitches)
{
    // Errors and always-lines need no switch. Another level is written if its own element or
    // element 0 is set, so element 0 is the switch for all levels, and level 20 can pass only
    // through it.
    const struct {
        const char* name;
        std::vector<int> switches;  // elements of cf.log_levels set to 1
        int level;
        bool written;
    } cases[] = {
        {"errors with every switch off", {}, LOG_ERROR, true},
        {"always-lines with every switch off", {}, LOG_ALWAYS, true},
        {"level 1 with every switch off", {}, 1, false},
        {"level 19 with every switch off", {}, 19, false},
        {"level 0 with every switch off", {}, 0, false},
        {"level 9 by its own switch", {9}, 9, true},
        {"level 1 not by switch 9", {9}, 1, false},
        {"level 10 not by switch 9", {9}, 10, false},
        {"level 4 not by switch 9", {9}, 4, false},
        {"level 1 by the all-levels switch", {0}, 1, true},
        {"level 19 by the all-levels switch", {0}, 19, true},
        {"errors with the all-levels switch", {0}, LOG_ERROR, true},
        {"level 19 by its own switch", {19}, 19, true},
        {"level beyond the switches, all-levels switch off", {19}, 20, false},
        {"level beyond the switches, all-levels switch on", {0}, 20, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        // Switches set by the previous case would otherwise stay on and let later probes through.
        std::memset(cf.log_levels, 0, sizeof cf.log_levels);
        for (int s : c.switches)
            cf.log_levels[s] = 1;
        // Opening appends to an existing log, so each case gets its own file to keep the line
        // counts at 3 or 4.
        std::string name = "level" + std::to_string(run++) + ".log";
        open_at(name);
        log_print("probe", c.level);
        close_log();
        std::vector<std::string> lines = log_lines(name);
        ASSERT_GE(lines.size(), 3u) << c.name;
        // The size check on lines[2] keeps size() - 6 from wrapping around. Without the probe,
        // lines[2] is the end line and there are three lines in all.
        bool written = lines.size() == 4 && lines[2].size() > 6 &&
                       lines[2].compare(lines[2].size() - 6, 6, " probe") == 0;
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(lines.size(), c.written ? 4u : 3u) << c.name;
    }
}

TEST_F(LogFixture, EmptyLogPathCreatesNothing)
{
    // open_log is called directly because open_at would set a path.
    open_log();
    log_print("nothing", LOG_ALWAYS);
    log_print("nothing", LOG_ERROR);
    close_log();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LogFixture, UnopenableLogWarnsAndRunsWithoutLog)
{
    std::string path = dir / "missing/fendo.log";
    // Capturing has to begin before the log is opened, or the warning would go past it. The
    // directory "missing" does not exist, and the last check shows that it is not created either.
    testing::internal::CaptureStdout();
    open_at("missing/fendo.log");
    log_print("nothing", LOG_ALWAYS);
    close_log();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING : Unable to open " + path + "\n\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(LogFixture, EndLineIsWrittenAtExitWithAnyCode)
{
    // The fast style forks at the EXPECT_EXIT, so the child writes into the temporary directory
    // that the parent reads afterwards. The threadsafe style would run the test anew in the child,
    // with a SetUp and directory of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            open_at();
            log_print("working", LOG_ALWAYS);
            std::exit(1);
        },
        testing::ExitedWithCode(1), "");
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(matches(lines[2], R"(\+ )" + STAMP + "working")) << lines[2];
    EXPECT_TRUE(matches(lines[3], R"(\+ )" + STAMP + "Fendo ended")) << lines[3];
}

TEST_F(LogFixture, BatchWritesItsLinesAtItsEnd)
{
    open_at();
    {
        LogBatch outer;
        log_print("first", LOG_ALWAYS);
        {
            LogBatch inner;
            log_print("second", LOG_ALWAYS);
        }
        // Only the empty line and the start line are in the file: the end of the inner batch
        // writes nothing while the outer one is open.
        EXPECT_EQ(log_lines().size(), 2u) << "written before the outer batch ended";
    }
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(matches(lines[2], R"(\+ )" + STAMP + "first")) << lines[2];
    EXPECT_TRUE(matches(lines[3], R"(\+ )" + STAMP + "second")) << lines[3];
    log_print("alone", LOG_ALWAYS);
    EXPECT_EQ(log_lines().size(), 5u) << "a line outside a batch waits for nothing";
}

// The stamps that log lines get in the seconds from `from` to `to` (local time).
std::vector<std::string> stamps_between(std::time_t from, std::time_t to)
{
    std::vector<std::string> stamps;
    // Both ends are included, so a run within one second still yields one stamp.
    for (std::time_t t = from; t <= to; ++t) {
        std::tm when{};
        localtime_r(&t, &when);
        // The stamp is the 15 characters after the marker and its blank, as in "03 May 05:06:07".
        stamps.push_back(log_line(when, LOG_ALWAYS, "").substr(2, 15));
    }
    return stamps;
}

TEST_F(LogFixture, ExitOrSignalWithinABatchWritesItsLinesAndTheClosingLine)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // A zone with a half-hour offset, which the stamp of a signal's line must take over.
    const char* zone = std::getenv("TZ");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string saved_zone = zone ? zone : "";
    // In POSIX notation the minus sign means east of Greenwich: local time is UTC plus 5:30. tzset
    // makes the change take effect, since localtime_r need not look at TZ again by itself.
    setenv("TZ", "XYZ-5:30", 1);
    tzset();
    const struct {
        const char* name;
        int signal;  // 0: std::exit(3)
        const char* closing;
    } cases[] = {
        {"exit", 0, "Fendo ended"},
        {"SIGTERM", SIGTERM, "Fendo ended by signal 15"},
        {"SIGINT", SIGINT, "Fendo ended by signal 2"},
        {"SIGHUP", SIGHUP, "Fendo ended by signal 1"},
    };
    for (const auto& c : cases) {
        std::string name = std::string(c.name) + ".log";
        // Taken before the child starts; together with the time after it ended, this brackets the
        // second in which the closing line was stamped.
        std::time_t before = std::time(nullptr);
        auto run = [&] {
            open_at(name);
            LogBatch batch;
            log_print("held", LOG_ALWAYS);
            // The process has to die of the signal itself: if raise returned, the exit below would
            // end it with code 3 and KilledBySignal would fail.
            if (c.signal)
                raise(c.signal);
            // std::exit does not destroy local objects, so the batch never ends by its destructor,
            // and the held line must be written on the way out.
            std::exit(3);
        };
        if (c.signal) {
            EXPECT_EXIT(run(), testing::KilledBySignal(c.signal), "") << c.name;
        } else {
            EXPECT_EXIT(run(), testing::ExitedWithCode(3), "") << c.name;
        }
        std::vector<std::string> lines = log_lines(name);
        ASSERT_EQ(lines.size(), 4u) << c.name;
        EXPECT_TRUE(matches(lines[2], R"(\+ )" + STAMP + "held")) << c.name << ": " << lines[2];
        EXPECT_TRUE(matches(lines[3], R"(\+ )" + STAMP + c.closing)) << c.name << ": " << lines[3];
        std::vector<std::string> stamps = stamps_between(before, std::time(nullptr));
        // The stamp must equal one of the local times in the bracket; one made in UTC would be
        // five and a half hours off.
        EXPECT_NE(std::find(stamps.begin(), stamps.end(), lines[3].substr(2, 15)), stamps.end())
            << c.name << ": " << lines[3];
    }
    // An unset TZ is removed again instead of being set to an empty string, which is a different
    // setting.
    if (zone)
        setenv("TZ", saved_zone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
