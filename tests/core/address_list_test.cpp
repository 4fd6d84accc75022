// The address list: order, membership, the shared cursor and the on-disk form.
#include "core/address_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/core_test_util.h"

namespace {

using Texts = std::vector<std::string>;

// One add to a list. `initial` is built with the same `sorted` flag as the add itself, `result` is
// 1 for added and 0 for refused, and `after` is the whole list in its order.
struct AddCase {
    const char* name;
    int sorted;
    std::vector<const char*> initial;
    const char* added;
    int result;
    Texts after;
};

// The two modes refuse by different rules. A sorted add refuses equal numbers in whatever domain,
// while file order refuses only what addr_compare matches: 2:250/1@othernet is refused beside
// 2:250/1@fidonet in the first and appended in the second.
const AddCase kAddCases[] = {
    {"SortedRejectsSameNumbersInAnotherDomain",
     1,
     {"2:250/1@fidonet"},
     "2:250/1@othernet",
     0,
     {"2:250/1@fidonet"}},
    {"FileOrderAppendsSameNumbersInAnotherDomain",
     0,
     {"2:250/1@fidonet"},
     "2:250/1@othernet",
     1,
     {"2:250/1@fidonet", "2:250/1@othernet"}},
    {"SortedRejectsPresentAddress",
     1,
     {"1:1/1", "2:250/1@fidonet"},
     "2:250/1",
     0,
     {"1:1/1", "2:250/1@fidonet"}},
    {"FileOrderRejectsPresentAddress",
     0,
     {"2:250/1", "1:1/1"},
     "2:250/1@fidonet",
     0,
     {"2:250/1", "1:1/1"}},
    {"FileOrderAppendsSmallerAddress",
     0,
     {"2:250/5", "2:250/9"},
     "1:1/1",
     1,
     {"2:250/5", "2:250/9", "1:1/1"}},
    {"SortedInsertsAtFront", 1, {"1:1/2", "1:1/3"}, "1:1/1", 1, {"1:1/1", "1:1/2", "1:1/3"}},
    {"SortedInsertsInMiddle", 1, {"1:1/1", "1:1/3"}, "1:1/2", 1, {"1:1/1", "1:1/2", "1:1/3"}},
    {"SortedPointAfterItsNode",
     1,
     {"2:250/10", "2:250/11"},
     "2:250/10.1",
     1,
     {"2:250/10", "2:250/10.1", "2:250/11"}},
    {"SortedAppendsAtEnd", 1, {"1:1/1", "1:1/2"}, "1:1/3", 1, {"1:1/1", "1:1/2", "1:1/3"}},
    // The 16-bit difference 32767 - (-1) is negative, so the walk passes the wildcard.
    {"SortedWalkUsesWrappedDifference", 1, {"2:*"}, "2:32767/1", 1, {"2:-1/-1.-1", "2:32767/1"}},
    {"SortedWalkUsesWrappedDifferenceBackwards",
     1,
     {"2:32767/1"},
     "2:*",
     1,
     {"2:32767/1", "2:-1/-1.-1"}},
};

class AddTest : public testing::TestWithParam<AddCase> {};

TEST_P(AddTest, AddsOrRejects)
{
    const AddCase& c = GetParam();
    AddressList* list = make_list(c.initial, c.sorted);
    Address a = addr(c.added);
    EXPECT_EQ(add_node_to_list(list, &a, c.sorted), c.result);
    // Compared after refusals too, since a refused add must leave the list as it was.
    EXPECT_EQ(list_texts(list), c.after);
    del_addr_list(list);
}

// The `name` of a case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, AddTest, testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The list operations done plainly on a vector, without any shortcut.
struct ModelList {
    std::vector<Address> items;

