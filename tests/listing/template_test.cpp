// Expansion of %-keyword templates for file-list entries and report lines.
#include "listing/template.h"

#include <gtest/gtest.h>

#include <string>

#include "system/fixed_field.h"

namespace {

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

    TicFile tic;
    AreaRecord area{};
};

TEST_P(TranslateLine, Expands)
{
    std::string out = "left over";
    translate_line(GetParam().tmpl, &tic, &area, &out);
    EXPECT_EQ(out, GetParam().expected);
}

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
    translate_line("Total: %!8TOTAL_SIZE% bytes", &totals, nullptr, &out);
    EXPECT_EQ(out, "Total:    98765 bytes");
}

TEST(TranslateLineValues, MissingRecordsGiveEmptyValues)
{
    std::string out;
    translate_line("[%NAME%][%AREA%][%4DESC%][%FILE_SIZE%]", nullptr, nullptr, &out);
    EXPECT_EQ(out, "[][][    ][]");
}

TEST(TranslateLineValues, LongEntryIsKeptWhole)
{
    TicFile tic;
    set_file_name(&tic, "MYFILE.ZIP");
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
    translate_line("%99999999999999999999999NAME%|", &tic, nullptr, &out);
    EXPECT_EQ(out, "MYFILE.ZIP" + std::string(TEMPLATE_MAX_WIDTH - 10, ' ') + "|");
}

}  // namespace
