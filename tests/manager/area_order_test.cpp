// Whole runs on a fendo.are written by another tool or by hand: areas out of tag order, a tag
// twice, connected lists out of address order with repeats. The run must answer and write
// fendo.are back exactly as it does for the same areas stored in order, as adding them record
// by record and system by system (insert_area, add_node_to_list) leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/address_list.h"
#include "core/area.h"
#include "core/area_file.h"
#include "core/sorted_list.h"
#include "manager/manager_node.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

using Lines = std::vector<std::string>;

// One area as stored: its record and its connected list in file order.
struct StoredArea {
    AreaFileRecord record;
    std::vector<Address> connected;
};

Address address(const char* text)
{
    Address a;
    EXPECT_NE(str2addr(text, &a), nullptr) << text;
    return a;
}

// The bytes of a fendo.are holding `areas` in this order.
std::string area_file_bytes(const std::vector<StoredArea>& areas)
{
    std::string out;
    for (const StoredArea& area : areas) {
        out.append(reinterpret_cast<const char*>(&area.record), sizeof area.record);
        for (const Address& a : area.connected) {
            out += '\1';
            out.append(reinterpret_cast<const char*>(&a), sizeof a);
        }
        out += '\0';
    }
    return out;
}

// The areas of `path` (which must load) as records, each with its connected list.
std::vector<StoredArea> stored_areas(const std::string& path)
{
    AreaRecord* head = nullptr;
    EXPECT_EQ(load_areas_from(path, &head).status, DatabaseLoad::loaded);
    std::vector<StoredArea> out;
    while (AreaRecord* area = head) {
        StoredArea stored{*area, {}};
        Address a;
        for (Address* p = first_addr_in_list(area->connected, &a); p;
             p = next_addr_in_list(area->connected, &a))
            stored.connected.push_back(a);
        out.push_back(stored);
        head = area->next;
        free_area(area);
    }
    return out;
}

// The list that adding `areas` record by record with insert_area, and their systems one by one
// with add_node_to_list, gives, written to `path`.
void write_as_added_one_by_one(const std::vector<StoredArea>& areas, const std::string& path)
{
    AreaRecord* head = nullptr;
    for (const StoredArea& stored : areas) {
        auto* area = new AreaRecord();
        static_cast<AreaFileRecord&>(*area) = stored.record;
        area->connected = create_addr_list();
        for (const Address& a : stored.connected)
            add_node_to_list(area->connected, &a, 1);
        AreaRecord* new_head = insert_area(head, area);
        if (!is_linked(new_head, area))
            free_area(area);  // the tag was there
        head = new_head;
    }
    ASSERT_EQ(save_areas_to(head, path), 1);
}

class AreaOrderTest : public ManagerNode {
protected:
    // The areas of the built node, rewritten out of order: tags in reverse order, then FILES
    // stored a second time (another description), and the connected lists reversed with more
    // systems, repeats and repeats in another domain.
    std::vector<StoredArea> scrambled()
    {
        std::vector<StoredArea> built = stored_areas(path(AREA_FILE));
        EXPECT_EQ(built.size(), 4u);
        std::vector<StoredArea> out(built.rbegin(), built.rend());
        for (StoredArea& area : out) {
            std::vector<Address> connected(area.connected.rbegin(), area.connected.rend());
            for (const char* extra :
                 {"2:280/9", "2:280/8@othernet", "1:1/1", "2:280/9@fidonet", "2:280/3.1",
                  "1:1/1@othernet", "2:280/8@fidonet", "3:*", "2:280/2"})
                connected.insert(connected.begin() + long(connected.size() / 2), address(extra));
            area.connected = connected;
        }
        StoredArea again = out.back();  // FILES, the smallest tag
        EXPECT_STREQ(again.record.name, "FILES");
        set_field(again.record.description, "a second record of FILES");
        again.connected = {address("2:280/7")};
        out.push_back(again);
        return out;
    }

    // Runs the request on fendo.are holding `bytes`; returns the reply's text lines and leaves
    // the node's fendo.are as the run wrote it.
    Lines answer(const std::string& bytes)
    {
        for (const std::string& name : names_in("netmail"))
            std::filesystem::remove(path("netmail/" + name));
        put(AREA_FILE, bytes);
        put_msg("2.msg", request({"+FILES", "-OLDAREA", "%LIST", "%QUERY"}));
        RunResult result = run_again();
        std::vector<StoredMsg> sent = replies();
        EXPECT_EQ(sent.size(), 1u) << result.out;
        return sent.empty() ? Lines{} : body(sent[0]);
    }
};

TEST_F(AreaOrderTest, AreasAndListsOutOfOrderAreAnsweredAndWrittenBackAsInOrder)
{
    build_databases();
    std::vector<StoredArea> stored = scrambled();
    std::string scrambled_bytes = area_file_bytes(stored);
    ASSERT_NO_FATAL_FAILURE(write_as_added_one_by_one(stored, path("in_order.are")));
    std::string in_order_bytes = read_file(path("in_order.are"));
    ASSERT_NE(scrambled_bytes, in_order_bytes);

    Lines from_scrambled = answer(scrambled_bytes);
    std::string written_from_scrambled = read_file(path(AREA_FILE));
    Lines scrambled_areas = area_file();
    Lines from_in_order = answer(in_order_bytes);
    std::string written_from_in_order = read_file(path(AREA_FILE));

    EXPECT_EQ(from_scrambled, from_in_order);
    EXPECT_EQ(written_from_scrambled, written_from_in_order);
    // What both runs hold: the first FILES record, lists sorted with the first of each system.
    EXPECT_EQ(scrambled_areas,
              (Lines{"FILES: 1:1/1 2:280/2 2:280/3.1 2:280/5 2:280/8 2:280/9 3:-1/-1.-1",
                     "NEWS: 1:1/1 2:280/2 2:280/3.1 2:280/8 2:280/9 3:-1/-1.-1",
                     "OLDAREA: 1:1/1 2:280/2 2:280/3.1 2:280/8 2:280/9 3:-1/-1.-1",
                     "PRIVATE: 1:1/1 2:280/2 2:280/3.1 2:280/8 2:280/9 3:-1/-1.-1"}));
    std::vector<StoredArea> written = stored_areas(path(AREA_FILE));
    ASSERT_EQ(written.size(), 4u);
    EXPECT_STREQ(written[0].record.description, stored[3].record.description);
    EXPECT_STREQ(stored[4].record.description, "a second record of FILES");
    EXPECT_NE(
        std::find(from_scrambled.begin(), from_scrambled.end(), "Area FILES    : Now connected"),
        from_scrambled.end());
}

}  // namespace

namespace {

// %LIST walks the areas through a copy of their group letters: an area deleted after one %LIST
// must be gone from the next.
TEST_F(AreaOrderTest, ListAfterADeleteLeavesTheDeletedAreaOut)
{
    add_node("2:280/6", "SIX", "A", {{"mgr_allowed", "true"}, {"mgr_delete", "true"}});
    put_msg("10.msg", request_from(6, "SIX", {"%LIST", "^OLDAREA", "%LIST"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    Lines lines = body(sent[0]);
    auto listed = [&](const std::string& tag) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() > 2 && line.substr(2).starts_with(tag + " ");
        });
    };
    EXPECT_EQ(listed("OLDAREA"), 1) << testing::PrintToString(lines);
    EXPECT_EQ(listed("FILES"), 2) << testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Area OLDAREA  : Deleted from database"),
              lines.end());
}

}  // namespace