    // Gives the index of the first match, or -1. An address without a domain can match several
    // elements that differ only in domain, so the order of the search decides which one counts.
    int find(const Address& a) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (addr_compare(&items[i], &a))
                return static_cast<int>(i);
        return -1;
    }
    int add(const Address& a, int sorted)
    {
        // The whole list is searched before a place is sought: in a list with file-order adds or
        // wrapping numbers, a match may stand behind the point where the sorted walk stops.
        if (find(a) >= 0)
            return 0;
        if (!sorted || items.empty()) {
            items.push_back(a);
            return 1;
        }
        // The walk stops at the first element that is not below `a`, even when the list is in no
        // order: 2:250/3 added to 2:250/5, 1:1/1 goes to the front.
        size_t i = 0;
        while (i < items.size() && addr_enum(&items[i], &a) < 0)
            ++i;
        // The numbers are equal but addr_compare found no match, so the domains differ; a sorted
        // add refuses that as well.
        if (i < items.size() && addr_enum(&items[i], &a) == 0)
            return 0;
        items.insert(items.begin() + static_cast<long>(i), a);
        return 1;
    }
    // Takes out one element only, the first match; others that match the same address stay.
    int remove(const Address& a)
    {
        int i = find(a);
        if (i < 0)
            return 0;
        items.erase(items.begin() + i);
        return 1;
    }
    Texts texts() const
    {
        Texts out;
        for (const Address& a : items)
            out.push_back(text_of(a));
        return out;
    }
};

// Random adds, appends of new addresses and removals must give what the plain walk gives: the
// shortcut for appends in order may not change any result, also where the 16-bit differences
// wrap.
TEST(AddressListModel, MatchesThePlainWalk)
{
    // The widest difference here is 32766 - (-1) = 32767, which still fits 16 bits. Each number of
    // `wrapping` can exceed that, as 32767 - (-1) does.
    const int16_t small[] = {-1, 0, 1, 2, 3, 5, 100, 32766};
    const int16_t wrapping[] = {-2, 32767, -32768};
    const char* domains[] = {"", "a", "b"};
    // The fixed seed makes each run repeat the same steps, so the round and step shown with a
    // failure lead back to it.
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // The 24 rounds run each of the three modes four times with wrapping numbers and four times
    // without.
    for (int round = 0; round < 24; ++round) {
        int mode = round % 3;              // 0 file order, 1 sorted, 2 mixed
        bool wrap = (round / 3) % 2 == 1;  // every other pair of rounds uses wrapping numbers
        AddressList* list = create_addr_list();
        ModelList model;
        for (int step = 0; step < 300; ++step) {
            auto number = [&]() {
                return wrap && pick(10) == 0 ? wrapping[pick(3)] : small[pick(8)];
            };
            Address a{};
            // Mostly ascending, so that the append shortcut is taken often.
            bool ascending = pick(4) != 0;
            // Step 45 gives zone 2 and net 5, so these addresses rise from step to step. The
            // others take random numbers and may belong anywhere in the list.
            a.zone = ascending ? static_cast<int16_t>(step / 20) : number();
            a.net = ascending ? static_cast<int16_t>(step % 20) : number();
            a.node = number();
            a.point = pick(2) ? 0 : number();
            std::strcpy(a.domain, domains[pick(3)]);
            // One value in eight removes and one appends. An append of an address that is already
            // there becomes an ordinary add, which must then be refused.
            int op = pick(8);
            if (op == 0) {
                ASSERT_EQ(rem_node_from_list(list, &a), model.remove(a)) << round << " " << step;
            } else if (op == 1 && model.find(a) < 0) {
                // The append for callers that know the address is new.
                ASSERT_EQ(append_addr_to_list(list, &a), 1);
                // Goes to the end without regard to order, as the append does, so later sorted
                // adds may meet a list that is no longer ascending.
                model.items.push_back(a);
            } else {
                // In mixed mode sorted adds also meet lists that file-order adds have left
                // unordered.
                int sorted = mode == 2 ? pick(2) : mode;
                ASSERT_EQ(add_node_to_list(list, &a, sorted), model.add(a, sorted))
                    << round << " " << step;
            }
            if (step % 5 == 0) {
                ASSERT_EQ(list_texts(list), model.texts()) << round << " " << step;
            }
        }
        // The last check in the loop is at step 295; this one covers the four steps after it.
        EXPECT_EQ(list_texts(list), model.texts()) << round;
        del_addr_list(list);
    }
}

