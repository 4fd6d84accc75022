// The area database: new records, insertion by tag, loading and saving fendo.are.
#include "core/area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/area_file.h"
#include "core/config.h"
#include "core/core_test_util.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

using Texts = std::vector<std::string>;

// A stored record with the tag and description, and bytes in every field the program ignores.
AreaFileRecord stored_area(const char* tag, const char* description = "")
{
    AreaFileRecord r;
    std::memset(&r, 0, sizeof r);
    set_field(r.name, tag);
    set_field(r.description, description);
    std::memcpy(r.name + std::strlen(tag) + 1, "old", 3);  // behind the terminator
    r.unused1 = 0x11;
    r.unused2 = 0x22;
    std::memset(r.unused3, 0x33, sizeof r.unused3);
    std::memset(r.connected_slot, 0xC1, sizeof r.connected_slot);
    std::memset(r.next_slot, 0xC2, sizeof r.next_slot);
    std::memset(r.prev_slot, 0xC3, sizeof r.prev_slot);
    r.aka_index = 2;
    r.ra_area = -7;
    return r;
}

// One area as stored: the record and its connected list.
struct StoredArea {
    AreaFileRecord record;
    std::vector<Address> connected;

    std::string bytes() const { return bytes_of(record) + list_bytes(connected); }
};

std::string file_of(const std::vector<StoredArea>& stored)
{
    std::string out;
    for (const auto& a : stored)
        out += a.bytes();
    return out;
}

// "TAG:description" for every area, walking `next`; checks the `prev` links on the way.
Texts area_texts(AreaRecord* head)
{
    Texts out;
    AreaRecord* prev = nullptr;
    for (AreaRecord* a = head; a; prev = a, a = a->next) {
        EXPECT_EQ(a->prev, prev) << a->name;
        out.push_back(std::string(a->name) + ":" + a->description);
    }
    return out;
}

void free_all(AreaRecord* head)
{
    while (head) {
        AreaRecord* next = head->next;
        free_area(head);
        head = next;
    }
}

class AreaTest : public testing::Test {
protected:
    void SetUp() override { config_defaults(&cf); }
    void TearDown() override { free_config_lists(&cf); }

    AreaRecord* load(const std::string& bytes)
    {
        write_file(path_, bytes);
        return load_areas_from(path_);
    }

    TempDir dir_;
    std::string path_ = dir_ / "fendo.are";
};

TEST_F(AreaTest, NewAreaHoldsDefaults)
{
    set_field(cf.default_list_template, "%-12NAME% %DESC%");
    set_field(cf.default_list_name, "LIST.TXT");
    AreaRecord* area = new_area();
    ASSERT_NE(area, nullptr);

    AreaFileRecord expected;
    std::memset(&expected, 0, sizeof expected);
    std::strcpy(expected.list_template, "%-12NAME% %DESC%");
    std::strcpy(expected.list_name, "LIST.TXT");
    expected.dupe_check = 1;
    expected.unused2 = 1;
    const AreaFileRecord& made = *area;
    EXPECT_EQ(bytes_of(made), bytes_of(expected));
    EXPECT_EQ(area->connected, nullptr);
    EXPECT_EQ(area->next, nullptr);
    EXPECT_EQ(area->prev, nullptr);
    free_area(area);
}

TEST_F(AreaTest, InsertSortsByteWiseAndRejectsEqualTags)
{
    AreaRecord* head = nullptr;
    for (const char* tag : {"TEST", "ALPHA", "alpha", "MISC", "ZETA", "Test", "A"}) {
        AreaRecord* area = new_area();
        set_field(area->name, tag);
        head = insert_area(head, area);
    }
    EXPECT_EQ(area_texts(head),
              (Texts{"A:", "ALPHA:", "MISC:", "TEST:", "Test:", "ZETA:", "alpha:"}));

    // An equal tag, at the head, in the middle or at the end, is not inserted.
    for (const char* tag : {"A", "MISC", "alpha"}) {
        AreaRecord* dup = new_area();
        set_field(dup->name, tag);
        EXPECT_EQ(insert_area(head, dup), head) << tag;
        EXPECT_EQ(dup->next, nullptr);
        EXPECT_EQ(dup->prev, nullptr);
        free_area(dup);
    }
    EXPECT_EQ(area_texts(head).size(), 7u);
    free_all(head);
}

struct LoadCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;  // tag, description in file order
    Texts loaded;
};

const LoadCase kLoadCases[] = {
    {"SortsByTag", {{"TEST", ""}, {"ALPHA", ""}, {"MISC", ""}}, {"ALPHA:", "MISC:", "TEST:"}},
    {"UpperCaseBeforeLowerCase", {{"alpha", ""}, {"ZETA", ""}}, {"ZETA:", "alpha:"}},
    {"FirstOfEqualTagsWins", {{"TEST", "first"}, {"TEST", "second"}}, {"TEST:first"}},
    {"CaseMakesTagsDiffer", {{"Test", "a"}, {"TEST", "b"}}, {"TEST:b", "Test:a"}},
    {"EqualTagAtTheTailOfSortedRecords",
     {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"C", "4"}},
     {"A:1", "B:2", "C:3"}},
    {"EqualTagInsideSortedRecords",
     {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"B", "4"}, {"A", "5"}, {"D", "6"}},
     {"A:1", "B:2", "C:3", "D:6"}},
};

