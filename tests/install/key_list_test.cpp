// fendocfg(1) is where the keys of the node description are described: its source lists every
// key that fendocfg reads, in the section of its table, with the default that fendocfg gives
// a key left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "record_layout.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

// For each table ("config", "area", ...) of the page, its keys and the default the page
// gives each ("" for a key without one). An entry is a line `*key*` or `*key* = DEFAULT`
// below a heading `## [table]` or `## [[table]]`.
using PageKeys = std::map<std::string, std::map<std::string, std::string>>;

std::string unescaped(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

PageKeys page_keys(const std::string& source)
{
    PageKeys keys;
    std::string table;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0)
            table.clear();
        if (line.rfind("## [", 0) == 0) {
            table = line.substr(4);
            while (!table.empty() && (table.front() == '[' || table.back() == ']')) {
                if (table.front() == '[')
                    table.erase(0, 1);
                if (!table.empty() && table.back() == ']')
                    table.pop_back();
            }
            continue;
        }
        if (table.empty() || line.size() < 3 || line[0] != '*')
            continue;
        std::size_t end = line.find('*', 1);
        if (end == std::string::npos)
            continue;
        std::string key = line.substr(1, end - 1);
        std::string rest = line.substr(end + 1);
        keys[table][key] = rest.rfind(" = ", 0) == 0 ? unescaped(rest.substr(3)) : "";
    }
    return keys;
}

// The keys and values that `fendocfg dump` prints per table, for the first record of each.
PageKeys dumped_keys(const std::string& dump)
{
    PageKeys keys;
    std::string table;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[", 0) == 0) {
            std::string name = line.substr(0, line.find(']'));
            name.erase(0, name.find_first_not_of('['));
            table = keys.count(name) ? "" : name;
            continue;
        }
        std::size_t eq = line.find(" = ");
        if (!table.empty() && eq != std::string::npos && line[0] != '#')
            keys[table][line.substr(0, eq)] = line.substr(eq + 3);
    }
    return keys;
}

const PageKeys& documented()
{
    static const PageKeys keys =
        page_keys(read_file(std::string(FENDO_SOURCE_DIR) + "/doc/fendocfg.1.scd"));
    return keys;
}

TEST(KeyList, PageDescribesEveryKeyInItsTable)
{
    const RecordLayout* layouts[] = {&CONFIG_LAYOUT, &REPORT_LAYOUT, &DOMAIN_LAYOUT, &AREA_LAYOUT,
                                     &NODE_LAYOUT};
    for (const RecordLayout* layout : layouts) {
        ASSERT_TRUE(documented().count(layout->table)) << "no section [" << layout->table << "]";
        const auto& keys = documented().at(layout->table);
        for (const FieldDef& field : layout->fields)
            EXPECT_TRUE(keys.count(field.key)) << layout->table << "." << field.key;
    }
    // The address lists behind the records.
    EXPECT_TRUE(documented().at("config").count("akas"));
    EXPECT_TRUE(documented().at("area").count("connected"));
}

// A node that gives only what has no default; its dump shows every default. The first of its
// two reports is all defaults (dump writes the reports up to the last one in use).
constexpr const char* BARE_NODE = R"([config]
akas = ["2:250/1"]
[[report]]
[[report]]
enabled = true
[[domain]]
name = "fidonet"
zone = 2
outbound = "out"
[[area]]
name = "AREA"
[[node]]
address = "2:250/2"
)";

// The keys the bare node gives, which therefore show no default in its dump.
const std::map<std::string, std::vector<std::string>> GIVEN = {
    {"config", {"akas"}},
    {"domain", {"name", "zone", "outbound"}},
    {"area", {"name", "connected"}},
    {"node", {"address"}},
};

TEST(KeyList, PageGivesTheDefaultsFendocfgWrites)
{
    TempDir node;
    write_file(node / "node.toml", BARE_NODE);
    RunResult built = run_fendocfg({"build", "node.toml"}, node.path());
    ASSERT_EQ(built.exit_code, 0) << built.err;
    RunResult dump = run_fendocfg({"dump"}, node.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;

    PageKeys dumped = dumped_keys(dump.out);
    ASSERT_EQ(dumped.size(), 5u) << dump.out;
    for (const auto& [table, keys] : dumped) {
        for (const auto& [key, value] : keys) {
            auto given = GIVEN.find(table);
            bool is_given =
                given != GIVEN.end() &&
                std::find(given->second.begin(), given->second.end(), key) != given->second.end();
            ASSERT_TRUE(documented().count(table)) << table;
            auto entry = documented().at(table).find(key);
            ASSERT_TRUE(entry != documented().at(table).end()) << table << "." << key;
            if (is_given)
                EXPECT_EQ(entry->second, "") << table << "." << key << " has no default";
            else
                EXPECT_EQ(entry->second, value) << table << "." << key;
        }
    }
}

}  // namespace