// The first call puts the cursor on the head and each next call moves it on. Past the last element
// the cursor must stay at the end and not start over, hence the second call that expects null. An
// empty list gives null from both functions.
TEST(AddressListCursor, WalksAndStaysAtEnd)
{
    AddressList* list = make_list({"1:1/1", "1:1/2"}, 1);
    Address a;
    ASSERT_NE(first_addr_in_list(list, &a), nullptr);
    EXPECT_EQ(text_of(a), "1:1/1");
    ASSERT_EQ(next_addr_in_list(list, &a), &a);
    EXPECT_EQ(text_of(a), "1:1/2");
    EXPECT_EQ(next_addr_in_list(list, &a), nullptr);
    EXPECT_EQ(next_addr_in_list(list, &a), nullptr);
    del_addr_list(list);

    AddressList* empty = create_addr_list();
    EXPECT_EQ(first_addr_in_list(empty, &a), nullptr);
    EXPECT_EQ(next_addr_in_list(empty, &a), nullptr);
    del_addr_list(empty);
}

// One removal from the list 1:1/1, 1:1/2, 1:1/3. A removal leaves the cursor on the element before
// the gap, so that a caller can remove while it walks; after one that found nothing, next gives
// null.
struct RemoveCase {
    const char* removed;
    int result;
    const char* next_after;  // what next_addr_in_list gives right after the removal, or null
    Texts after;
};

class RemoveTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveTest, LeavesCursorBeforeTheGap)
{
    const RemoveCase& c = GetParam();
    AddressList* list = make_list({"1:1/1", "1:1/2", "1:1/3"}, 1);
    Address a = addr(c.removed), next;
    EXPECT_EQ(rem_node_from_list(list, &a), c.result);
    // Asked before list_texts, which moves the cursor.
    Address* p = next_addr_in_list(list, &next);
    if (c.next_after) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(text_of(next), c.next_after);
    } else {
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(list_texts(list), c.after);
    del_addr_list(list);
}

// 1:1/3@fidonet removes the stored 1:1/3, because a missing domain matches any other. The cursor
// is then on the last element, 1:1/2, and next has nothing to give.
INSTANTIATE_TEST_SUITE_P(
    Lists, RemoveTest,
    testing::Values(
        // First removed: the cursor is on the new head, so next gives the element after it.
        RemoveCase{"1:1/1", 1, "1:1/3", {"1:1/2", "1:1/3"}},
        RemoveCase{"1:1/2", 1, "1:1/3", {"1:1/1", "1:1/3"}},
        RemoveCase{"1:1/3@fidonet", 1, nullptr, {"1:1/1", "1:1/2"}},
        RemoveCase{"1:1/4", 0, nullptr, {"1:1/1", "1:1/2", "1:1/3"}}));

// After the last element is removed, an append must link behind the new last one. The list goes
// from 1, 2 to 1, then 1, 3, then 3, then empty, and the sorted adds must start it afresh.
TEST(AddressListRemove, LastElementRemovedThenAppendWorks)
{
    AddressList* list = make_list({"1:1/1", "1:1/2"}, 0);
    Address a = addr("1:1/2"), b = addr("1:1/3"), c = addr("1:1/1");
    EXPECT_EQ(rem_node_from_list(list, &a), 1);
    EXPECT_EQ(add_node_to_list(list, &b, 0), 1);
    EXPECT_EQ(rem_node_from_list(list, &c), 1);
    EXPECT_EQ(rem_node_from_list(list, &b), 1);
    EXPECT_EQ(first_addr_in_list(list, &a), nullptr);
    EXPECT_EQ(add_node_to_list(list, &c, 1), 1);
    EXPECT_EQ(add_node_to_list(list, &b, 1), 1);
    EXPECT_EQ(list_texts(list), (Texts{"1:1/1", "1:1/3"}));
    del_addr_list(list);
}

