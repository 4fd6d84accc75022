// The area database: new records, insertion by tag, loading and saving fendo.are.
#include "core/area.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/area_file.h"
#include "core/config.h"
#include "core/core_test_util.h"
#include "core/sorted_list.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

using Texts = std::vector<std::string>;

// A stored record with the tag and description, and bytes in every field the program ignores.
AreaFileRecord stored_area(const char* tag, const char* description = "")
{
    AreaFileRecord r;
    // Zeroed first, because whole records are compared byte by byte and fields not set below need
    // known values.
    std::memset(&r, 0, sizeof r);
    set_field(r.name, tag);
    set_field(r.description, description);
    // The tag must leave room in its field for the terminator and these three bytes. Saving has to
    // write them back unchanged.
    std::memcpy(r.name + std::strlen(tag) + 1, "old", 3);  // behind the terminator
    r.unused1 = 0x11;
    r.unused2 = 0x22;
    std::memset(r.unused3, 0x33, sizeof r.unused3);
    // The slots get bytes that cannot pass for null pointers. The live list and links of an
    // AreaRecord are separate members, so loading must neither follow the slots nor clear them.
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

    // In the list each address takes 21 bytes, a marker and 20 bytes of address, and a single zero
    // byte ends the list.
    std::string bytes() const { return bytes_of(record) + list_bytes(connected); }
};

// The file has no header and no count: the areas follow each other directly, and the end of the
// file behind a complete area ends them.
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
    // `prev` must take the current area before `a` moves on; in the other order each area would be
    // compared with itself.
    for (AreaRecord* a = head; a; prev = a, a = a->next) {
        EXPECT_EQ(a->prev, prev) << a->name;
        out.push_back(std::string(a->name) + ":" + a->description);
    }
    return out;
}

void free_all(AreaRecord* head)
{
    while (head) {
        // Read before free_area, since the link is part of the record being released.
        AreaRecord* next = head->next;
        free_area(head);
        head = next;
    }
}

class AreaTest : public testing::Test {
protected:
    // new_area takes its list template and list name from the global cf, so each test starts from
    // known defaults.
    void SetUp() override { config_defaults(&cf); }
    void TearDown() override { free_config_lists(&cf); }

    // Loads `bytes` as fendo.are; the file must be usable.
    AreaRecord* load(const std::string& bytes)
    {
        write_file(path_, bytes);
        return load_whole(path_);
    }
    // Loads the file at `path`, which must be usable.
    static AreaRecord* load_whole(const std::string& path)
    {
        AreaRecord* head = nullptr;
        DatabaseLoad found = load_areas_from(path, &head);
        // A failed check does not stop the test: the head is returned in either case, and the
        // caller's own checks go on.
        EXPECT_TRUE(database_usable(found)) << found.status;
        return head;
    }
    // Loads the file at `path`, which must be refused: no areas come out.
    static DatabaseLoad refused(const std::string& path)
    {
        // An impossible pointer instead of null, so that the null found afterwards proves that
        // load_areas_from cleared it. It is compared but not followed.
        AreaRecord* head = reinterpret_cast<AreaRecord*>(1);
        DatabaseLoad found = load_areas_from(path, &head);
        EXPECT_FALSE(database_usable(found)) << found.status;
        EXPECT_EQ(head, nullptr);
        return found;
    }

    // Must be declared before path_, whose initializer uses it.
    TempDir dir_;
    std::string path_ = dir_ / "fendo.are";
};

