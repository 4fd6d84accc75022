// Expansion of %-keyword templates for file-list entries and report lines.
#include "listing/template.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "system/fixed_field.h"

namespace {

// Expands templates such as "%12NAME% [00] %DESC%" from a TIC and an area record, and reads a
// description back out of a finished entry. translate_line makes a single line,
// translate_list_entry adds the spacing after long names and the continuation lines, and
// list_entry_desc goes the opposite way. Three parameterized suites run one body over a table, so
// a new case there is a new row. Single tests cover null records, unterminated fields and extreme
// widths.
struct TemplateCase {
    const char* tmpl;
    const char* expected;
};

class TranslateLine : public ::testing::TestWithParam<TemplateCase> {
protected:
    TranslateLine()
    {
        set_file_name(&tic, "MYFILE.ZIP");
        set_field(tic.file_desc, "A test");
        tic.file_size = 1234;
        set_field(area.name, "PICS");
        set_field(area.description, "Pictures of the week");
    }

    // total_size is not set by the constructor, so the %TOTAL_SIZE% row sees its initial 0.
    TicFile tic;
    AreaRecord area{};
};

TEST_P(TranslateLine, Expands)
{
    // Filled beforehand to show that the result replaces the old content and is not appended to
    // it.
    std::string out = "left over";
    translate_line(GetParam().tmpl, &tic, &area, &out);
    EXPECT_EQ(out, GetParam().expected);
}

// A number pads on the right and a ! before it pads on the left, so %!8FILE_SIZE% puts four blanks
// before 1234. A width never cuts: %5NAME% still gives all 10 characters. An unknown keyword
// becomes empty but keeps its width, which is why "%12 NAME%" gives 12 blanks. Two percent signs
// in a row are an empty keyword, not an escaped sign. A keyword must match in full, so neither
// NAMES nor ARE counts, and the closing sign may be missing at the end of the template.
INSTANTIATE_TEST_SUITE_P(
    Templates, TranslateLine,
    ::testing::Values(TemplateCase{"%12NAME% [00] %DESC%", "MYFILE.ZIP   [00] A test"},
                      TemplateCase{"%!8FILE_SIZE%", "    1234"},
                      TemplateCase{"%!12NAME%|", "  MYFILE.ZIP|"},
                      TemplateCase{"%5NAME%|", "MYFILE.ZIP|"},
                      TemplateCase{"%!5NAME%|", "MYFILE.ZIP|"},
                      TemplateCase{"no fields [00] here", "no fields [00] here"},
                      TemplateCase{"File: %NAME", "File: MYFILE.ZIP"},
                      TemplateCase{"File: %!12NAME", "File:   MYFILE.ZIP"},
                      TemplateCase{"%12 NAME%|", "            |"}, TemplateCase{"a%FOO%b", "ab"},
                      TemplateCase{"a%6FOO%b", "a      b"}, TemplateCase{"100%% sure", "100 sure"},
                      TemplateCase{"%", ""}, TemplateCase{"%!", ""},
                      TemplateCase{"%AREA% - %AREA_DESC%", "PICS - Pictures of the week"},
                      TemplateCase{"%TOTAL_SIZE%", "0"},
                      TemplateCase{"%name% %Desc% %File_Size% %area% %Area_Desc%",
                                   "MYFILE.ZIP A test 1234 PICS Pictures of the week"},
                      TemplateCase{"%NAMES%%ARE%", ""}));

TEST(TranslateLineValues, TotalSizeIsTheRecordsTotal)
{
    TicFile totals;
    totals.total_size = 98765;
    std::string out;
    // The area may be null when the template has no area field. Five digits in a width of 8 bring
    // three blanks, after the one in the template.
    translate_line("Total: %!8TOTAL_SIZE% bytes", &totals, nullptr, &out);
    EXPECT_EQ(out, "Total:    98765 bytes");
}

TEST(TranslateLineValues, MissingRecordsGiveEmptyValues)
{
    std::string out;
    // Without a record the size is empty too, not 0, while the width of %4DESC% still gives its
    // four blanks.
    translate_line("[%NAME%][%AREA%][%4DESC%][%FILE_SIZE%]", nullptr, nullptr, &out);
    EXPECT_EQ(out, "[][][    ][]");
}

TEST(TranslateLineValues, LongEntryIsKeptWhole)
{
    TicFile tic;
    set_file_name(&tic, "MYFILE.ZIP");
    // The 18 characters before the description bring the line to 273, more than the 256 bytes of
    // the description field itself.
    std::string desc(255, 'd');
    set_field(tic.file_desc, desc);
    AreaRecord area{};
    std::string out;
    translate_line("%12NAME% [00] %DESC%", &tic, &area, &out);
    EXPECT_EQ(out, "MYFILE.ZIP   [00] " + desc);
}

TEST(TranslateLineValues, FieldsWithoutTerminatorAreReadToTheirWidth)
{
    TicFile tic;
    // Every byte is filled, so no zero ends the text. Reading must stop at the field's width, 256
    // for the description and 21 for the area name.
    for (char& c : tic.file_desc)
        c = 'D';
    AreaRecord area{};
    for (char& c : area.name)
        c = 'A';
    std::string out;
    translate_line("%DESC%/%AREA%", &tic, &area, &out);
    EXPECT_EQ(out, std::string(256, 'D') + "/" + std::string(21, 'A'));
}

TEST(TranslateLineValues, HugeWidthIsCappedAtTheLongestLine)
{
    TicFile tic;
    set_file_name(&tic, "MYFILE.ZIP");
    std::string out;
    // The width has more digits than a 64-bit integer can hold, so it must be capped while it is
    // read. The name's 10 characters count towards TEMPLATE_MAX_WIDTH.
    translate_line("%99999999999999999999999NAME%|", &tic, nullptr, &out);
    EXPECT_EQ(out, "MYFILE.ZIP" + std::string(TEMPLATE_MAX_WIDTH - 10, ' ') + "|");
}

}  // namespace

