// Address text forms and comparisons.
#include "core/address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/core_test_util.h"

namespace {

// One row holds a text, whether str2addr accepts it, and the fields it must leave behind, which
// are checked for refused texts as well.
struct ParseCase {
    std::string text;
    bool ok;
    int zone, net, node, point;
    const char* domain;
};

// A number of -1 is a wildcard, and a missing point reads as 0. Domains come out in lower case
// with at most 10 characters and end at a '-' or '.'. Zone 70000 becomes 70000 - 65536 = 4464. In
// the long node row the first ten digits, 1234567890, leave 722 in 16 bits, and the ".5" is no
// longer read as a point.
const ParseCase kParseCases[] = {
    {"2:250/102", true, 2, 250, 102, 0, ""},
    {"2:250/102.7@FidoNet", true, 2, 250, 102, 7, "fidonet"},
    {"2:*", true, 2, -1, -1, -1, ""},
    {"2:*@FidoNet", true, 2, -1, -1, -1, "fidonet"},
    {"2:250/*@fidonet", true, 2, 250, -1, -1, "fidonet"},
    {"2:250/102.*", true, 2, 250, 102, -1, ""},
    {"2:250/102.*@net", true, 2, 250, 102, -1, "net"},
    {":1/2", true, 0, 1, 2, 0, ""},
    {"2:/5", true, 2, 0, 5, 0, ""},
    {"2:250/12ab.3", true, 2, 250, 12, 3, ""},
    {"2:250/ab", true, 2, 250, 0, 0, ""},
    {"2:250/1a2.4", true, 2, 250, 1, 4, ""},
    {"2:250/1@fido-net", true, 2, 250, 1, 0, "fido"},
    {"2:250/1@abcdefghijklmno", true, 2, 250, 1, 0, "abcdefghij"},
    {"2:250/1.2@fidonet.org", true, 2, 250, 1, 2, "fidonet"},
    {"2:250/102 and more", true, 2, 250, 102, 0, ""},
    {"2:250/", true, 2, 250, 0, 0, ""},
    // Numbers are reduced to 16 bits: 65535 is the wildcard -1, 65536 is 0.
    {"2:65535/65536", true, 2, -1, 0, 0, ""},
    {"1:2/3.65535", true, 1, 2, 3, -1, ""},
    {"70000:1/1", true, 4464, 1, 1, 0, ""},
    // The node run ends after 10 characters: the rest is behind the address.
    {"2:250/12345678901.5", true, 2, 250, 722, 0, ""},
    // Without ':' or '/' there is no address; what was read before stays.
    {"250/102", false, 250, 0, 0, 0, ""},
    {"2:250.102", false, 2, 250, 0, 0, ""},
    {"2:", false, 2, 0, 0, 0, ""},
    {"", false, 0, 0, 0, 0, ""},
    // Only the first 127 characters count: here the '/' lies beyond them.
    {"2:" + std::string(125, '0') + "/1", false, 2, 0, 0, 0, ""},
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesNumbersAndDomain)
{
    const ParseCase& c = GetParam();
    Address a;
    // The pattern makes a field that str2addr leaves unset show up: even the empty text must give
    // four zeros and an empty domain.
    std::memset(&a, 0x55, sizeof a);
    Address* result = str2addr(c.text.c_str(), &a);
    EXPECT_EQ(result != nullptr, c.ok);
    if (result) {
        EXPECT_EQ(result, &a);
    }
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.point, c.point);
    EXPECT_STREQ(a.domain, c.domain);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTest, testing::ValuesIn(kParseCases));

struct PrintCase {
    const char* text;
    int with_domain;
    const char* printed;
};

class PrintTest : public testing::TestWithParam<PrintCase> {};