TEST_F(AreaTest, NewAreaHoldsDefaults)
{
    // Set before new_area runs, with values other than the defaults, to show that the texts come
    // from cf at that moment.
    set_field(cf.default_list_template, "%-12NAME% %DESC%");
    set_field(cf.default_list_name, "LIST.TXT");
    AreaRecord* area = new_area();
    ASSERT_NE(area, nullptr);

    AreaFileRecord expected;
    // A zeroed record with only the expected fields set makes the comparison cover the whole
    // record: a stray value in a field not named here fails the test too.
    std::memset(&expected, 0, sizeof expected);
    std::strcpy(expected.list_template, "%-12NAME% %DESC%");
    std::strcpy(expected.list_name, "LIST.TXT");
    expected.dupe_check = 1;
    expected.unused2 = 1;
    // The reference to the base part limits bytes_of to what is stored in the file; the pointers
    // behind it are checked one by one.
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
    // The head can change with each insertion: ALPHA goes before TEST, and later A goes before
    // ALPHA. "TEST" sorts before "Test" because 'E' is 69 and 'e' is 101.
    for (const char* tag : {"TEST", "ALPHA", "alpha", "MISC", "ZETA", "Test", "A"}) {
        AreaRecord* area = new_area();
        set_field(area->name, tag);
        head = insert_area(head, area);
    }
    EXPECT_EQ(area_texts(head),
              (Texts{"A:", "ALPHA:", "MISC:", "TEST:", "Test:", "ZETA:", "alpha:"}));

    // An equal tag, at the head, in the middle or at the end, is not inserted.
    for (const char* tag : {"A", "MISC", "alpha"}) {
        // A refused area stays with the caller: insert_area returns the old head and leaves both
        // links null, so the duplicate can be freed alone without harm to the list.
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
    // With equal tags the description is what tells which of the records was kept.
    std::vector<std::pair<const char*, const char*>> stored;  // tag, description in file order
    Texts loaded;
};

// The first record of a tag in file order wins, wherever the repeat stands. In ReversedWithRepeats
// the file holds D1 C2 D3 B4 A5 C6 A7; D3, C6 and A7 are dropped, and sorting the rest gives A5 B4
// C2 D1.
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
    {"ReversedWithRepeats",
     {{"D", "1"}, {"C", "2"}, {"D", "3"}, {"B", "4"}, {"A", "5"}, {"C", "6"}, {"A", "7"}},
     {"A:5", "B:4", "C:2", "D:1"}},
    // Bytes compare as unsigned values: a letter above 127 sorts after every ASCII one.
    {"HighBytesAfterAscii",
     {{"\xE9T\xE9", "1"}, {"ZZZ", "2"}, {"A", "3"}, {"\xE9T", "4"}},
     {"A:3", "ZZZ:2", "\xE9T:4", "\xE9T\xE9:1"}},
    {"ThreeOfOneTag",
     {{"B", "1"}, {"A", "2"}, {"B", "3"}, {"B", "4"}, {"C", "5"}},
     {"A:2", "B:1", "C:5"}},
    {"PrefixBeforeLongerTag",
     {{"AREA10", "1"}, {"AREA1", "2"}, {"AREA100", "3"}},
     {"AREA1:2", "AREA10:1", "AREA100:3"}},
};

// The parameter comes from WithParamInterface because AreaTest already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class AreaLoadTest : public AreaTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(AreaLoadTest, LoadsSortedList)
{
    std::vector<StoredArea> stored;
    for (const auto& [tag, description] : GetParam().stored)
        stored.push_back({stored_area(tag, description), {}});
    AreaRecord* head = load(file_of(stored));
    EXPECT_EQ(area_texts(head), GetParam().loaded);
    // The file is written over the one just loaded and read again, so the second load gets records
    // that are already sorted and free of repeats.
    EXPECT_EQ(save_areas_to(head, path_), 1);
    AreaRecord* again = load_whole(path_);
    EXPECT_EQ(area_texts(again), GetParam().loaded);
    free_all(again);
}

