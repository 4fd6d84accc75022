// The name table of kept listings: names found in any letter case as they are added and taken
// out, through the table's growth and the clearing of names taken out.
#include "dosfs/name_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string name_of(int n)
{
    return "File" + std::to_string(n) + ".Zip";
}

TEST(NameTable, FindsNamesInAnyCaseThroughGrowthAndRemoval)
{
    constexpr int COUNT = 5000;
    NameTable table;
    for (int n = 0; n < COUNT; ++n)
        table.add(name_of(n));
    // Every other name goes, and comes back in another case for every fourth.
    for (int n = 0; n < COUNT; n += 2) {
        ASSERT_TRUE(table.remove(name_of(n))) << n;
        if (n % 4 == 0)
            table.add("FILE" + std::to_string(n) + ".ZIP");
    }
    EXPECT_EQ(table.size(), static_cast<std::size_t>(COUNT / 2 + COUNT / 4));
    EXPECT_FALSE(table.remove(name_of(0)));
    for (int n = 0; n < COUNT; ++n) {
        std::string asked = "file" + std::to_string(n) + ".zip";
        std::optional<std::string> expected;
        if (n % 2 == 1)
            expected = name_of(n);
        else if (n % 4 == 0)
            expected = "FILE" + std::to_string(n) + ".ZIP";
        EXPECT_EQ(table.first_match(asked), expected) << n;
        EXPECT_EQ(table.contains_exactly(name_of(n)), n % 2 == 1) << n;
    }
}

TEST(NameTable, OfSeveralCasesTheFirstInByteOrderIsFound)
{
    NameTable table;
    for (const char* name : {"name.txt", "Name.TXT", "NAME.txt", "other"})
        table.add(name);
    EXPECT_EQ(table.first_match("nAmE.TxT"), std::string("NAME.txt"));
    EXPECT_TRUE(table.remove("NAME.txt"));
    EXPECT_EQ(table.first_match("NAME.TXT"), std::string("Name.TXT"));
    EXPECT_FALSE(table.remove("NAME.TXT")) << "only the exact name is taken out";
    EXPECT_EQ(table.first_match("names.txt"), std::nullopt);
}

}  // namespace

namespace {

// Names that are the start of others, or hold them, are told apart by their length.
TEST(NameTable, NamesThatStartOthersAreToldApart)
{
    NameTable table;
    for (const char* name : {"AB", "ABC", "abcd", "B", "XABC"})
        table.add(name);
    table.remove("B");
    struct Case {
        const char* asked;
        bool exactly;
        std::optional<std::string> match;
    } cases[] = {
        {"AB", true, "AB"}, {"ABC", true, "ABC"},    {"abc", false, "ABC"},
        {"A", false, {}},   {"ABCD", false, "abcd"}, {"abcde", false, {}},
        {"B", false, {}},   {"XABC", true, "XABC"},  {"", false, {}},
        {"xab", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.contains_exactly(c.asked), c.exactly) << c.asked;
        EXPECT_EQ(table.first_match(c.asked), c.match) << c.asked;
    }
    // Many small tables, so that many a lookup of the start of a name meets the name.
    for (const char* end : {".ZIP", "A", "_1", ".TIC", "~"}) {
        for (int n = 0; n < 200; ++n) {
            NameTable small;
            const std::string start = "N" + std::to_string(n);
            small.add(start + end);
            EXPECT_FALSE(small.contains_exactly(start)) << start << end;
            EXPECT_EQ(small.first_match(start), std::nullopt) << start << end;
            EXPECT_TRUE(small.contains_exactly(start + end)) << start << end;
        }
    }
}

// A name asked with a '\0' in it is none of the names, though two names stored one after the
// other hold the same bytes. Many small tables, so that many a lookup meets the first name.
TEST(NameTable, NameWithNulIsNeverFound)
{
    for (int n = 0; n < 1000; ++n) {
        NameTable table;
        table.add("A" + std::to_string(n));
        table.add("B" + std::to_string(n));
        std::string asked = "A" + std::to_string(n) + '\0' + "B" + std::to_string(n);
        EXPECT_FALSE(table.contains_exactly(asked)) << n;
        EXPECT_EQ(table.first_match(asked), std::nullopt) << n;
    }
}

}  // namespace
