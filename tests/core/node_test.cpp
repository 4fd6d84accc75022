// The node database: new records, insertion by address and loading fendo.nod.
#include "core/node.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/core_test_util.h"
#include "core/node_file.h"
#include "core/sorted_list.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

using Texts = std::vector<std::string>;

// Makes a record as it would lie in the file. Tests compare such records byte by byte, so the
// memset comes first and gives unset fields and any padding a known value.
NodeFileRecord stored_node(const Address& address, const char* password = "")
{
    NodeFileRecord r;
    std::memset(&r, 0, sizeof r);
    r.address = address;
    set_field(r.password, password);
    // The slots get patterns that are no usable links. KeepsStoredBytes expects these bytes to
    // survive loading, while node_texts walks the real links of the list.
    std::memset(r.next_slot, 0xAB, sizeof r.next_slot);
    std::memset(r.prev_slot, 0xCD, sizeof r.prev_slot);
    r.unused1[5] = 0x55;
    return r;
}

std::string file_of(const std::vector<NodeFileRecord>& records)
{
    std::string out;
    for (const auto& r : records)
        out += bytes_of(r);
    return out;
}

// "address:password" for every node, walking `next`; checks the `prev` links on the way.
Texts node_texts(NodeRecord* head)
{
    Texts out;
    NodeRecord* prev = nullptr;
    // prev stays one step behind n and starts as null, so the head must have a null prev as well.
    for (NodeRecord* n = head; n; prev = n, n = n->next) {
        EXPECT_EQ(n->prev, prev);
        out.push_back(text_of(n->address) + ":" + n->password);
    }
    return out;
}

// Resets the global configuration around each test, since create_node takes its defaults from cf.
// The caller of load() owns the returned list and releases it with free_nodes.
class NodeTest : public testing::Test {
protected:
    void SetUp() override { config_defaults(&cf); }
    void TearDown() override { free_config_lists(&cf); }

    // Loads `bytes` as fendo.nod; the file must be usable.
    NodeRecord* load(const std::string& bytes)
    {
        write_file(path_, bytes);
        NodeRecord* head = nullptr;
        DatabaseLoad found = load_nodes_from(path_, &head);
        EXPECT_TRUE(database_usable(found)) << found.status;
        return head;
    }
    // Loads the file at `path`, which must be refused: no nodes come out.
    static DatabaseLoad refused(const std::string& path)
    {
        // The head starts as a non-null marker that must not be followed; it shows that a refused
        // load sets the pointer to null instead of leaving it alone.
        NodeRecord* head = reinterpret_cast<NodeRecord*>(1);
        DatabaseLoad found = load_nodes_from(path, &head);
        EXPECT_FALSE(database_usable(found)) << found.status;
        EXPECT_EQ(head, nullptr);
        return found;
    }

    // Must stay declared before path_, whose initializer uses it.
    TempDir dir_;
    std::string path_ = dir_ / "fendo.nod";
};