// Indexes count from 0, so 3 is already out of range for three elements, and 0 is for an empty
// list.
TEST(AddressListByNum, ChecksBounds)
{
    AddressList* list = make_list({"1:1/1", "1:1/2", "1:1/3"}, 1);
    Address a;
    EXPECT_EQ(addr_by_num_in_list(list, -1, &a), nullptr);
    EXPECT_EQ(addr_by_num_in_list(list, 3, &a), nullptr);
    ASSERT_EQ(addr_by_num_in_list(list, 2, &a), &a);
    EXPECT_EQ(text_of(a), "1:1/3");
    // Asking for 0 after 2 shows that the count starts at the head and not at the cursor.
    ASSERT_EQ(addr_by_num_in_list(list, 0, &a), &a);
    EXPECT_EQ(text_of(a), "1:1/1");
    // The cursor stays on the element found.
    ASSERT_NE(next_addr_in_list(list, &a), nullptr);
    EXPECT_EQ(text_of(a), "1:1/2");
    del_addr_list(list);

    AddressList* empty = create_addr_list();
    EXPECT_EQ(addr_by_num_in_list(empty, 0, &a), nullptr);
    del_addr_list(empty);
}

TEST(AddressListMembership, UsesAddrCompare)
{
    AddressList* list = make_list({"2:250/1@fidonet", "2:250/2"}, 1);
    // A domain missing on either side matches any domain, while two different domains do not
    // match. The point counts too: 2:250/1.1 is not 2:250/1.
    const std::pair<const char*, int> cases[] = {{"2:250/1", 1},          {"2:250/1@fidonet", 1},
                                                 {"2:250/1@othernet", 0}, {"2:250/2@any", 1},
                                                 {"2:250/1.1", 0},        {"2:250/3", 0}};
    for (const auto& [text, found] : cases) {
        Address a = addr(text);
        EXPECT_EQ(node_in_list(list, &a), found) << text;
    }
    del_addr_list(list);
}

