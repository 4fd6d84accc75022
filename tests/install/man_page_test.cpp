// The built manual pages render without a warning, and hold the sections a reader looks
// for; the pages name every switch of fendo's help screens and every fendocfg command.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "installed_files.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

struct Renderer {
    const char* name;
    std::vector<std::string> command;  // the page's path is appended
};

// man as a reader runs it, with man-db's warnings on, and groff with every warning.
const Renderer RENDERERS[] = {
    {"man", {"/usr/bin/env", "MANWIDTH=80", "/usr/bin/man", "--warnings", "-E", "UTF-8", "-l"}},
    {"groff", {"/usr/bin/groff", "-ww", "-z", "-man", "-Tutf8"}},
};

RunResult render(const Renderer& renderer, const std::string& page, const std::string& cwd)
{
    std::vector<std::string> args(renderer.command.begin() + 1, renderer.command.end());
    args.push_back(page);
    return run_program(renderer.command.front(), args, cwd);
}

// The built page named `name` ("fendo.1"), or "".
std::string built_page(const std::string& name)
{
    for (const std::string& page : built_man_pages())
        if (page.size() > name.size() &&
            page.compare(page.size() - name.size() - 1, name.size() + 1, "/" + name) == 0)
            return page;
    return "";
}

TEST(ManPages, RenderWithoutWarnings)
{
    TempDir cwd;
    ASSERT_EQ(built_man_pages().size(), 2u) << FENDO_MAN_PAGES;
    for (const std::string& page : built_man_pages()) {
        for (const Renderer& renderer : RENDERERS) {
            RunResult r = render(renderer, page, cwd.path());
            EXPECT_EQ(r.exit_code, 0) << renderer.name << " " << page << "\n" << r.err;
            EXPECT_EQ(r.err, "") << renderer.name << " " << page;
        }
        RunResult text = render(RENDERERS[0], page, cwd.path());
        for (const char* section :
             {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"})
            EXPECT_NE(text.out.find("\n" + std::string(section) + "\n"), std::string::npos)
                << page << " lacks " << section << "\n"
                << text.out;
    }
}

// The SYNOPSIS section of a rendered page.
std::string synopsis_of(const std::string& page)
{
    std::size_t start = page.find("\nSYNOPSIS\n");
    std::size_t end = page.find("\nDESCRIPTION\n");
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return page.substr(start, end - start);
}

// True when `text` holds `word` not followed by a letter or digit.
bool mentions(const std::string& text, const std::string& word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if (at + word.size() == text.size() ||
            !std::isalnum(static_cast<unsigned char>(text[at + word.size()])))
            return true;
    return false;
}

// The words of `text` that look like a switch of fendo's help screens ("/NOMGR", "/f").
std::set<std::string> switches_in(const std::string& text)
{
    std::set<std::string> found;
    static const std::regex word(R"((^|\s)((/|--?)[A-Za-z?]+)\b)");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
        found.insert((*it)[2]);
    return found;
}

TEST(ManPages, FendoPageNamesEverySwitchOfTheHelpScreens)
{
    TempDir cwd;
    std::string synopsis = synopsis_of(render(RENDERERS[0], built_page("fendo.1"), cwd.path()).out);
    ASSERT_NE(synopsis, "");
    std::set<std::string> switches;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/?"}, {"/HATCH", "/?"}}) {
        RunResult help = run_fendo(args, cwd.path());
        ASSERT_EQ(help.exit_code, 0) << help.out;
        switches.merge(switches_in(help.out));
    }
    EXPECT_TRUE(switches.count("/NOMGR") && switches.count("--nomgr") && switches.count("/f"))
        << "help screens changed?";
    for (const std::string& s : switches)
        EXPECT_TRUE(mentions(synopsis, s))
            << s << " is on the help screen but not in fendo(1)'s synopsis\n"
            << synopsis;
}

TEST(ManPages, FendocfgPageNamesEveryCommand)
{
    TempDir cwd;
    std::string synopsis =
        synopsis_of(render(RENDERERS[0], built_page("fendocfg.1"), cwd.path()).out);
    ASSERT_NE(synopsis, "");
    RunResult help = run_fendocfg({"--help"}, cwd.path());
    ASSERT_EQ(help.exit_code, 0) << help.err;
    std::string commands = help.out.substr(help.out.find("Subcommands:"));
    static const std::regex command(R"(\n  ([a-z]+) )");
    int count = 0;
    for (std::sregex_iterator it(commands.begin(), commands.end(), command), end; it != end;
         ++it, ++count)
        EXPECT_TRUE(mentions(synopsis, "fendocfg " + (*it)[1].str()))
            << (*it)[1] << " is a command of fendocfg but not in fendocfg(1)'s synopsis";
    EXPECT_GE(count, 2) << help.out;
}

}  // namespace