namespace {

// A TIC of `name` with the description "A test" and the TIC lines `lines`.
struct EntryCase {
    // Also becomes the test's name, so labels must still differ once their other characters are
    // turned into underscores.
    const char* label;
    const char* name;
    const char* tmpl;
    std::vector<std::string> lines;
    std::string expected;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.label;
}

class TranslateListEntry : public ::testing::TestWithParam<EntryCase> {};

// At 26 characters it is longer than the 12 of an 8.3 name. The cases keep pointers from c_str(),
// so it must neither change nor go away while the tests run.
const std::string LONG = "averylongfilename-2026.zip";

TEST_P(TranslateListEntry, GivesTheEntryAndItsContinuationLines)
{
    const EntryCase& c = GetParam();
    TicFile* tic = new_tic();
    set_file_name(tic, c.name);
    set_field(tic->file_desc, "A test");
    // Points at the link to fill next, first the head and then each line's next, so the lines keep
    // their order and the first needs no special case.
    TicLine** tail = &tic->lines;
    for (const std::string& text : c.lines) {
        *tail = new_tic_line(text.c_str(), TL_PLAIN);
        tail = &(*tail)->next;
    }
    AreaRecord area{};
    std::string out = "left over";
    translate_list_entry(c.tmpl, tic, &area, &out);
    // EXPECT and not ASSERT, as leaving the test here would skip free_tic.
    EXPECT_EQ(out, c.expected);
    free_tic(tic);
}

// Only the two LDesc lines may come out, whatever their case. One blank after the keyword is
// dropped, so the second line keeps one of its two.
const std::vector<std::string> TWO_LDESC = {"Desc A test", "LDesc first line", "Size 12",
                                            "ldesc  second line"};

// After a long name the padding and blanks shrink to one blank, or to none at the end of the line;
// a name of exactly 12 characters gets no such blank. Continuation lines start in the column of
// the description: 18 for "MYFILE.ZIP   [00] ", and 26 + 6 = 32 for the long name. Without a
// description the column of the keyword counts, 13 in "%12NAME% %LDESC%". At column 0 one blank is
// still put in front, so that the line does not look like an entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, TranslateListEntry,
    ::testing::Values(EntryCase{"8.3 name as translate_line",
                                "MYFILE.ZIP",
                                "%12NAME% [00] %DESC%",
                                {},
                                "MYFILE.ZIP   [00] A test"},
                      EntryCase{"12 characters run into the next field as always",
                                "ABCDEFGH.ZIP",
                                "%12NAME%%DESC%",
                                {},
                                "ABCDEFGH.ZIPA test"},
                      EntryCase{"long name and one blank",
                                LONG.c_str(),
                                "%12NAME% [00] %DESC%",
                                {},
                                LONG + " [00] A test"},
                      EntryCase{"long name gets a blank before the next field",
                                LONG.c_str(),
                                "%12NAME%%DESC%",
                                {},
                                LONG + " A test"},
                      EntryCase{"padding after a long name goes",
                                LONG.c_str(),
                                "%40NAME%|%DESC%",
                                {},
                                LONG + " |A test"},
                      EntryCase{"nothing after a long name", LONG.c_str(), "%40NAME%   ", {}, LONG},
                      EntryCase{"LDesc lines only with the keyword", "MYFILE.ZIP",
                                "%12NAME% [00] %DESC%", TWO_LDESC, "MYFILE.ZIP   [00] A test"},
                      EntryCase{"LDesc lines under the description", "MYFILE.ZIP",
                                "%12NAME% [00] %DESC%%LDESC%", TWO_LDESC,
                                "MYFILE.ZIP   [00] A test\n" + std::string(18, ' ') +
                                    "first line\n" + std::string(18, ' ') + " second line"},
                      EntryCase{"keyword in any case, no LDesc lines",
                                "MYFILE.ZIP",
                                "%NAME% %DESC%%ldesc%",
                                {"Desc A test"},
                                "MYFILE.ZIP A test"},
                      EntryCase{
                          "LDesc under the description after a long name",
                          LONG.c_str(),
                          "%12NAME% [00] %DESC%%LDESC%",
                          {"LDesc more"},
                          LONG + " [00] A test\n" + std::string(LONG.size() + 6, ' ') + "more"},
                      EntryCase{"LDesc under the keyword without a description",
                                "MYFILE.ZIP",
                                "%12NAME% %LDESC%",
                                {"LDesc more"},
                                "MYFILE.ZIP   \n" + std::string(13, ' ') + "more"},
                      EntryCase{"LDesc at the start still indented",
                                "MYFILE.ZIP",
                                "%LDESC%%NAME%",
                                {"LDesc more"},
                                "MYFILE.ZIP\n more"},
                      EntryCase{"LDesc with an empty value",
                                "MYFILE.ZIP",
                                "%NAME% %DESC%%LDESC%",
                                {"LDesc"},
                                "MYFILE.ZIP A test\n" + std::string(11, ' ')}),
    [](const auto& info) {
        // Test names may not hold blanks or dots, so "8.3 name" becomes "8_3_name". The cast is
        // needed because isalnum is undefined for negative values.
        std::string name;
        for (char c : std::string(info.param.label))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TranslateLineValues, ReportLinesGiveTheLongNameWholeAndNoLDescLines)
{
    TicFile* tic = new_tic();
    set_file_name(tic, LONG);
    tic->lines = new_tic_line("LDesc more", TL_PLAIN);
    std::string out;
    // Unlike a list entry, a report line gets no blank after the long name, and %LDESC% expands to
    // nothing although the TIC has such a line.
    translate_line("%12NAME%%LDESC%|", tic, nullptr, &out);
    EXPECT_EQ(out, LONG + "|");
    free_tic(tic);
}

TEST(TemplateFields, LongDescFieldIsFoundInAnyCaseAndOnlyAsAField)
{
    EXPECT_TRUE(has_long_desc_field("%NAME% %DESC%%LDESC%"));
    // An alignment sign and a width before the keyword do not hide it, whereas the bare word
    // outside percent signs does not count.
    EXPECT_TRUE(has_long_desc_field("%NAME% %!4ldesc%"));
    EXPECT_FALSE(has_long_desc_field("%NAME% %DESC% LDESC"));
    EXPECT_FALSE(has_long_desc_field("%NAME% %DESC%"));
}

}  // namespace

