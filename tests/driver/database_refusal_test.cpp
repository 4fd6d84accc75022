// A fendo.are or fendo.nod that cannot be used whole stops the run before anything changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "core/area.h"
#include "core/node.h"
#include "driver/startup_databases.h"
#include "support/toss_node.h"

namespace {

namespace fs = std::filesystem;

// Every entry below `root` by relative path: a file's content, else what the entry is.
using Tree = std::map<std::string, std::string>;

// Two of these maps are equal only when no entry was added, removed, changed in content or turned
// into something else. The words in front keep an empty file ("file ") apart from a directory.
Tree tree_of(const std::string& root)
{
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(entry.path(), root).string();
        // symlink_status looks at the link itself. Following the link to /dev/zero and reading it
        // would never end.
        fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            tree[rel] = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            tree[rel] = "file " + read_file(entry.path());
        else if (fs::is_directory(status))
            tree[rel] = "directory";
        else
            tree[rel] = "other";  // a FIFO is never read
    }
    return tree;
}

// A record is followed by its address list: 21 bytes for one address with the marker before it,
// then 1 byte for the end marker. As the record has 396 bytes, the second area starts at byte 418.
constexpr long AREA_SIZE = sizeof(AreaFileRecord) + 21 + 1;  // with one connected system
// A node record has nothing behind it, so each one starts at a multiple of this size.
constexpr long NODE_SIZE = sizeof(NodeFileRecord);

// What a test does to the built databases, and the screen line it expects.
struct DamageCase {
    const char* name;
    const char* file;  // fendo.are or fendo.nod
    void (*damage)(const std::string& path);
    std::string shown;
};

// Leaves the first record whole and cuts the second, so the error names the start of the second:
// byte 418 for the areas.
void cut_five(const std::string& path)
{
    fs::resize_file(path, fs::file_size(path) - 5);
}
// Adds three bytes after the last whole record, which read as the start of a third one.
void pad(const std::string& path)
{
    write_file(path, read_file(path) + "pad");
}
// Overwrites the first marker after the first area record. 'G' is 71, the value that the message
// shows.
void bad_marker(const std::string& path)
{
    std::string bytes = read_file(path);
    bytes[sizeof(AreaFileRecord)] = 'G';
    write_file(path, bytes);
}
// For the areas the byte 0xA5 (165) fails as a marker. Node records have no marker, so there only
// the length of 1000 bytes gives the damage away.
void garbage(const std::string& path)
{
    write_file(path, std::string(1000, '\xA5'));
}
// Opening a FIFO to read normally blocks until a writer comes, so a run that opened it like a
// plain file would hang.
void fifo(const std::string& path)
{
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}
// The expected message says "a device", so it is the target that is judged and not the link.
void link_to_zero(const std::string& path)
{
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
}
// The file inside would show up as missing in the tree comparison if the run cleared the directory
// away.
void directory(const std::string& path)
{
    fs::remove(path);
    fs::create_directory(path);
    write_file(path + "/inside", "x");
}

// Ends the line on the screen; database_refusal() itself returns its text without a line end.
const std::string UNCHANGED = "; nothing was changed\n";

// The offset in NodesGarbage relies on integer division: 1000 / NODE_SIZE * NODE_SIZE rounds 1000
// down to the start of the record that is cut short.
const DamageCase DAMAGE_CASES[] = {
    {"AreasCut", "fendo.are", cut_five,
     "Error : fendo.are is damaged: it ends inside the record at byte " +
         std::to_string(AREA_SIZE) + UNCHANGED},
    {"AreasPadded", "fendo.are", pad,
     "Error : fendo.are is damaged: it ends inside the record at byte " +
         std::to_string(2 * AREA_SIZE) + UNCHANGED},
    {"AreasWithBadMarker", "fendo.are", bad_marker,
     "Error : fendo.are is damaged: byte 396 holds 71 where an address list goes on (1) or "
     "ends (0)" +
         UNCHANGED},
    {"AreasGarbage", "fendo.are", garbage,
     "Error : fendo.are is damaged: byte 396 holds 165 where an address list goes on (1) or "
     "ends (0)" +
         UNCHANGED},
    {"AreasFifo", "fendo.are", fifo,
     "Error : fendo.are is not a regular file but a FIFO" + UNCHANGED},
    {"AreasDirectory", "fendo.are", directory,
     "Error : fendo.are is not a regular file but a directory" + UNCHANGED},
    {"NodesCut", "fendo.nod", cut_five,
     "Error : fendo.nod is damaged: it ends inside the record at byte " +
         std::to_string(NODE_SIZE) + UNCHANGED},
    {"NodesPadded", "fendo.nod", pad,
     "Error : fendo.nod is damaged: it ends inside the record at byte " +
         std::to_string(2 * NODE_SIZE) + UNCHANGED},
    {"NodesGarbage", "fendo.nod", garbage,
     "Error : fendo.nod is damaged: it ends inside the record at byte " +
         std::to_string(1000 / NODE_SIZE * NODE_SIZE) + UNCHANGED},
    {"NodesLinkToDevZero", "fendo.nod", link_to_zero,
     "Error : fendo.nod is not a regular file but a device" + UNCHANGED},
    {"NodesFifo", "fendo.nod", fifo,
     "Error : fendo.nod is not a regular file but a FIFO" + UNCHANGED},
};

// Lets GoogleTest show a case by its name instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabaseRefusal : public TossNode, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DatabaseRefusal, StopsWithCode11AndTouchesNothing)
{
    // Two areas give every damage a whole record to stand behind, and the waiting TIC gives a run
    // that wrongly went on something to change.
    add_area(AREA);
    add_area("OTHER");
    add_node("2:280/3", "PW3", "A");
    put_file_and_tic();
    build_databases();
    GetParam().damage(path(GetParam().file));
    // Taken after the damage and before the run, so the comparison shows only what fendo did.
    Tree before = tree_of(dir.path());

    RunResult run = run_fendo({}, dir.path());

    EXPECT_EQ(run.exit_code, 11);
    EXPECT_EQ(run.out, GetParam().shown);
    // The run lock file is the one thing a refused run leaves; it is made before the
    // databases are read.
    before["fendo.lck"] = "file ";
    EXPECT_EQ(tree_of(dir.path()), before);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Damage, DatabaseRefusal, ::testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseRefusalText, NamesTheFileAndWhatIsWrong)
{
    DatabaseLoad load;
    // An empty text means no refusal. That holds for a fresh DatabaseLoad and also for a missing
    // file.
    EXPECT_EQ(database_refusal("fendo.are", load), "");
    load.status = DatabaseLoad::missing;
    EXPECT_EQ(database_refusal("fendo.are", load), "");
    load.status = DatabaseLoad::unreadable;
    load.error = EACCES;
    EXPECT_EQ(database_refusal("fendo.nod", load),
              "Error : fendo.nod cannot be read (Permission denied); nothing was changed");
    // `error` still holds EACCES from the step before; the text must use only the field that
    // belongs to the status.
    load.status = DatabaseLoad::not_regular;
    load.type = DosFileType::broken_link;
    EXPECT_EQ(database_refusal("fendo.are", load),
              "Error : fendo.are is not a regular file but a link to nothing; nothing was changed");
    load.status = DatabaseLoad::no_memory;
    EXPECT_EQ(database_refusal("fendo.are", load),
              "Error : Not enough memory to load fendo.are; nothing was changed");
}

}  // namespace