INSTANTIATE_TEST_SUITE_P(Files, AreaLoadTest, testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random files of areas in no tag order, with repeated tags and connected lists in no order
// (repeats, domains, numbers where the 16-bit differences wrap): loading must give the list
// that insert_area and add_node_to_list give record by record and element by element, and the
// same file when written back.
TEST_F(AreaTest, LoadingMatchesInsertAreaRecordByRecord)
{
    // The size of this table is repeated as pick(14) below, so a new tag is used only when that
    // number changes too.
    const char* tags[] = {"A",     "AREA1", "AREA10", "AREA2", "B",      "Files", "FILES",
                          "files", "Z",     "\xC4Z",  "\xE9",  "NEWS_1", "NEWS",  "AREA100"};
    // The last entry must stay last: pick(7) leaves it out. Its net 32767 against the net -1 of
    // "2:*" gives the difference that wraps.
    const char* systems[] = {"2:250/10", "2:250/10@fidonet", "2:250/10@othernet",
                             "1:1/1",    "2:250/9.1",        "2:*",
                             "3:1/*",    "2:32767/1"};
    // The fixed seed gives the same files on each run, so the round number printed with a failure
    // is enough to find the case again.
    std::mt19937 rng(1618);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 40; ++round) {
        std::vector<StoredArea> stored;
        int n = pick(30);
        for (int i = 0; i < n; ++i) {
            // The description is the position in the file, which shows which of several records
            // with one tag was kept.
            StoredArea area{stored_area(tags[pick(14)], std::to_string(i).c_str()), {}};
            int links = pick(6);
            for (int j = 0; j < links; ++j) {
                // Wrapping numbers in every fourth round only: the other lists are all exact.
                Address a = addr(systems[pick(round % 4 == 3 ? 8 : 7)]);
                area.connected.push_back(a);
            }
            stored.push_back(area);
        }
        AreaRecord* expected = nullptr;
        for (const StoredArea& s : stored) {
            AreaRecord* area = new_area();
            // Only the stored part is assigned. It replaces the defaults from new_area, while the
            // list pointer and the links stay null until they are set below.
            static_cast<AreaFileRecord&>(*area) = s.record;
            terminate_field(area->name);
            area->connected = create_addr_list();
            for (const Address& a : s.connected)
                add_node_to_list(area->connected, &a, 1);
            AreaRecord* head = insert_area(expected, area);
            // The returned head cannot tell whether the area went in, since it also stays the same
            // after an insertion further down the list. Freeing without this check would release
            // areas that are still linked.
            if (!is_linked(head, area))
                free_area(area);  // its tag was there
            expected = head;
        }
        AreaRecord* loaded = load(file_of(stored));
        EXPECT_EQ(area_texts(loaded), area_texts(expected)) << round;
        std::string expected_path = dir_ / "expected.are";
        // Saved under a name of its own, so both results can be read side by side. The files also
        // show connected lists and record bytes that area_texts leaves out.
        ASSERT_EQ(save_areas_to(expected, expected_path), 1);
        ASSERT_EQ(save_areas_to(loaded, path_), 1);
        EXPECT_EQ(read_file(path_), read_file(expected_path)) << round;
        if (HasFailure())
            return;
    }
}

TEST_F(AreaTest, SaveWritesTagOrderAndKeepsEveryStoredByte)
{
    // Both addresses are already in list order, so sorting the areas is the only change to expect
    // in the file.
    StoredArea test{stored_area("TEST", "t"), {addr("2:250/1@fidonet"), addr("2:250/7.1")}};
    StoredArea alpha{stored_area("ALPHA", "a"), {}};
    StoredArea misc{stored_area("MISC", "m"), {addr("1:1/1")}};
    // The domain is empty, so its terminator is byte 0 and the junk starts at byte 1. These bytes
    // have to come back from the file as well.
    std::memcpy(misc.connected[0].domain + 1, "junk", 4);  // behind the empty domain
    AreaRecord* head = load(file_of({test, alpha, misc}));
    EXPECT_EQ(save_areas_to(head, path_), 1);
    EXPECT_EQ(read_file(path_), file_of({alpha, misc, test}));
}

