// The text of the hatch's record: every value reads back exactly, whatever blanks or
// characters it holds, and only whole lines of a whole head count.
#include "hatch/hatch_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One case: the values of a record, and a name that becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct RoundTrip {
    const char* name;
    HatchIdentity hatch;
    std::vector<HatchTic> tics;
    std::vector<std::string> served;
};

// The values are picked to break a careless format. Unescaped, the long description "%\nSENT
// 1:1/1" would end its line and add a served system that never was, and "A%41" would come back as
// "AA" if the percent sign itself were not escaped.
const RoundTrip ROUND_TRIPS[] = {
    {"Plain",
     {"TESTFILE", "/srv/files/NEWFILE.ZIP", 1234, 0x7EBD368C, "A new file", "", {}},
     {{"2:280/3", "/srv/ticout\\TK000001.TIC"}},
     {}},
    {"BlanksEverywhere",
     {"MY FILES",
      "/srv/my files/NEW.ZIP",
      0,
      0,
      "  two  blanks  ",
      "OLD.ZIP ",
      {" a long  one ", "REPLACES X"}},
     {{"3:100/1@other net", "/srv/tic out/TK 1.TIC"}, {" ", " "}},
     {"2:280/3", "3:100/1@other net"}},
    {"PercentAndControlCharacters",
     {"A%41", "/srv/%2F/N.ZIP", 7, 0xFFFFFFFF, "a\r\nPw X\x1b[2J\x7f%", "\t", {"%\nSENT 1:1/1"}},
     {{"%20", "a\nb%"}},
     {"2:280/3\n", "%"}},
    {"EmptyDescriptions", {"X", "f", 1, 1, "", "", {"", ""}}, {}, {"1:1/1"}},
    {"LongNames",
     {"X",
      "/srv/" + std::string(255, 'n'),
      1,
      1,
      "d",
      std::string(255, 'o'),
      {std::string(300, 'l'), "second"}},
     {},
     {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip; without it a failing case is printed as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

class HatchRecordText : public ::testing::TestWithParam<RoundTrip> {};

// The text is put together in the order head, TICs, served systems. BlanksEverywhere makes 6 + 2 +
// 2 + 2 = 12 lines: six of the head, then two each for the long description, the TICs and the
// served systems.
TEST_P(HatchRecordText, ReadsBackWhatItWrote)
{
    const RoundTrip& c = GetParam();
    std::string text = hatch_record_head(c.hatch, "67a1.0f.1c.1");
    for (const HatchTic& tic : c.tics)
        text += hatch_record_tic(tic.address, tic.tic);
    for (const std::string& address : c.served)
        text += hatch_record_served(address);
    // One line per value (a TIC's two in one): none of them breaks a line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<long>(6 + c.hatch.long_desc.size() + c.tics.size() + c.served.size()));
    std::unique_ptr<HatchRecord> parsed = parse_hatch_record(text);
    ASSERT_NE(parsed, nullptr) << text;
    EXPECT_TRUE(parsed->hatch == c.hatch) << text;
    EXPECT_EQ(parsed->id, "67a1.0f.1c.1");
    // Compared singly as well, so that a failure shows which value differs.
    EXPECT_EQ(parsed->hatch.area, c.hatch.area);
    EXPECT_EQ(parsed->hatch.desc, c.hatch.desc);
    EXPECT_EQ(parsed->hatch.long_desc, c.hatch.long_desc);
    EXPECT_EQ(parsed->tics, c.tics);
    EXPECT_EQ(parsed->served, c.served);
}

INSTANTIATE_TEST_SUITE_P(Hatch, HatchRecordText, ::testing::ValuesIn(ROUND_TRIPS),
                         [](const auto& info) { return std::string(info.param.name); });

// Has two long description lines, so that a cut which loses them must not pass for a whole hatch
// without any.
const HatchIdentity STANDARD = {"TESTFILE", "/srv/NEWFILE.ZIP",           10, 0xABC, "A new file",
                                "",         {"First line", "Second line"}};

// The last line lacks its newline, so its address may be cut too: "2:280/4" could be the start of
// "2:280/41". It must not count as served.
TEST(HatchRecordCut, OnlyWholeLinesCount)
{
    std::string text = hatch_record_head(STANDARD, "1") + hatch_record_served("2:280/3");
    std::unique_ptr<HatchRecord> parsed = parse_hatch_record(text + "SENT 2:280/4");
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->served, std::vector<std::string>{"2:280/3"});
}

TEST(HatchRecordCut, HeadWithoutEveryLineIsNoHatch)
{
    // The cuts run from the empty text to the head without its final newline.
    const std::string head = hatch_record_head(STANDARD, "1");
    // Cut within each of its lines, and at the end of each but the last.
    for (std::size_t end = 0; end < head.size(); ++end)
        EXPECT_EQ(parse_hatch_record(head.substr(0, end)), nullptr) << head.substr(0, end);
    EXPECT_NE(parse_hatch_record(head), nullptr);
}

TEST(HatchRecordCut, BrokenValuesAreNoHatch)
{
    // Each text differs from the valid one below in a single line.
    const std::string cases[] = {
        "ID 1\nAREA X\nFILE f\nDATA 10\nDESC d\nREPLACES \n",           // no CRC
        "ID 1\nAREA X\nFILE f\nDATA 10 ABC junk\nDESC d\nREPLACES \n",  // more than size and CRC
        "ID 1\nAREA X%4\nFILE f\nDATA 10 ABC\nDESC d\nREPLACES \n",     // a cut escape
        "ID 1\nAREA X%zz\nFILE f\nDATA 10 ABC\nDESC d\nREPLACES \n",    // no hex digits
    };
    for (const std::string& text : cases)
        EXPECT_EQ(parse_hatch_record(text), nullptr) << text;
    // The same text unbroken is read, so the refusals above come from the broken values and not
    // from the rest of the text.
    EXPECT_NE(parse_hatch_record("ID 1\nAREA X\nFILE f\nDATA 10 ABC\nDESC d\nREPLACES \n"),
              nullptr);
}

}  // namespace
