// Looking up areas by tag and nodes by address through their indexes.
#include "core/lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/address.h"
#include "system/fixed_field.h"

namespace {

// A list of areas with the given tags, in that order.
struct AreaList {
    explicit AreaList(const std::vector<std::string>& tags)
    {
        AreaRecord* prev = nullptr;
        for (const std::string& tag : tags) {
            AreaRecord& area = records.emplace_back();
            set_field(area.name, tag);
            (prev ? prev->next : head) = &area;
            prev = &area;
        }
    }
    AreaRecord* at(std::size_t i) { return &records[i]; }

    std::deque<AreaRecord> records;
    AreaRecord* head = nullptr;
};

// A list of nodes with the given addresses, in that order.
struct NodeList {
    explicit NodeList(const std::vector<std::string>& addresses)
    {
        NodeRecord* prev = nullptr;
        for (const std::string& text : addresses) {
            NodeRecord& node = records.emplace_back();
            EXPECT_NE(str2addr(text.c_str(), &node.address), nullptr) << text;
            (prev ? prev->next : head) = &node;
            prev = &node;
        }
    }
    NodeRecord* at(std::size_t i) { return &records[i]; }

    std::deque<NodeRecord> records;
    NodeRecord* head = nullptr;
};

Address address_of(const char* text)
{
    Address a{};
    EXPECT_NE(str2addr(text, &a), nullptr) << text;
    return a;
}

constexpr int NONE = -1;

TEST(AreaIndex, FindsTheFirstAreaOfATagInAnyLetterCase)
{
    AreaList list({"AREA1", "Files", "FILES", "ZAP", "\x8EREA", "NODELIST.FULL.TAG.X"});
    const struct {
        const char* tag;
        int want;  // index into the list, or NONE
    } cases[] = {
        {"AREA1", 0},
        {"area1", 0},
        {"files", 1},
        {"FILES", 1},  // the later exact spelling does not win over the first match
        {"zAp", 3},
        {"\x8Erea", 4},
        {"\x84REA", NONE},  // only ASCII letters have a case
        {"nodelist.full.tag.x", 5},
        {"AREA", NONE},
        {"AREA12", NONE},
        {"", NONE},
        {"MISSING", NONE},
    };
    AreaIndex index(list.head);
    for (const auto& c : cases)
        EXPECT_EQ(index.find(c.tag), c.want == NONE ? nullptr : list.at(c.want)) << c.tag;
}

TEST(NodeIndex, FindsTheFirstNodeWhoseAddressCompares)
{
    NodeList list(
        {"2:280/2@fidonet", "2:280/2", "2:280/2@othernet", "2:280/2.1", "1:280/2", "2:281/*"});
    const struct {
        const char* address;
        int want;
    } cases[] = {
        {"2:280/2@fidonet", 0},  {"2:280/2", 0},  // no domain compares with any
        {"2:280/2@othernet", 1},                  // the domainless node comes before the exact one
        {"2:280/2.1", 3},        {"2:280/2.1@fidonet", 3}, {"1:280/2@fidonet", 4},
        {"2:281/*", 5},  // a wildcard is compared as the number it is stored as
        {"2:281/5", NONE},       {"2:280/3", NONE},        {"2:280/2.2", NONE},
    };
    NodeIndex index(list.head);
    for (const auto& c : cases) {
        Address a = address_of(c.address);
        EXPECT_EQ(index.find(&a), c.want == NONE ? nullptr : list.at(c.want)) << c.address;
    }
}

TEST(Lookups, FollowTheCurrentLists)
{
    AreaRecord* saved_areas = areas;
    NodeRecord* saved_nodes = nodes;
    AreaList first({"ONE"});
    AreaList second({"TWO", "one"});
    NodeList node_list({"2:280/2"});
    areas = first.head;
    nodes = node_list.head;
    EXPECT_EQ(find_area("one"), first.at(0));
    Address a = address_of("2:280/2");
    EXPECT_EQ(find_connected_system(&a), node_list.at(0));
    areas = second.head;  // another list is indexed when it is first looked in
    EXPECT_EQ(find_area("ONE"), second.at(1));
    EXPECT_EQ(find_area("THREE"), nullptr);
    nodes = nullptr;
    EXPECT_EQ(find_connected_system(&a), nullptr);
    areas = saved_areas;
    nodes = saved_nodes;
}

TEST(Lookups, FollowAreasInsertedAndDeletedBehindTheHead)
{
    AreaRecord* saved_areas = areas;
    areas = nullptr;
    for (const char* tag : {"ALPHA", "GAMMA"}) {
        AreaRecord* area = new_area();
        set_field(area->name, tag);
        areas = insert_area(areas, area);
    }
    EXPECT_EQ(find_area("beta"), nullptr);
    EXPECT_EQ(areas_with_letters().size(), 2u);
    AreaRecord* beta = new_area();
    set_field(beta->name, "BETA");
    AreaRecord* head = areas;
    areas = insert_area(areas, beta);
    ASSERT_EQ(areas, head);  // the head stays: only the count of changes tells the index
    EXPECT_EQ(find_area("beta"), beta);
    EXPECT_EQ(areas_with_letters().size(), 3u);
    delete_area(beta);
    EXPECT_EQ(find_area("BETA"), nullptr);
    EXPECT_EQ(areas_with_letters().size(), 2u);
    while (areas)
        delete_area(areas);
    areas = saved_areas;
}

}  // namespace
