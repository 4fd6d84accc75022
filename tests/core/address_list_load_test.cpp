// Loading a sorted address list in any order: the list load_addrl builds must be the one that
// adding its elements in file order with add_node_to_list (the walk) gives, in its elements,
// its cursor, its own idea of being ascending, and in what later adds and removals do with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/address_list.h"
#include "core/core_test_util.h"

namespace {

// The list that the walk gives for `addrs` in this order.
AddressList* walked(const std::vector<Address>& addrs)
{
    AddressList* list = create_addr_list();
    for (const Address& a : addrs)
        add_node_to_list(list, &a, 1);
    return list;
}

// The list load_addrl gives for the on-disk form of `addrs`.
AddressList* loaded(const std::vector<Address>& addrs)
{
    std::string bytes = list_bytes(addrs);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    AddrlRead read;
    AddressList* list = load_addrl(f, 1, &read);
    EXPECT_EQ(read.end, AddrlRead::whole);
    EXPECT_EQ(read.next, long(bytes.size()));
    EXPECT_EQ(std::ftell(f), long(bytes.size()));
    std::fclose(f);
    return list;
}

// What a list shows of itself: where its cursor is (off the list, or what next_addr_in_list
// gives from there), whether it counts itself ascending, and its stored bytes. Moves the cursor.
std::string state_of(AddressList* list)
{
    std::string state = "cursor off";
    Address next;
    if (list->cursor)
        state = "cursor before " +
                (next_addr_in_list(list, &next) ? text_of(next) : std::string("the end"));
    return state + (list->ascending ? "|ascending|" : "|unordered|") + saved(list);
}

// Checks that the loaded and the walked list agree, then that both answer later adds and
// removals alike (so that the shortcut of an ascending list stays right).
void expect_same_as_walk(const std::vector<Address>& addrs, const std::vector<Address>& later,
                         const std::string& name)
{
    AddressList* fast = loaded(addrs);
    AddressList* walk = walked(addrs);
    ASSERT_NE(fast, nullptr) << name;
    EXPECT_EQ(state_of(fast), state_of(walk)) << name;  // before list_texts moves the cursors
    EXPECT_EQ(list_texts(fast), list_texts(walk)) << name;
    for (size_t i = 0; i < later.size(); ++i) {
        const Address& a = later[i];
        if (i % 3 == 2)
            EXPECT_EQ(rem_node_from_list(fast, &a), rem_node_from_list(walk, &a)) << name;
        else
            EXPECT_EQ(add_node_to_list(fast, &a, 1), add_node_to_list(walk, &a, 1)) << name;
        EXPECT_EQ(state_of(fast), state_of(walk)) << name << " after " << text_of(a);
    }
    del_addr_list(fast);
    del_addr_list(walk);
}

// "zone:net/node[.point][@domain]" where each number may be any 16-bit value, also the ones
// that no address text holds (below -1 or above 32766); "*" after the zone is -1/-1.-1.
Address any_numbers(const char* text)
{
    Address a{};
    int zone = 0, net = 0, node = 0, point = 0, used = 0;
    if (std::sscanf(text, "%d:*%n", &zone, &used) == 1 && used > 0) {
        net = node = point = -1;
    } else {
        EXPECT_EQ(std::sscanf(text, "%d:%d/%d%n", &zone, &net, &node, &used), 3) << text;
        int more = 0;
        if (text[used] == '.' && std::sscanf(text + used, ".%d%n", &point, &more) == 1)
            used += more;
    }
    if (text[used] == '@')
        std::snprintf(a.domain, sizeof a.domain, "%s", text + used + 1);
    a.zone = static_cast<int16_t>(zone);
    a.net = static_cast<int16_t>(net);
    a.node = static_cast<int16_t>(node);
    a.point = static_cast<int16_t>(point);
    return a;
}

std::vector<Address> addrs_of(const std::vector<const char*>& texts)
{
    std::vector<Address> out;
    for (const char* t : texts)
        out.push_back(any_numbers(t));
    return out;
}

struct LoadOrderCase {
    const char* name;
    std::vector<const char*> stored;
    std::vector<std::string> loaded;  // what the walk gives, written out
};

const LoadOrderCase kLoadOrderCases[] = {
    {"Empty", {}, {}},
    {"InOrder", {"1:1/1", "2:250/9", "2:250/10"}, {"1:1/1", "2:250/9", "2:250/10"}},
    {"Reversed", {"2:250/10", "2:250/9", "1:1/1"}, {"1:1/1", "2:250/9", "2:250/10"}},
    {"PointsAfterTheirNode",
     {"2:250/10.2", "2:250/10", "2:250/9.1", "2:250/10.1"},
     {"2:250/9.1", "2:250/10", "2:250/10.1", "2:250/10.2"}},
    // The first of the same numbers stays, in whatever domain the later ones are.
    {"FirstOfSameNumbersStays",
     {"2:250/10@othernet", "1:1/1", "2:250/10@fidonet", "2:250/10", "1:1/1@fidonet"},
     {"1:1/1", "2:250/10@othernet"}},
    // The last element refused as a match of an earlier one leaves the cursor on that one.
    {"LastRefusedAsMatch",
     {"2:250/10@fidonet", "1:1/1", "2:250/10"},
     {"1:1/1", "2:250/10@fidonet"}},
    // Refused for its numbers alone (another domain): the cursor is off the list.
    {"LastRefusedInAnotherDomain",
     {"2:250/10@fidonet", "1:1/1", "2:250/10@othernet"},
     {"1:1/1", "2:250/10@fidonet"}},
    {"AllTheSame", {"1:1/1", "1:1/1", "1:1/1@a", "1:1/1"}, {"1:1/1"}},
    // -1 (any) and 32766 are the ends of the numbers where addr_enum is a true order.
    {"AnyAndHighestNumbers",
     {"2:32766/32766.32766", "2:*", "2:-1/5", "-1:1/1", "2:32766/1", "2:-1/-1.-1"},
     {"-1:1/1", "2:-1/-1.-1", "2:-1/5", "2:32766/1", "2:32766/32766.32766"}},
    // Numbers whose 16-bit differences wrap: the walk decides, also when in file order.
    {"WrappingNumbersFollowTheWalk",
     {"2:32767/1", "2:*", "1:1/1", "2:32767/1"},
     {"1:1/1", "2:32767/1", "2:-1/-1.-1"}},
    {"WrappingNumberLast", {"2:*", "1:1/1", "2:32767/1"}, {"1:1/1", "2:-1/-1.-1", "2:32767/1"}},
    {"NegativeBelowAny", {"2:250/1", "2:-2/1", "1:1/1"}, {"1:1/1", "2:-2/1", "2:250/1"}},
};

class LoadOrderTest : public testing::TestWithParam<LoadOrderCase> {};

TEST_P(LoadOrderTest, GivesTheWalksList)
{
    const LoadOrderCase& c = GetParam();
    std::vector<Address> stored = addrs_of(c.stored);
    AddressList* list = loaded(stored);
    EXPECT_EQ(list_texts(list), c.loaded);
    del_addr_list(list);
    std::vector<Address> later = addrs_of(
        {"2:250/10", "3:1/1", "0:1/1", "2:250/9.1", "2:32767/1", "2:250/10@x", "3:1/1", "2:*"});
    expect_same_as_walk(stored, later, c.name);
}

INSTANTIATE_TEST_SUITE_P(Lists, LoadOrderTest, testing::ValuesIn(kLoadOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random lists in no order, with repeats in several domains and bytes behind the domain's end;
// every other round also holds numbers where the 16-bit differences wrap.
TEST(AddressListLoadOrder, RandomListsGiveTheWalksList)
{
    const int16_t numbers[] = {-1, 0, 1, 2, 3, 7, 100, 32766};
    const int16_t wrapping[] = {-2, 32767, -32768};
    const char* domains[] = {"", "fidonet", "othernet"};
    std::mt19937 rng(2718);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 200; ++round) {
        bool wrap = round % 2 == 1;
        auto number = [&]() {
            return wrap && pick(12) == 0 ? wrapping[pick(3)] : numbers[pick(8)];
        };
        auto random_addr = [&]() {
            Address a{};
            a.zone = static_cast<int16_t>(1 + pick(3));
            a.net = number();
            a.node = number();
            a.point = pick(3) ? 0 : number();
            std::strcpy(a.domain, domains[pick(3)]);
            if (pick(4) == 0)
                a.domain[sizeof a.domain - 2] = static_cast<char>('a' + pick(26));
            return a;
        };
        std::vector<Address> stored, later;
        int n = pick(80);
        for (int i = 0; i < n; ++i)
            stored.push_back(random_addr());
        for (int i = 0; i < 12; ++i)
            later.push_back(pick(2) && !stored.empty() ? stored[size_t(pick(int(stored.size())))]
                                                       : random_addr());
        expect_same_as_walk(stored, later, "round " + std::to_string(round));
        if (testing::Test::HasFailure())
            return;
    }
}

// A long list in no order, as another tool may write it, loads sorted and whole.
TEST(AddressListLoadOrder, LongScrambledListLoadsSorted)
{
    const int n = 20000;
    std::vector<Address> stored;
    for (long i = 0; i < n; ++i) {
        long k = i * 7919 % n;
        Address a{};
        a.zone = 2;
        a.net = static_cast<int16_t>(1 + k / 1000);
        a.node = static_cast<int16_t>(k % 1000);
        stored.push_back(a);
    }
    stored.push_back(stored[5]);
    AddressList* list = loaded(stored);
    // The repeat at the end was refused: the cursor is on the element it matched.
    Address next;
    ASSERT_NE(list->cursor, nullptr);
    ASSERT_NE(next_addr_in_list(list, &next), nullptr);
    Address after = stored[5];
    ++after.node;
    EXPECT_EQ(text_of(next), text_of(after));
    std::vector<std::string> texts = list_texts(list);
    ASSERT_EQ(texts.size(), size_t(n));
    EXPECT_EQ(texts.front(), "2:1/0");
    EXPECT_EQ(texts[1], "2:1/1");
    EXPECT_EQ(texts.back(), "2:20/999");
    EXPECT_TRUE(list->ascending);
    del_addr_list(list);
}

}  // namespace
