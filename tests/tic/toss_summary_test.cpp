// The toss's summary line: counts in the singular and plural, and sizes as a sysop reads them.
#include "tic/toss_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "system/counted.h"

namespace {

// Checks the summary's wording in layers: size_text picks a unit, counted picks singular or
// plural, and summary_line joins such phrases with the run time into one sentence. The figures for
// areas and systems come from the number of entries in their containers, the others from plain
// fields.
TEST(TossSummary, SizesChooseTheUnitThatKeepsTheFigureBelow1024)
{
    struct Size {
        long long bytes;
        const char* text;
    };
    // The unit is settled after rounding: 1048575 bytes are 1023.999 KB, which would print as
    // 1024.0 KB, so it moves up to 1.0 MB. GB is the largest unit, so there the figure may pass
    // 1024.
    for (const Size& s :
         {Size{0, "0 bytes"}, Size{1, "1 byte"}, Size{1023, "1023 bytes"}, Size{1024, "1.0 KB"},
          Size{1536, "1.5 KB"}, Size{1024 * 1024 - 1, "1.0 MB"}, Size{3565158, "3.4 MB"},
          Size{5LL * 1024 * 1024 * 1024, "5.0 GB"}, Size{3000LL * 1024 * 1024 * 1024, "3000.0 GB"}})
        EXPECT_EQ(size_text(s.bytes), s.text) << s.bytes;
}

TEST(TossSummary, CountsReadInTheSingularForOne)
{
    EXPECT_EQ(counted(0, "TIC"), "0 TICs");
    EXPECT_EQ(counted(1, "TIC"), "1 TIC");
    EXPECT_EQ(counted(2, "message"), "2 messages");
    // The third argument gives the plural of words that do not simply add an s.
    EXPECT_EQ(counted(1, "entry", "entries"), "1 entry");
    EXPECT_EQ(counted(3, "entry", "entries"), "3 entries");
}

TEST(TossSummary, LineNamesEveryCount)
{
    TossSummary summary;
    summary.tossed = 12;
    summary.bytes = 3565158;
    summary.areas = {"A", "B"};
    summary.systems = {"2:1/1", "2:1/2", "2:1/3", "2:1/4", "2:1/5"};
    summary.bad = 1;
    summary.waiting = 3;
    // Seconds are rounded to one decimal: 0.42 gives 0.4, and 12.06 below gives 12.1.
    EXPECT_EQ(summary_line(summary, 0.42),
              "Tossed 12 files (3.4 MB) in 2 areas, sent to 5 systems; 1 bad, 3 waiting; 0.4 s");
    TossSummary one;
    one.tossed = 1;
    one.bytes = 1;
    one.areas = {"A"};
    one.systems = {"2:1/1"};
    EXPECT_EQ(summary_line(one, 12.06),
              "Tossed 1 file (1 byte) in 1 area, sent to 1 system; 0 bad, 0 waiting; 12.1 s");
}

// A retoss names the TICs it renamed, also none; a toss without one keeps the line above.
TEST(TossSummary, RetossCountsTheRenamedTics)
{
    struct Retoss {
        int retossed;
        const char* line;
    };
    for (const Retoss& r :
         {Retoss{0,
                 "Tossed 1 file (1 byte) in 1 area, sent to 0 systems; 0 retossed, 2 bad, 0 "
                 "waiting; 0.0 s"},
          Retoss{3,
                 "Tossed 1 file (1 byte) in 1 area, sent to 0 systems; 3 retossed, 2 bad, 0 "
                 "waiting; 0.0 s"}}) {
        TossSummary summary;
        summary.tossed = 1;
        summary.bytes = 1;
        summary.areas = {"A"};
        summary.bad = 2;
        // Assigning even 0 brings the clause into the line, so a field left unset must stay
        // distinct from zero.
        summary.retossed = r.retossed;
        EXPECT_EQ(summary_line(summary, 0), r.line) << r.retossed;
    }
}

}  // namespace
