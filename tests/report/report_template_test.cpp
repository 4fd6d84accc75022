// Template sections: found by their markers, cut at the next marker, translated line by line.
#include "report/report_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/area.h"
#include "core/tic_file.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

// The template `bytes` as a file, read as the reports read it.
std::string template_of(const TempDir& dir, const std::string& bytes)
{
    write_file(dir / "report.tpl", bytes);
    ReportDef def{};
    set_field(def.template_path, dir / "report.tpl");
    std::optional<std::string> text = read_template(def);
    EXPECT_TRUE(text);
    // A failed read is only a non-fatal failure here, so the caller goes on with an empty text and
    // its own comparison fails as well.
    return text.value_or("");
}

// Takes the length from the stream's position, so it must be called right after the last write,
// with the position still at the end.
std::string contents(FILE* f)
{
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    // A stream opened for update must be repositioned between writing and reading; without this
    // the read would also start at the end.
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    return bytes;
}

// One template and the section wanted from it. The description doubles as the source of the test
// name.
struct SectionCase {
    const char* what;
    // A string object rather than a C string, because one case carries a NUL inside the template
    // and passes an explicit length to keep it.
    std::string tmpl;
    const char* start;
    std::string written;
};

class TemplateSection : public ::testing::TestWithParam<SectionCase> {};

}  // namespace

TEST_P(TemplateSection, WritesTheTranslatedLinesOfTheSection)
{
    const SectionCase& c = GetParam();
    TicFile tic;
    set_file_name(&tic, "NEW.ZIP");
    // Longer than the 255 characters a translated line may have, so that in the %DESC%%NAME% case
    // the description alone fills the line and nothing of the name appears.
    set_field(tic.file_desc, std::string(300, 'd'));
    tic.file_size = 1234;
    AreaRecord area{};
    set_field(area.name, "UTILS");
    TempDir dir;
    std::string in = template_of(dir, c.tmpl);
    FILE* out = std::tmpfile();
    int written = tmplt_trans(in, c.start, SECTION_END, &tic, &area, out);
    std::string text = contents(out);
    EXPECT_EQ(text, c.written);
    // The return value counts the bytes written to the stream, line ends included; a missing
    // section gives 0.
    EXPECT_EQ(written, static_cast<int>(text.size()));
    std::fclose(out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateSection,
    ::testing::Values(
        SectionCase{"variables", "\\file\n%NAME% %FILE_SIZE% in %AREA%\n", SECTION_FILE,
                    "NEW.ZIP 1234 in UTILS\n"},
        SectionCase{"marker in any case, ends at the next backslash line",
                    "\\HEADER\nold\n\\FILE junk after the marker\none\ntwo\n\\other\nthree\n",
                    SECTION_FILE, "one\ntwo\n"},
        SectionCase{"first matching marker only", "\\file\nfirst\n\\file\nsecond\n", SECTION_FILE,
                    "first\n"},
        SectionCase{"missing section", "\\header\nH\n", SECTION_TRAILER, ""},
        SectionCase{"section to the end of a file without a last line end", "\\break\nlast",
                    SECTION_BREAK, "last"},
        SectionCase{"CR LF lines", "\\header\r\nH1\r\nH2\r\n", SECTION_HEADER, "H1\nH2\n"},
        SectionCase{"a long line is read in pieces, each kept whole",
                    "\\file\n" + std::string(300, 'x') + "\n", SECTION_FILE,
                    std::string(300, 'x') + "\n"},
        SectionCase{"no NUL reaches the text, it ends its piece",
                    std::string("\\file\nab\0cd\nef\n", 16), SECTION_FILE, "abef\n"},
        SectionCase{"a translated line is cut to 255 characters", "\\file\n%DESC%%NAME%\n",
                    SECTION_FILE, std::string(255, 'd') + "\n"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so blanks and punctuation are
        // dropped. Two descriptions must therefore still differ in their letters and digits.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST(TrailerSection, ShowsTheTotalAndNoFileOrAreaValues)
{
    TempDir dir;
    std::string in =
        template_of(dir,
                    "\\file\n%NAME%\n\\trailer\n%TOTAL_SIZE% [%NAME%%FILE_SIZE%%AREA%%DESC%]\n"
                    "\\break\nnot the trailer\n");
    FILE* out = std::tmpfile();
    // The total does not fit in 32 bits. The count is 10 digits, a blank, two brackets and the
    // line end: 14.
    EXPECT_EQ(trailer_trans(in, 5000000000LL, out), 14);
    EXPECT_EQ(contents(out), "5000000000 []\n");
    std::fclose(out);
}

TEST(TemplateFile, MissingOrUnnamedTemplateCannotBeOpened)
{
    TempDir dir;
    ReportDef def{};
    // The definition is value-initialised, so its template path is still empty.
    EXPECT_FALSE(read_template(def));
    set_field(def.template_path, dir / "none.tpl");
    EXPECT_FALSE(read_template(def));
}