// A FILE reading the given bytes, which must outlive it.
FILE* reading(const std::string& bytes)
{
    // The cast only satisfies the parameter type of fmemopen; a stream opened with "rb" does not
    // write to the bytes.
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

TEST(AddressListDisk, EmptyListIsOneZeroByte)
{
    AddressList* list = create_addr_list();
    // Built with a count, since the literal "\0" alone would convert to an empty string. A null
    // list is saved in the same form.
    EXPECT_EQ(saved(list), std::string(1, '\0'));
    del_addr_list(list);
    EXPECT_EQ(saved(nullptr), std::string(1, '\0'));

    std::string bytes(1, '\0');
    FILE* f = reading(bytes);
    AddressList* loaded = load_addrl(f, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(list_texts(loaded).empty());
    // The zero byte is the end marker and must have been consumed, with nothing left behind it.
    EXPECT_EQ(std::fgetc(f), EOF);
    del_addr_list(loaded);
    std::fclose(f);
}

TEST(AddressListDisk, RoundTripKeepsBytesBehindTheDomain)
{
    Address a = addr("2:250/1@fido"), b = addr("2:250/2");
    // The terminator of "fido" is at index 4, so the junk fills bytes 5 to 10, which no text of
    // the address shows. They must still come back unchanged when the list is saved.
    std::memcpy(a.domain + 5, "junk!!", 6);
    b.domain[11] = '\x7f';
    std::string bytes = list_bytes({a, b});
    std::string file = bytes + "tail";
    FILE* f = reading(file);
    AddressList* list = load_addrl(f, 1);
    // Reading stops right behind the end marker.
    char rest[5] = {};
    EXPECT_EQ(std::fread(rest, 1, 4, f), 4u);
    EXPECT_STREQ(rest, "tail");
    std::fclose(f);
    EXPECT_EQ(saved(list), bytes);
    del_addr_list(list);
}

// One input for load_addrl and what it must report in AddrlRead. The defaults describe a whole
// list: `offset` stays -1 and `marker` 0.
struct LoadCase {
    const char* name;
    int sorted;
    std::string bytes;
    Texts loaded;
    AddrlRead::End end = AddrlRead::whole;
    long offset = -1;  // where a cut element or a bad marker begins
    int marker = 0;
};

std::vector<LoadCase> load_cases()
{
    // `a` and `c` share their numbers, and `a` has no domain, so `c` is refused in both modes: by
    // addr_compare in file order as well as by the sorted walk.
    Address a = addr("2:250/10"), b = addr("1:100/1"), c = addr("2:250/10@othernet");
    Address d = addr("2:250/10.1");
    std::string whole = list_bytes({a, b, c, d});
    std::string bad_second = whole;
    // An element takes 21 bytes, its marker first, so this is the marker of the second element.
    bad_second[21] = 2;
    // Cuts at 42, 43 and 53 bytes leave two whole elements and then nothing, a lone marker or part
    // of an element. All three report offset 42, where the third element begins. The marker 0xff
    // must come back as 255 and not be taken for the end of the file.
    return {
        {"SortedDropsDuplicates", 1, whole, {"1:100/1", "2:250/10", "2:250/10.1"}},
        {"FileOrderDropsDuplicates", 0, whole, {"2:250/10", "1:100/1", "2:250/10.1"}},
        {"EndOfFileWithoutMarker",
         1,
         whole.substr(0, 42),
         {"1:100/1", "2:250/10"},
         AddrlRead::cut,
         42},
        {"CutRecordIsDropped",
         1,
         whole.substr(0, 42 + 11),
         {"1:100/1", "2:250/10"},
         AddrlRead::cut,
         42},
        {"MarkerAloneAtEnd", 1, whole.substr(0, 43), {"1:100/1", "2:250/10"}, AddrlRead::cut, 42},
        {"NoBytes", 1, "", {}, AddrlRead::cut, 0},
        {"BadMarkerEndsTheList", 0, bad_second, {"2:250/10"}, AddrlRead::bad_marker, 21, 2},
        {"BadFirstMarker", 1, "\xff" + whole.substr(1), {}, AddrlRead::bad_marker, 0, 255},
    };
}

class LoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTest, ReadsList)
{
    const LoadCase& c = GetParam();
    FILE* f = reading(c.bytes);
    AddrlRead read;
    // A value that no case expects, so that the test fails if load_addrl leaves the field unset.
    read.offset = 99;
    AddressList* list = load_addrl(f, c.sorted, &read);
    // A bad marker is left read; nothing behind it is.
    long stop = c.end == AddrlRead::bad_marker ? c.offset + 1 : long(c.bytes.size());
    EXPECT_EQ(std::ftell(f), stop);
    std::fclose(f);
    // A cut or bad input still gives a list, holding the whole elements read before the damage;
    // only `read` tells that it is not complete.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list_texts(list), c.loaded);
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(read.offset, c.offset);
    EXPECT_EQ(read.marker, c.marker);
    del_addr_list(list);
}

INSTANTIATE_TEST_SUITE_P(Lists, LoadTest, testing::ValuesIn(load_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddressListDisk, DomainWithoutTerminatorIsCut)
{
    Address a = addr("1:1/1");
    // Fills the domain to its last byte, leaving no terminator. The loaded text has 11 of the 12
    // characters, as the last byte must hold the terminator.
    std::memset(a.domain, 'x', sizeof a.domain);
    std::string bytes = list_bytes({a});
    FILE* f = reading(bytes);
    AddressList* list = load_addrl(f, 1);
    std::fclose(f);
    EXPECT_EQ(list_texts(list), (Texts{"1:1/1@" + std::string(11, 'x')}));
    del_addr_list(list);
}

}  // namespace