TEST_F(AreaTest, ConnectedListsAreSortedWithoutDuplicates)
{
    // 2:250/10@othernet counts as a repeat of 2:250/10, which has the same numbers and no domain,
    // and the earlier one stays. The order is numeric, so node 9 comes before node 10.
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

// Two areas as stored: ALPHA with one system, BETA with two.
std::string first_area()
{
    return StoredArea{stored_area("ALPHA"), {addr("1:1/1")}}.bytes();
}
std::string second_area()
{
    return StoredArea{stored_area("BETA"), {addr("1:1/1"), addr("1:1/2")}}.bytes();
}
constexpr long RECORD = sizeof(AreaFileRecord);
// ALPHA has one address of 21 bytes and the end marker. BETA has two, which gives the 2 * 21 + 1
// in AT_END.
constexpr long AT_SECOND = RECORD + 21 + 1;  // behind the first area
constexpr long AT_END = AT_SECOND + RECORD + 2 * 21 + 1;

// `bytes` with the byte at `offset` set to `value`.
std::string poked(std::string bytes, long offset, char value)
{
    // `bytes` is a copy, so the rows can damage the same text independently. The offset must lie
    // inside it, as the index is not checked.
    bytes[offset] = value;
    return bytes;
}

struct DamageCase {
    const char* name;
    std::string bytes;
    DatabaseLoad::Status status;
    // For a cut file this is the start of the area that is not complete, not the place where the
    // bytes stop. For a bad marker it is the marker byte itself.
    long offset;     // where the damage begins
    int marker = 0;  // the marker found (bad_marker)
};

std::vector<DamageCase> damage_cases()
{
    const std::string first = first_area(), second = second_area();
    const std::string both = first + second;
    // The cuts inside BETA report AT_SECOND, whether the record or its list breaks off. Bytes
    // behind the last area count as a cut record at AT_END, even if they are zeros. In Garbage the
    // first RECORD bytes pass as a record, so the damage is found at the first marker. Marker
    // values are unsigned: '\xff' is reported as 255.
    return {
        {"RecordCut", first + second.substr(0, 200), DatabaseLoad::cut, AT_SECOND},
        {"ListMissing", first + second.substr(0, RECORD), DatabaseLoad::cut, AT_SECOND},
        {"ListCutInSecondAddress", first + second.substr(0, RECORD + 21 + 10), DatabaseLoad::cut,
         AT_SECOND},
        {"ListWithoutEnd", first + second.substr(0, RECORD + 42), DatabaseLoad::cut, AT_SECOND},
        {"FirstRecordCut", first.substr(0, 1), DatabaseLoad::cut, 0},
        {"PaddedWithBytes", both + "pad", DatabaseLoad::cut, AT_END},
        {"PaddedWithZeros", both + std::string(RECORD - 1, '\0'), DatabaseLoad::cut, AT_END},
        {"MarkerOfTheFirstElement", poked(both, RECORD, 2), DatabaseLoad::bad_marker, RECORD, 2},
        {"MarkerOfTheSecondElement", poked(both, AT_SECOND + RECORD + 21, '\xff'),
         DatabaseLoad::bad_marker, AT_SECOND + RECORD + 21, 255},
        {"EndMarker", poked(both, AT_SECOND - 1, 'x'), DatabaseLoad::bad_marker, AT_SECOND - 1,
         'x'},
        {"Garbage", std::string(RECORD + 7, 'x'), DatabaseLoad::bad_marker, RECORD, 'x'},
    };
}

// GoogleTest finds this function by overload and prints the short name; otherwise it would dump
// the bytes of the whole struct.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class AreaDamageTest : public AreaTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(AreaDamageTest, DamagedFileGivesNoAreas)
{
    write_file(path_, GetParam().bytes);
    DatabaseLoad found = refused(path_);
    // Status, offset and marker are compared in each case, so a cut file must also leave the
    // marker at 0.
    EXPECT_EQ(found.status, GetParam().status);
    EXPECT_EQ(found.offset, GetParam().offset);
    EXPECT_EQ(found.marker, GetParam().marker);
}

INSTANTIATE_TEST_SUITE_P(Files, AreaDamageTest, testing::ValuesIn(damage_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaTest, WholeFileOfTheDamageCasesLoads)
{
    // Ties the computed offsets to the real sizes. Together with the load below it shows that the
    // refusals above come from the damage and not from the bytes it was applied to.
    ASSERT_EQ(first_area().size() + second_area().size(), size_t(AT_END));
    AreaRecord* head = load(first_area() + second_area());
    EXPECT_EQ(area_texts(head), (Texts{"ALPHA:", "BETA:"}));
    free_all(head);
}

TEST_F(AreaTest, MissingOrEmptyFileGivesNoAreas)
{
    AreaRecord* head = reinterpret_cast<AreaRecord*>(1);
    EXPECT_EQ(load_areas_from(dir_ / "none.are", &head).status, DatabaseLoad::missing);
    EXPECT_EQ(head, nullptr);
    // Set again because the first call cleared it; without this the second null would prove
    // nothing.
    head = reinterpret_cast<AreaRecord*>(1);
    write_file(path_, "");
    EXPECT_EQ(load_areas_from(path_, &head).status, DatabaseLoad::loaded);
    EXPECT_EQ(head, nullptr);
}

TEST_F(AreaTest, FileFoundInAnyCase)
{
    // The name on disk is in upper case while path_ asks for fendo.are, so the loader has to look
    // the name up without regard to case.
    write_file(dir_ / "FENDO.ARE", first_area());
    AreaRecord* head = load_whole(path_);
    EXPECT_EQ(area_texts(head), (Texts{"ALPHA:"}));
    free_all(head);
}

TEST_F(AreaTest, NameThatIsNoRegularFileIsRefusedUnread)
{
    std::filesystem::create_directory(dir_ / "dir.are");
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so the type must be
    // known before the file is read. The broken link has to be refused and not reported as a
    // missing file.
    ASSERT_EQ(mkfifo((dir_ / "fifo.are").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir_ / "zero.are");
    std::filesystem::create_symlink("nothing", dir_ / "broken.are");
    const std::pair<const char*, DosFileType> cases[] = {
        {"dir.are", DosFileType::directory},
        {"fifo.are", DosFileType::fifo},
        {"zero.are", DosFileType::device},
        {"broken.are", DosFileType::broken_link},
    };
    for (const auto& [name, type] : cases) {
        DatabaseLoad found = refused(dir_ / name);
        EXPECT_EQ(found.status, DatabaseLoad::not_regular) << name;
        EXPECT_EQ(found.type, type) << name;
    }
}

TEST_F(AreaTest, TagWithoutTerminatorIsCutInItsField)
{
    AreaFileRecord r = stored_area("X");
    // The whole field is filled, so loading has to give up its last byte for the terminator: 20
    // letters remain, and nothing of the next field joins the tag.
    std::memset(r.name, 'N', sizeof r.name);
    AreaRecord* head = load(StoredArea{r, {}}.bytes() + StoredArea{stored_area("A"), {}}.bytes());
    EXPECT_EQ(area_texts(head), (Texts{"A:", std::string(20, 'N') + ":"}));
    free_all(head);
}

TEST_F(AreaTest, NewAreaWithoutListIsSavedWithEmptyList)
{
    AreaRecord* area = new_area();
    set_field(area->name, "NEW");
    // Copies only the stored part, before saving. The null list of a new area is written as the
    // single zero byte that ends an empty list.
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
    // Capturing has to start before the save, which reports its failure on standard output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_areas_to(head, target), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error writing"), std::string::npos);
    EXPECT_EQ(read_file(target + "/keep"), "old");
    // Counts what is left besides the target and fendo.are, which load() wrote here; a temporary
    // file that was not removed would make it 1.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        entries += e.path().filename() != "areas" && e.path().filename() != "fendo.are";
    EXPECT_EQ(entries, 0u);
}

}  // namespace
