/*
 * Gives a test a directory of its own for the lifetime of a TempDir object, with helpers to fill,
 * read and list what lies there. The helpers are free functions that take plain paths and share no
 * state; temp_files_of filters the result of names_in.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fendo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text, const std::string& line_end)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line end at the very end adds no empty last line: "a\nb\n" split at "\n" gives "a" and
    // "b", while "\n\n" gives two empty lines.
    while (start < text.size()) {
        std::size_t end = text.find(line_end, start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + line_end.size();
    }
    return lines;
}

bool file_exists(const std::string& path)
{
    // symlink_status does not follow a link, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

std::set<std::string> temp_files_of(const std::string& dir, const std::string& file)
{
    std::set<std::string> found;
    // Only dots are escaped: "a.pkt" becomes the pattern "a\.pkt\.~.{6}", so `file` must hold no
    // other character special to a regular expression.
    const std::regex temp(std::regex_replace(file, std::regex("\\."), "\\.") + "\\.~.{6}");
    for (const std::string& name : names_in(dir))
        if (std::regex_match(name, temp))
            found.insert(name);
    return found;
}