class AreaLoadTest : public AreaTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(AreaLoadTest, LoadsSortedList)
{
    std::vector<StoredArea> stored;
    for (const auto& [tag, description] : GetParam().stored)
        stored.push_back({stored_area(tag, description), {}});
    AreaRecord* head = load(file_of(stored));
    EXPECT_EQ(area_texts(head), GetParam().loaded);
    EXPECT_EQ(save_areas_to(head, path_), 1);
    AreaRecord* again = load_areas_from(path_);
    EXPECT_EQ(area_texts(again), GetParam().loaded);
    free_all(again);
}

INSTANTIATE_TEST_SUITE_P(Files, AreaLoadTest, testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaTest, SaveWritesTagOrderAndKeepsEveryStoredByte)
{
    StoredArea test{stored_area("TEST", "t"), {addr("2:250/1@fidonet"), addr("2:250/7.1")}};
    StoredArea alpha{stored_area("ALPHA", "a"), {}};
    StoredArea misc{stored_area("MISC", "m"), {addr("1:1/1")}};
    std::memcpy(misc.connected[0].domain + 1, "junk", 4);  // behind the empty domain
    AreaRecord* head = load(file_of({test, alpha, misc}));
    EXPECT_EQ(save_areas_to(head, path_), 1);
    EXPECT_EQ(read_file(path_), file_of({alpha, misc, test}));
}

TEST_F(AreaTest, ConnectedListsAreSortedWithoutDuplicates)
{
    StoredArea area{
        stored_area("TEST"),
        {addr("2:250/10"), addr("1:100/1"), addr("2:250/10@othernet"), addr("2:250/9")}};
    AreaRecord* head = load(area.bytes());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(list_texts(head->connected), (Texts{"1:100/1", "2:250/9", "2:250/10"}));
    EXPECT_EQ(save_areas_to(head, path_), 1);
    StoredArea sorted{area.record, {addr("1:100/1"), addr("2:250/9"), addr("2:250/10")}};
    EXPECT_EQ(read_file(path_), sorted.bytes());
}

struct CutCase {
    const char* name;
    size_t cut;  // bytes of the second area that are in the file
    Texts loaded;
    size_t connected_of_last;
};

class AreaCutTest : public AreaTest, public testing::WithParamInterface<CutCase> {};

TEST_P(AreaCutTest, FileEndEndsTheList)
{
    StoredArea first{stored_area("ALPHA"), {addr("1:1/1")}};
    StoredArea second{stored_area("BETA"), {addr("1:1/1"), addr("1:1/2")}};
    std::string bytes = first.bytes() + second.bytes().substr(0, GetParam().cut);
    AreaRecord* head = load(bytes);
    EXPECT_EQ(area_texts(head), GetParam().loaded);
    AreaRecord* last = head;
    while (last && last->next)
        last = last->next;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(list_texts(last->connected).size(), GetParam().connected_of_last);
    free_all(head);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AreaCutTest,
    testing::Values(CutCase{"RecordCut", 200, {"ALPHA:"}, 1},
                    CutCase{"ListMissing", 396, {"ALPHA:", "BETA:"}, 0},
                    CutCase{"ListCutInSecondAddress", 396 + 21 + 10, {"ALPHA:", "BETA:"}, 1},
                    CutCase{"ListWithoutEnd", 396 + 42, {"ALPHA:", "BETA:"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaTest, MissingOrEmptyFileGivesNoAreas)
{
    EXPECT_EQ(load_areas_from(dir_ / "none.are"), nullptr);
    EXPECT_EQ(load(""), nullptr);
}

TEST_F(AreaTest, TagWithoutTerminatorIsCutInItsField)
{
    AreaFileRecord r = stored_area("X");
    std::memset(r.name, 'N', sizeof r.name);
    AreaRecord* head = load(StoredArea{r, {}}.bytes() + StoredArea{stored_area("A"), {}}.bytes());
    EXPECT_EQ(area_texts(head), (Texts{"A:", std::string(20, 'N') + ":"}));
    free_all(head);
}

TEST_F(AreaTest, NewAreaWithoutListIsSavedWithEmptyList)
{
    AreaRecord* area = new_area();
    set_field(area->name, "NEW");
    const AreaFileRecord record = *area;
    EXPECT_EQ(save_areas_to(area, path_), 1);
    EXPECT_EQ(read_file(path_), bytes_of(record) + '\0');
}

TEST_F(AreaTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    // The target is a directory that holds a file: renaming over it must fail.
    std::string target = dir_ / "areas";
    std::filesystem::create_directory(target);
    write_file(target + "/keep", "old");
    AreaRecord* head = load(StoredArea{stored_area("A"), {addr("1:1/1")}}.bytes());
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_areas_to(head, target), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error writing"), std::string::npos);
    EXPECT_EQ(read_file(target + "/keep"), "old");
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        entries += e.path().filename() != "areas" && e.path().filename() != "fendo.are";
    EXPECT_EQ(entries, 0u);
}

}  // namespace
