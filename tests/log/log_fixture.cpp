/*
 * Gives a test a closed log with an empty path and all switches off, then opens a log in its
 * temporary directory and reads it back as lines. The log settings are global, so SetUp and
 * TearDown both close the log before clearing its path. open_at sets the path before opening.
 */
#include "log_fixture.h"

#include <cstring>

#include "core/config.h"
#include "log/log.h"
#include "system/fixed_field.h"

void LogFixture::SetUp()
{
    close_log();
    set_field(cf.log_path, "");
    std::memset(cf.log_levels, 0, sizeof cf.log_levels);
}

void LogFixture::TearDown()
{
    close_log();
    set_field(cf.log_path, "");
}

void LogFixture::open_at(const std::string& name)
{
    set_field(cf.log_path, dir / name);
    open_log();
}

std::vector<std::string> LogFixture::log_lines(const std::string& name) const
{
    std::string content = read_file(dir / name);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            // The unfinished line is still returned, and the loop then ends.
            ADD_FAILURE() << "last log line has no line end";
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        if (line.empty() || line.back() != '\r')
            ADD_FAILURE() << "log line without CR LF: " << line;
        else
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