// Printing does not restore a wildcard: "2:*" comes out as "2:-1/-1.-1". A point of 0 is left out,
// and with_domain 0 drops the domain but keeps the point.
TEST_P(PrintTest, WritesTextForm)
{
    const PrintCase& c = GetParam();
    Address a = addr(c.text);
    char buf[64];
    EXPECT_EQ(addr2str(buf, &a, c.with_domain), buf);
    EXPECT_STREQ(buf, c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrintTest,
    testing::Values(PrintCase{"2:250/102", 1, "2:250/102"},
                    PrintCase{"2:250/102.7@fidonet", 1, "2:250/102.7@fidonet"},
                    PrintCase{"2:250/102.7@fidonet", 0, "2:250/102.7"},
                    PrintCase{"2:*@fidonet", 1, "2:-1/-1.-1@fidonet"},
                    PrintCase{"2:250/102.0@x", 1, "2:250/102@x"}, PrintCase{"0:0/0", 1, "0:0/0"},
                    PrintCase{"1:32768/65535.9@a", 1, "1:-32768/-1.9@a"},
                    PrintCase{"32767:10/20.30@abcdefghij", 1, "32767:10/20.30@abcdefghij"}));

struct PairCase {
    const char* a;
    const char* b;
    // A side without a domain matches one that has a domain, while two different domains do not
    // match. Equality is therefore not transitive: 2:250/1 can equal two addresses that differ
    // from each other.
    int same;   // addr_compare
    // Domains do not count here, so fidonet against othernet gives 0 although the two are not the
    // same.
    int order;  // sign of addr_enum
};

class PairTest : public testing::TestWithParam<PairCase> {};

TEST_P(PairTest, ComparesAndOrders)
{
    const PairCase& c = GetParam();
    Address a = addr(c.a), b = addr(c.b);
    EXPECT_EQ(addr_compare(&a, &b), c.same);
    EXPECT_EQ(addr_compare(&b, &a), c.same);
    // Only one direction is checked, because a wrapped difference can keep its sign when the sides
    // are swapped: 32767 - (-1) and -1 - 32767 both give -32768 in 16 bits.
    int order = addr_enum(&a, &b);
    EXPECT_EQ((order > 0) - (order < 0), c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairTest,
    testing::Values(PairCase{"2:250/1@fidonet", "2:250/1", 1, 0},
                    PairCase{"2:250/1@fidonet", "2:250/1@othernet", 0, 0},
                    PairCase{"2:250/1@fidonet", "2:250/1@fidonet", 1, 0},
                    PairCase{"2:250/1", "2:250/2", 0, -1}, PairCase{"2:250/1.1", "2:250/1", 0, 1},
                    PairCase{"1:900/9", "2:1/1", 0, -1}, PairCase{"2:251/1", "2:250/999", 0, 1},
                    // -1 is an ordinary number: the wildcard matches nothing special.
                    PairCase{"2:*", "2:250/1", 0, -1}, PairCase{"2:*", "2:*", 1, 0},
                    // The difference is taken in 16 bits: 32767 - (-1) wraps to negative.
                    PairCase{"2:32767/1", "2:*", 0, -1}, PairCase{"2:*", "2:32767/1", 0, -1}));

TEST(AddressCompare, IgnoresBytesBehindTheDomain)
{
    Address a = addr("2:250/1@fido");
    Address b = a;
    // The terminator of "fido" is at index 4, so index 5 is the first byte behind it.
    std::memcpy(a.domain + 5, "xyz", 3);
    std::memcpy(b.domain + 5, "uvw", 3);
    EXPECT_EQ(addr_compare(&a, &b), 1);
}

TEST(AddressEnumExact, TellsWhereDifferencesCannotWrap)
{
    // The numbers -1 and 32766 are still exact, since 32766 - (-1) = 32767 fits in 16 bits. 32767
    // is one too high, and the point 65534 is read as -2, one too low.
    const std::pair<const char*, int> cases[] = {
        {"2:32766/1", 1}, {"2:*", 1}, {"2:32767/1", 0}, {"2:1/1.65534", 0}};
    for (const auto& [text, exact] : cases) {
        Address a = addr(text);
        EXPECT_EQ(addr_enum_exact(&a), exact) << text;
    }
}

struct GroupCase {
    const char* groups;
    char letter;
    int found;
};

class GroupTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupTest, FindsLetter)
{
    // The letter '\0' must not be found, although the string ends with that value and strchr would
    // find it. Case counts: 'b' is not in "ABC".
    EXPECT_EQ(compare_security(GetParam().groups, GetParam().letter), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupTest,
                         testing::Values(GroupCase{"ABC", 'A', 1}, GroupCase{"ABC", 'C', 1},
                                         GroupCase{"ABC", 'b', 0}, GroupCase{"ABC", 'D', 0},
                                         GroupCase{"ABC", '\0', 0}, GroupCase{"", 'A', 0}));

}  // namespace