TEST_F(NodeTest, CreateNodeHoldsDefaults)
{
    set_field(cf.default_flavour, "C");
    NodeRecord* node = create_node();
    ASSERT_NE(node, nullptr);

    NodeFileRecord expected;
    std::memset(&expected, 0, sizeof expected);
    std::strcpy(expected.groups, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::strcpy(expected.forward_groups, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::strcpy(expected.autoadd_groups, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    expected.point_seenbys = 1;
    expected.unused3 = 'A';
    expected.unused4 = 'A';
    expected.flavour = 'C';
    // Binding to the base type makes bytes_of take NodeFileRecord, which leaves the in-memory
    // links out of the comparison.
    const NodeFileRecord& made = *node;
    EXPECT_EQ(bytes_of(made), bytes_of(expected));
    free_nodes(node);
}

struct LoadCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;  // address, password in file order
    Texts loaded;
};

// Of several records with the same zone, net, node and point, the first in file order stays,
// whatever its domain. In the last case 1:1/1 "b" moves ahead of 1:1/5 "a", and then the second
// 1:1/1 and the second 1:1/5 are dropped.
const LoadCase kLoadCases[] = {
    {"SortsByAddress",
     {{"2:250/10", "a"}, {"1:100/1", "b"}, {"2:250/10.1", "c"}},
     {"1:100/1:b", "2:250/10:a", "2:250/10.1:c"}},
    {"SameNumbersInAnotherDomainDropped",
     {{"2:250/10@fidonet", "first"}, {"2:250/10@othernet", "second"}},
     {"2:250/10@fidonet:first"}},
    {"SameNumbersAtTheTailDropped",
     {{"1:1/1", "a"}, {"1:1/2", "b"}, {"1:1/2@x", "c"}, {"1:1/3", "d"}},
     {"1:1/1:a", "1:1/2:b", "1:1/3:d"}},
    {"SameNumbersAtTheHeadDropped",
     {{"1:1/5", "a"}, {"1:1/1", "b"}, {"1:1/1", "c"}, {"1:1/5", "d"}},
     {"1:1/1:b", "1:1/5:a"}},
};

class NodeLoadTest : public NodeTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(NodeLoadTest, LoadsSortedList)
{
    std::vector<NodeFileRecord> stored;
    for (const auto& [text, password] : GetParam().stored)
        stored.push_back(stored_node(addr(text), password));
    NodeRecord* head = load(file_of(stored));
    EXPECT_EQ(node_texts(head), GetParam().loaded);
    free_nodes(head);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, NodeLoadTest, testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, AddNodeLeavesADuplicateWithTheCaller)
{
    NodeRecord* head = nullptr;
    for (const char* text : {"2:250/10", "1:100/1", "2:250/20"}) {
        NodeRecord* node = create_node();
        node->address = addr(text);
        head = add_node(head, node);
        EXPECT_TRUE(is_linked(head, node)) << text;
    }
    // The same numbers, at the head, in the middle or at the end, are not inserted; the caller
    // still owns the record (ASan reports it when it is released twice or never).
    for (const char* text : {"1:100/1", "2:250/10@othernet", "2:250/20"}) {
        NodeRecord* dup = create_node();
        dup->address = addr(text);
        // An unchanged head alone does not show a refusal, as an insertion further down also keeps
        // it; is_linked tells the two apart.
        EXPECT_EQ(add_node(head, dup), head) << text;
        EXPECT_FALSE(is_linked(head, dup)) << text;
        delete dup;
    }
    EXPECT_EQ(node_texts(head), (Texts{"1:100/1:", "2:250/10:", "2:250/20:"}));
    free_nodes(head);
}

TEST_F(NodeTest, KeepsStoredBytes)
{
    NodeFileRecord a = stored_node(addr("1:1/1"), "pw");
    // The password "pw" ends with a zero at index 2, and these six bytes fill indexes 3 to 8
    // behind it. They are no part of the text, but loading must keep them.
    std::memcpy(a.password + 3, "behind", 6);
    NodeFileRecord b = stored_node(addr("1:1/2"));
    NodeRecord* head = load(file_of({a, b}));
    ASSERT_EQ(node_texts(head), (Texts{"1:1/1:pw", "1:1/2:"}));
    const NodeFileRecord& first = *head;
    EXPECT_EQ(bytes_of(first), bytes_of(a));
    free_nodes(head);
}

constexpr long RECORD = sizeof(NodeFileRecord);

TEST_F(NodeTest, FileOfNoWholeNumberOfRecordsGivesNoNodes)
{
    const std::string two = file_of({stored_node(addr("1:1/1")), stored_node(addr("1:1/2"))});
    // The expected offset is where the incomplete record starts: with RECORD + 1 bytes the first
    // record is whole and the offset is RECORD, with RECORD - 1 bytes it is 0. Whole records in
    // front of the cut do not make the file usable.
    const std::pair<std::string, long> cases[] = {
        {two + bytes_of(stored_node(addr("1:1/3"))).substr(0, RECORD - 1), 2 * RECORD},
        {two + "pad", 2 * RECORD},
        {two.substr(0, RECORD + 1), RECORD},
        {std::string(RECORD - 1, 'x'), 0},
        {std::string(3 * RECORD + 17, '\xA5'), 3 * RECORD},
    };
    for (const auto& [bytes, offset] : cases) {
        write_file(path_, bytes);
        DatabaseLoad found = refused(path_);
        EXPECT_EQ(found.status, DatabaseLoad::cut) << bytes.size();
        EXPECT_EQ(found.offset, offset) << bytes.size();
    }
}

TEST_F(NodeTest, MissingOrEmptyFileGivesNoNodes)
{
    NodeRecord* head = reinterpret_cast<NodeRecord*>(1);
    EXPECT_EQ(load_nodes_from(dir_ / "none.nod", &head).status, DatabaseLoad::missing);
    EXPECT_EQ(head, nullptr);
    // An empty file holds zero whole records, so load() expects it to be usable and to give an
    // empty list.
    EXPECT_EQ(load(""), nullptr);
}

TEST_F(NodeTest, NameThatIsNoRegularFileIsRefusedUnread)
{
    std::filesystem::create_directory(dir_ / "dir.nod");
    // Opening a fifo to read can block until a writer comes, and /dev/zero has no end, so a loader
    // that read before looking at the type could hang here. The link is followed: its target's
    // type is reported.
    ASSERT_EQ(mkfifo((dir_ / "fifo.nod").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir_ / "zero.nod");
    const std::pair<const char*, DosFileType> cases[] = {
        {"dir.nod", DosFileType::directory},
        {"fifo.nod", DosFileType::fifo},
        {"zero.nod", DosFileType::device},
    };
    for (const auto& [name, type] : cases) {
        DatabaseLoad found = refused(dir_ / name);
        EXPECT_EQ(found.status, DatabaseLoad::not_regular) << name;
        EXPECT_EQ(found.type, type) << name;
    }
}

TEST_F(NodeTest, StringsWithoutTerminatorAreCutInTheirField)
{
    NodeFileRecord r = stored_node(addr("1:1/1"));
    // Both fields are filled to their last byte. Loading must put a terminator there, which leaves
    // a text one shorter than the field.
    std::memset(r.password, 'p', sizeof r.password);
    std::memset(r.address.domain, 'd', sizeof r.address.domain);
    NodeRecord* head = load(bytes_of(r));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(std::strlen(head->password), sizeof head->password - 1);
    EXPECT_EQ(std::strlen(head->address.domain), sizeof head->address.domain - 1);
    free_nodes(head);
}

// Loading must give the list that add_node gives record by record, also for numbers where the
// 16-bit differences of addr_enum wrap and the list is not in true order.
TEST_F(NodeTest, LoadingMatchesAddNodeRecordByRecord)
{
    // Any two of these differ by at most 32766 - (-1) = 32767, which fits 16 bits. With the
    // wrapping set that fails: 32767 - (-1) = 32768 becomes -32768, and the order turns round.
    const int16_t small[] = {-1, 0, 1, 2, 7, 32766};
    const int16_t wrapping[] = {-2, 32767, -32768};
    // The fixed seed gives the same records in each run, so a failing round can be repeated.
    std::mt19937 rng(4711);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 20; ++round) {
        bool wrap = round % 2 == 1;
        std::vector<NodeFileRecord> stored;
        for (int i = 0; i < 200; ++i) {
            Address a{};
            // Even rounds draw from the small numbers alone; odd rounds take about one draw in
            // eight from the wrapping ones.
            auto number = [&]() {
                return wrap && pick(8) == 0 ? wrapping[pick(3)] : small[pick(6)];
            };
            bool ascending = pick(4) != 0;  // mostly in order, as files usually are
            // Record 65, when ascending, gets zone 1 + 65 / 30 = 3 and net 65 % 30 = 5.
            a.zone = ascending ? static_cast<int16_t>(1 + i / 30) : number();
            a.net = ascending ? static_cast<int16_t>(i % 30) : number();
            a.node = number();
            a.point = pick(2) ? 0 : number();
            // The index serves as password, so that comparing the texts also shows which of
            // several duplicates was kept.
            stored.push_back(stored_node(a, std::to_string(i).c_str()));
        }
        NodeRecord* expected = nullptr;
        for (const NodeFileRecord& r : stored) {
            NodeRecord* node = create_node();
            // Assigning through the base copies the stored fields and leaves the links set by
            // create_node untouched.
            static_cast<NodeFileRecord&>(*node) = r;
            expected = add_node(expected, node);
            // A record refused as a duplicate still belongs to this loop and would leak without
            // the delete.
            if (!is_linked(expected, node))
                delete node;
        }
        NodeRecord* loaded = load(file_of(stored));
        EXPECT_EQ(node_texts(loaded), node_texts(expected)) << round;
        free_nodes(loaded);
        free_nodes(expected);
    }
}

}  // namespace