namespace {

// An entry of a list written from a template, and the description read back from it.
struct DescCase {
    const char* label;
    const char* name;
    // The area's present template, which need not be the one the entry was written with.
    const char* tmpl;
    const char* entry;
    const char* desc;
};

void PrintTo(const DescCase& c, std::ostream* os)
{
    *os << c.label;
}

class ListEntryDesc : public ::testing::TestWithParam<DescCase> {};

TEST_P(ListEntryDesc, IsTheTextWhereTheDescriptionStands)
{
    const DescCase& c = GetParam();
    TicFile tic;
    set_file_name(&tic, c.name);
    // Size and area name are needed to work out the text after the description, such as " (1234
    // bytes, PICS)".
    tic.file_size = 1234;
    AreaRecord area{};
    set_field(area.name, "PICS");
    EXPECT_EQ(list_entry_desc(c.tmpl, &tic, &area, c.entry), c.desc);
}

// The template's text before and after %DESC% is matched against the entry, and what lies between
// is the description. If either side does not fit, or the template has no %DESC%, everything after
// the name and its blanks is returned. In "EmptyDescription" the entry lacks the template's last
// blank and still fits, giving "" and not "[00]".
INSTANTIATE_TEST_SUITE_P(
    Entries, ListEntryDesc,
    ::testing::Values(
        DescCase{"DownloadCounterBeforeIt", "MYFILE.ZIP", "%12NAME% [00] %DESC%",
                 "MYFILE.ZIP   [00] A test file", "A test file"},
        DescCase{"FieldsAfterIt", "MYFILE.ZIP", "%12NAME% %DESC% (%FILE_SIZE% bytes, %AREA%)",
                 "MYFILE.ZIP   A test (1234 bytes, PICS)", "A test"},
        DescCase{"LongNameClosedUp", "averylongfilename-2026.zip", "%12NAME% [00] %DESC%",
                 "averylongfilename-2026.zip [00] A long one", "A long one"},
        // The list has the one blank after a long name that the entry got.
        DescCase{"LongNameBlanksClosedUp", "averylongfilename-2026.zip", "%12NAME%    [00] %DESC%",
                 "averylongfilename-2026.zip [00] A long one", "A long one"},
        DescCase{"LongNameWithoutCounter", "averylongfilename-2026.zip", "%12NAME% %DESC%",
                 "averylongfilename-2026.zip A long one", "A long one"},
        DescCase{"EmptyDescription", "MYFILE.ZIP", "%12NAME% [00] %DESC%", "MYFILE.ZIP   [00]", ""},
        // Written from another template than the area has now: the words after the name.
        DescCase{"OtherTemplate", "MYFILE.ZIP", "%12NAME% [00] %DESC%",
                 "MYFILE.ZIP  An older entry", "An older entry"},
        // Its start fits, its end not: all words after the name, cut nowhere.
        DescCase{"OtherTemplateWithoutTheEnd", "MYFILE.ZIP", "%12NAME% [00] %DESC% (%FILE_SIZE%)",
                 "MYFILE.ZIP   [00] An older entry", "[00] An older entry"},
        DescCase{"NoDescField", "MYFILE.ZIP", "%NAME%", "MYFILE.ZIP  Some words", "Some words"},
        DescCase{"NameAlone", "MYFILE.ZIP", "%NAME%", "MYFILE.ZIP", ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
