// The system layer: case conversion, shown text and the clock.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "system/char_case.h"
#include "system/clock.h"
#include "system/shown_text.h"

namespace {

TEST(ShownTextTest, EscapesControlCharactersOnly)
{
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain TEXT 123 ~", "plain TEXT 123 ~"},
        {"evil\n+ 22 Dec FORGED", "evil\\n+ 22 Dec FORGED"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {std::string("\x01\x08\x1a\x1f\x7f", 5), "\\x01\\x08\\x1a\\x1f\\x7f"},
        {" ", " "},
        // Code page 437 (0x9B is also the 8-bit CSI of other code pages) and the backslash stay.
        {"Caf\x82 \x9b\xb3\xc4\xff", "Caf\x82 \x9b\xb3\xc4\xff"},
        {"C:\\FILES\\A.ZIP", "C:\\FILES\\A.ZIP"},
        {"", ""},
    };
    // The backslash itself is not escaped, so text already shown passes through unchanged. The
    // second check holds shown_text to that: a newline becomes backslash and n, and stays those
    // two characters.
    for (const Case& c : cases) {
        EXPECT_EQ(shown_text(c.text), c.shown) << c.text;
        EXPECT_EQ(shown_text(c.shown), c.shown) << "escaped again: " << c.shown;
    }
    // Every control character has its escape, and no escape holds one.
    for (int ch = 0; ch < 0x20; ++ch) {
        // Built from a count and a character, so that 0 gives a string of one NUL byte and not an
        // empty one.
        std::string shown = shown_text(std::string(1, static_cast<char>(ch)));
        EXPECT_EQ(shown[0], '\\') << ch;
        EXPECT_EQ(shown_text(shown), shown) << ch;
    }
}

TEST(ShownTextTest, WrittenIntoRoomIsTheShownTextCut)
{
    const std::string texts[] = {
        "plain",
        "",
        "\n",
        "a\tb\x01c\x7f",
        std::string("\0x\0", 3),
        "Caf\x82\r\n",
        "\x1b[2J\x1b[31mred",
    };
    for (const std::string& text : texts) {
        const std::string shown = shown_text(text);
        // The rooms run from nothing to two more than needed, so a cut also falls inside an
        // escape: a newline in a room of 1 leaves just the backslash.
        for (std::size_t room = 0; room <= shown.size() + 2; ++room) {
            // The byte after the room is a guard; a terminating NUL written there would overwrite
            // its '#'.
            std::string out(room + 1, '#');
            std::size_t n = put_shown_text(out.data(), room, text);
            EXPECT_EQ(out.substr(0, n), shown.substr(0, room)) << text << " in " << room;
            EXPECT_EQ(out[room], '#') << "nothing past the room: " << text << " in " << room;
        }
    }
}

TEST(CaseTest, ConvertsAsciiLettersOnly)
{
    // Besides the letters come the neighbours of both ranges (@ [ ` {) and one byte above ASCII in
    // both its int forms: 0xE9 is 233 unsigned and 233 - 256 = -23 as a signed char.
    struct Case {
        int c;
        int up;
        int low;
    } cases[] = {
        {'a', 'A', 'a'},    {'z', 'Z', 'z'}, {'A', 'A', 'a'},    {'Z', 'Z', 'z'},
        {'m', 'M', 'm'},    {'1', '1', '1'}, {'@', '@', '@'},    {'[', '[', '['},
        {'`', '`', '`'},    {'{', '{', '{'}, {0xE9, 0xE9, 0xE9}, {0xC9, 0xC9, 0xC9},
        {0x82, 0x82, 0x82}, {-23, -23, -23}, {0, 0, 0},          {' ', ' ', ' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(charUp(c.c), c.up) << c.c;
        EXPECT_EQ(charLow(c.c), c.low) << c.c;
    }
}

// Whole texts: only ASCII letters change, code page 437 bytes stay as they are.
TEST(CharCase, TextsChangeOnlyAsciiLetters)
{
    EXPECT_EQ(upper_text("files-\x82\xe9 x1"), "FILES-\x82\xe9 X1");
    EXPECT_EQ(lower_text("FILES-\x90 X1"), "files-\x90 x1");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The last pair differs by 0x20, just as a letter's two cases do, so a comparison that merely
    // ignored that bit would wrongly call it equal.
    const Case cases[] = {
        {"FenMan", "fenman", true}, {"raid", "RAID", true},     {"", "", true},
        {"fenman", "fenma", false}, {"fenma", "fenman", false}, {"\x82", "\x90", false},
        {"a@", "A`", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_text_any_case(c.a, c.b), c.same) << c.a << " / " << c.b;
}

time_t realtime_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// Runs getDateTime under the time zone `tz` and returns its fields read as UTC seconds.
time_t date_time_as_utc(const char* tz, DateTime* dt)
{
    // TZ stays changed on return; the caller has to restore it.
    setenv("TZ", tz, 1);
    getDateTime(dt);
    tm fields{};
    fields.tm_year = dt->year - 1900;
    fields.tm_mon = dt->month - 1;
    fields.tm_mday = dt->day;
    fields.tm_hour = dt->hour;
    fields.tm_min = dt->minute;
    fields.tm_sec = dt->second;
    // timegm applies no zone, so the result is the true time plus the zone's offset.
    return timegm(&fields);
}

TEST(ClockTest, DateTimeIsTheLocalTimeOfTheZone)
{
    const char* old_tz = getenv("TZ");
    // Copied because the setenv calls below may invalidate what getenv returned; old_tz is
    // afterwards only tested for null.
    std::string saved = old_tz ? old_tz : "";
    struct Case {
        const char* tz;
        // Seconds east of UTC. TZ counts the other way: XYZ-5 is 18000 ahead, ABC+3:30 is 12600
        // behind.
        long offset;
    } zones[] = {{"UTC0", 0}, {"XYZ-5", 5 * 3600}, {"ABC+3:30", -(3 * 3600 + 1800)}};
    for (const Case& z : zones) {
        DateTime dt{};
        // The clock that getDateTime reads: time() can lag it by a tick at a second's turn.
        time_t before = realtime_seconds();
        // Taken between two clock readings, so the time less its offset must lie from before to
        // after, even when a second turns meanwhile.
        time_t shown = date_time_as_utc(z.tz, &dt);
        time_t after = realtime_seconds();
        EXPECT_GE(shown - z.offset, before) << z.tz;
        EXPECT_LE(shown - z.offset, after) << z.tz;
        EXPECT_GE(dt.month, 1);
        EXPECT_LE(dt.month, 12);
        EXPECT_GE(dt.day, 1);
        EXPECT_LE(dt.day, 31);
        EXPECT_LT(dt.hour, 24);
        EXPECT_LT(dt.minute, 60);
        EXPECT_LT(dt.second, 60);
        EXPECT_LT(dt.hundredths, 100);
        EXPECT_GE(dt.year, 2020);
    }
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored TZ for later tests.
    tzset();
}

}  // namespace
