/*
 * Builds a node directory from a description held in memory, runs fendo in it and reads the
 * results back from disk. config() and the add functions collect TOML tables; these reach
 * node.toml only when build_databases() writes them all and runs fendocfg on the file, which
 * toss() does before it starts fendo. TicText and the put functions fill the inbound beforehand,
 * and the readers of the log, the flow files and the TICs look at the files as they stand when
 * called.
 */
#include "support/toss_node.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "support/crc32_reference.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* NODE_DIRS[] = {"inbound", "ticout",  "newareas", "netmail",
                                     "dupes",   "holding", "outbound", "areas"};

void append_table(std::string* toml, const char* header, const TomlTable& table)
{
    *toml += std::string(header) + "\n";
    for (const auto& [key, value] : table)
        *toml += key + " = " + value + "\n";
    *toml += "\n";
}

}  // namespace

std::string toml_str(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string crc_hex(const std::string& data)
{
    char text[16];
    // %X pads nothing: 0x0000AB12 is written as "AB12". Eight digits and the NUL fit the buffer.
    snprintf(text, sizeof text, "%X", crc32_reference(data));
    return text;
}

std::string TicText::to_text() const
{
    std::string text = area.empty() ? "" : "Area " + area + "\r\n";
    text += "Origin " + from + "\r\nFrom " + from + "\r\nFile " + file + "\r\n";
    if (!replaces.empty())
        text += "Replaces " + replaces + "\r\n";
    text += "Desc " + desc + "\r\n";
    if (!crc.empty())
        text += "Crc " + crc + "\r\n";
    text += "Created by a test\r\nPath " + from + " 1703210000 Thu Dec 21 02:00:00 2023 UTC\r\n";
    text += "Seenby " + from + "\r\nPw " + pw + "\r\n";
    return text;
}

TossNodeDir::TossNodeDir()
{
    for (const char* d : NODE_DIRS)
        fs::create_directory(path(d));
    config_ = {
        {"inbound_dir", toml_str(path("inbound"))},
        {"tic_out_dir", toml_str(path("ticout"))},
        {"new_area_dir", toml_str(path("newareas"))},
        {"netmail_dir", toml_str(path("netmail"))},
        {"dupe_dir", toml_str(path("dupes"))},
        {"holding_dir", toml_str(path("holding"))},
        {"log_path", toml_str(path("fendo.log"))},
        {"log_levels", "[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"},
        {"crc_check", "true"},
        {"dupe_check", "true"},
        {"outbound_type", "1"},
        {"akas", "[" + toml_str(OUR_AKA) + "]"},
    };
    // The uplink is the first node record; a test's own add_node calls follow it, and add_area
    // connects each area to it by default.
    add_node(UPLINK, UPLINK_PW, "A");
}

void TossNodeDir::add_area(const std::string& tag, const TomlTable& changes)
{
    std::string area_dir = path("areas/" + tag);
    fs::create_directories(area_dir);
    TomlTable area = {
        {"name", toml_str(tag)},
        {"description", toml_str("Files of " + tag)},
        {"directory", toml_str(area_dir)},
        {"group", toml_str("A")},
        {"connected", "[" + toml_str(UPLINK) + "]"},
    };
    // Values from `changes` win over the standard ones, and new keys are added. A changed
    // "directory" is not created here; only areas/<tag> is.
    for (const auto& [key, value] : changes)
        area[key] = value;
    areas_.push_back(area);
}

void TossNodeDir::add_node(const std::string& address, const std::string& password,
                           const std::string& groups, const TomlTable& changes)
{
    TomlTable node = {{"address", toml_str(address)},
                      {"password", toml_str(password)},
                      {"groups", toml_str(groups)}};
    for (const auto& [key, value] : changes)
        node[key] = value;
    nodes_.push_back(node);
}

void TossNodeDir::put(const std::string& rel, const std::string& content) const
{
    write_file(path(rel), content);
}

void TossNodeDir::put_file_and_tic(const TicText& tic, const std::string& tic_name) const
{
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put_tic(tic, tic_name);
}

void TossNodeDir::put_tic(const TicText& tic, const std::string& tic_name) const
{
    put("inbound/" + tic_name, tic.to_text());
}

RunResult TossNodeDir::toss()
{
    // Built anew before each run, so a setting changed between two tosses takes effect in the
    // second.
    build_databases();
    return run_fendo({}, dir.path());
}

void TossNodeDir::build_databases()
{
    std::string toml;
    // Tables of one kind are written in the order they were added, which gives the first report
    // its number 0; the keys within a table come out sorted, as TomlTable is a map.
    append_table(&toml, "[config]", config_);
    for (const TomlTable& report : reports_)
        append_table(&toml, "[[report]]", report);
    append_table(
        &toml, "[[domain]]",
        {{"name", toml_str("fidonet")}, {"zone", "2"}, {"outbound", toml_str(path("outbound"))}});
    for (const TomlTable& area : areas_)
        append_table(&toml, "[[area]]", area);
    for (const TomlTable& node : nodes_)
        append_table(&toml, "[[node]]", node);
    put("node.toml", toml);

    RunResult built = run_fendocfg({"build", path("node.toml"), "-C", dir.path()}, dir.path());
    EXPECT_EQ(built.exit_code, 0) << built.out << built.err << toml;
}

std::vector<std::string> TossNodeDir::log_lines() const
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(path("fendo.log")));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool TossNodeDir::logged(char marker, const std::string& text) const
{
    static const std::regex stamp("^. \\d\\d [A-Z][a-z][a-z] \\d\\d:\\d\\d:\\d\\d FENDO (.*)$");
    for (const std::string& line : log_lines()) {
        std::smatch m;
        // The pattern accepts any first character and the marker is compared by itself, so a
        // marker like '+' needs no escaping. For '+' and "Done", the line "+ 21 Dec 02:00:00 FENDO
        // Done" matches, while one that ends in "Done." does not.
        if (!line.empty() && line[0] == marker && std::regex_match(line, m, stamp) && m[1] == text)
            return true;
    }
    return false;
}

std::string TossNodeDir::logged_summary() const
{
    static const std::regex summary("^\\+ .* FENDO (Tossed .*)$");
    std::string text;
    for (const std::string& line : log_lines()) {
        std::smatch m;
        // Each match overwrites the one before, so after several tosses the last summary remains.
        if (std::regex_match(line, m, summary))
            text = run_time_masked(m[1]);
    }
    return text;
}

std::vector<std::string> TossNodeDir::names_in(const std::string& rel) const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path(rel)))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TossNodeDir::flow_lines(const std::string& rel) const
{
    return split_lines(read_file(path(rel)), "\n");
}

std::vector<std::vector<std::string>> TossNodeDir::sent_tics(const std::string& rel) const
{
    std::vector<std::vector<std::string>> tics;
    // The rest of a "^" line is used as a path just as it stands. A TIC that cannot be read still
    // counts, as an empty list of lines, because read_file returns "" for it.
    for (const std::string& line : flow_lines(rel))
        if (line.starts_with("^"))
            tics.push_back(split_lines(read_file(line.substr(1)), "\r\n"));
    return tics;
}

std::string run_time_masked(const std::string& line)
{
    static const std::regex time("; \\d+\\.\\d s$");
    // Looks for "Tossed " anywhere, so a whole log line is masked as well as the bare text that
    // logged_summary passes. The pattern is tied to the end of the line and wants one decimal: ";
    // 12.5 s" becomes "; T s".
    if (line.find("Tossed ") == std::string::npos)
        return line;
    return std::regex_replace(line, time, "; T s");
}
