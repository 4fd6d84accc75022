// Unique names for outgoing TIC files: TKmmsshh.TIC, stepping on past taken names.
#include "tic/tic_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/tic_file.h"
#include "dosfs/dos_resolve.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

// Tests TIC naming from the bottom up: the arithmetic that turns a clock time into a slot, the
// mapping between slots and names, the set of taken slots, and then the calls that reserve, create
// or plan names in a real directory. Slot numbers tie these layers together, and slot_of works out
// the expected ones independently of the code under test. The ReserveTicName tests share one set
// of five files, while the create and plan tests point the global cf.tic_out_dir at a temporary
// directory and empty it again at the end.
int slot_of(int minute, int second, int hundredths)
{
    return minute * 6000 + second * 100 + hundredths;
}

TEST(TicNameSlot, FromTheClock)
{
    DateTime dt{};
    // The hour does not enter the slot: 12 * 6000 + 34 * 100 + 56 = 75456 whatever the hour, so
    // the same names come round again every hour.
    dt.hour = 13;
    dt.minute = 12;
    dt.second = 34;
    dt.hundredths = 56;
    EXPECT_EQ(tic_name_slot(dt), slot_of(12, 34, 56));
}

TEST(TicNameSlot, NamesAndBack)
{
    const struct {
        int slot;
        const char* name;
    } cases[] = {
        {0, "TK000000.TIC"},
        {slot_of(12, 34, 56), "TK123456.TIC"},
        {TIC_NAME_SLOTS - 1, "TK595999.TIC"},
    };
    for (const auto& c : cases) {
        // Twelve characters of name and the terminating zero.
        char name[13];
        tic_slot_name(c.slot, name);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(tic_name_to_slot(c.name), c.slot) << c.name;
    }
}

TEST(TicNameSlot, OtherNamesHaveNoSlot)
{
    // Letter case is ignored, but length, punctuation and ranges are strict. Without the range
    // check second 60 would alias another name: TK126056 gives 72000 + 6000 + 56 = 78056, which is
    // also the slot of TK130056.
    const struct {
        const char* name;
        int slot;
    } cases[] = {
        {"tk123456.tic", slot_of(12, 34, 56)},
        {"Tk123456.TiC", slot_of(12, 34, 56)},
        {"TK603456.TIC", -1},  // minute 60
        {"TK126056.TIC", -1},  // second 60
        {"TK12345.TIC", -1},
        {"TK1234567.TIC", -1},
        {"TX123456.TIC", -1},
        {"TK12A456.TIC", -1},
        {"TK123456.TIX", -1},
        {"TK123456_TIC", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tic_name_to_slot(c.name), c.slot) << c.name;
}

TEST(TicNameSlots, NextFreeStepsOnAndWraps)
{
    TicNameSlots slots;
    const int last = TIC_NAME_SLOTS - 1;
    // Leaves a gap at 8 between two taken stretches, and a stretch that runs across the end of the
    // range into 0 and 1, so a search from the last slot has to wrap to reach 2.
    for (int slot : {5, 6, 7, 9, last, 0, 1})
        slots.take(slot);
    const struct {
        int start;
        int expected;
    } cases[] = {
        {4, 4}, {5, 8}, {6, 8}, {9, 10}, {last - 1, last - 1}, {last, 2}, {0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slots.next_free(c.start), c.expected) << "from " << c.start;
    // Filling the gap joins 5 to 9 into one stretch. The searches above already ran on this
    // object, so an answer remembered from them would be stale here.
    slots.take(8);
    EXPECT_EQ(slots.next_free(5), 10);
    slots.take(2);
    EXPECT_EQ(slots.next_free(last), 3);
}

TEST(TicNameSlots, NoneFreeWhenAllTaken)
{
    TicNameSlots slots;
    for (int slot = 0; slot < TIC_NAME_SLOTS - 1; ++slot)
        slots.take(slot);
    EXPECT_EQ(slots.next_free(0), TIC_NAME_SLOTS - 1);
    EXPECT_EQ(slots.next_free(123), TIC_NAME_SLOTS - 1);
    slots.take(TIC_NAME_SLOTS - 1);
    // With no slot left the search must end after one round and return -1, wherever it starts.
    EXPECT_EQ(slots.next_free(0), -1);
    EXPECT_EQ(slots.next_free(TIC_NAME_SLOTS - 1), -1);
}

// A directory with some TK names taken, one of them in lower case.
class ReserveTicName : public ::testing::Test {
protected:
    // Takes slots 0, 1, 3 and the last one. Slot 2 stays free because the .BAD file is not a TIC
    // name, though it counts among the five files that later tests expect.
    void SetUp() override
    {
        for (const char* name :
             {"TK000000.TIC", "tk000001.tic", "TK000003.TIC", "TK595999.TIC", "TK000002.BAD"})
            write_file(dir / name, "taken");
    }

    // Turns a return of zero into an empty string. Tests that need the exact return value or the
    // callback call reserve_tic_name directly.
    std::string reserve(TicNameSlots* slots, int start)
    {
        char path[128] = {};
        if (!reserve_tic_name(slots, dir.path().c_str(), start, path, sizeof path))
            return "";
        return path;
    }

    // Directory iteration has no defined order, hence the sort. It compares bytes, so lower-case
    // names come after the upper-case ones.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    TempDir dir;
};

TEST_F(ReserveTicName, StepsOverScannedNames)
{
    // The scan knows every name in any letter case before anything is created.
    TicNameSlots slots;
    scan_tic_names(&slots, dir.path().c_str());
    std::string first = reserve(&slots, 0);
    EXPECT_EQ(first, dir.path() + "\\TK000002.TIC");
    ASSERT_TRUE(file_exists(dir / "TK000002.TIC"));
    // The reservation is an empty file under the final name.
    EXPECT_EQ(std::filesystem::file_size(dir / "TK000002.TIC"), 0u);
    // Slot 2 is now taken by the call before and slot 3 by the scan, so the same start gives 4.
    EXPECT_EQ(reserve(&slots, 0), dir.path() + "\\TK000004.TIC");
    // The last slot is taken, so the search wraps and passes 0 to 4 before it finds 5.
    EXPECT_EQ(reserve(&slots, slot_of(59, 59, 99)), dir.path() + "\\TK000005.TIC");
    EXPECT_EQ(read_file(dir / "tk000001.tic"), "taken");
    EXPECT_EQ(read_file(dir / "TK000003.TIC"), "taken");
    EXPECT_EQ(names(), (std::vector<std::string>{"TK000000.TIC", "TK000002.BAD", "TK000002.TIC",
                                                 "TK000003.TIC", "TK000004.TIC", "TK000005.TIC",
                                                 "TK595999.TIC", "tk000001.tic"}));
}

TEST_F(ReserveTicName, StepsOverNamesCreatedSinceTheScan)
{
    // Names that appeared after the scan are found by the exclusive create and never
    // overwritten.
    TicNameSlots slots;
    EXPECT_EQ(reserve(&slots, 3), dir.path() + "\\TK000004.TIC");
    // Wraps from the last slot past the existing TK000000.TIC. Slot 1 is granted although
    // tk000001.tic exists: without a scan only the create can notice a clash, and on a
    // case-sensitive file system it sees just the exact spelling.
    EXPECT_EQ(reserve(&slots, slot_of(59, 59, 99)), dir.path() + "\\TK000001.TIC");
    EXPECT_EQ(read_file(dir / "TK000003.TIC"), "taken");
    EXPECT_EQ(read_file(dir / "TK595999.TIC"), "taken");
    EXPECT_EQ(read_file(dir / "TK000000.TIC"), "taken");
}

TEST_F(ReserveTicName, EachNameIsNotedBeforeItsFileExists)
{
    // A name another file took since the scan is noted and stepped over; the next is noted
    // while its file does not exist yet, then made.
    TicNameSlots slots;
    std::vector<std::string> noted;
    std::vector<bool> existed;
    char path[128] = {};
    auto note = [&](const char* name) {
        noted.push_back(name);
        // Swaps the backslash after the directory for a slash so that the host file system can
        // look the name up at the moment of the call.
        existed.push_back(file_exists(std::string(name).replace(dir.path().size(), 1, "/")));
        return true;
    };
    EXPECT_EQ(reserve_tic_name(&slots, dir.path().c_str(), 3, path, sizeof path, nullptr, note), 1);
    EXPECT_EQ(noted, (std::vector<std::string>{dir.path() + "\\TK000003.TIC",
                                               dir.path() + "\\TK000004.TIC"}));
    EXPECT_EQ(existed, (std::vector<bool>{true, false}));
    EXPECT_EQ(std::string(path), dir.path() + "\\TK000004.TIC");
    EXPECT_TRUE(file_exists(dir / "TK000004.TIC"));
}

TEST_F(ReserveTicName, NothingIsMadeWhenTheNoteFails)
{
    TicNameSlots slots;
    char path[128] = {};
    auto refuse = [](const char*) { return false; };
    // Slot 2 is free, so only the refusal can stop the file from being made. It gives -1, apart
    // from the 0 of a missing directory.
    EXPECT_EQ(reserve_tic_name(&slots, dir.path().c_str(), 2, path, sizeof path, nullptr, refuse),
              -1);
    EXPECT_EQ(names().size(), 5u);
}

TEST_F(ReserveTicName, NothingWhenEveryNameIsTaken)
{
    TicNameSlots slots;
    // Four names are taken on disk, but the set alone decides here: with every slot marked, no
    // file is tried.
    for (int slot = 0; slot < TIC_NAME_SLOTS; ++slot)
        slots.take(slot);
    EXPECT_EQ(reserve(&slots, 0), "");
    EXPECT_EQ(names().size(), 5u);
}

TEST_F(ReserveTicName, NothingWhenTheDirectoryIsMissing)
{
    TicNameSlots slots;
    char path[128];
    EXPECT_EQ(reserve_tic_name(&slots, (dir / "missing").c_str(), 0, path, sizeof path), 0);
    EXPECT_EQ(names().size(), 5u);
}

TEST(CreateTicName, NamesFromTheClockAreNewFiles)
{
    TempDir dir;
    set_field(cf.tic_out_dir, dir.path());
    std::set<std::string> names;
    // Many passes can fall within one hundredth of a second, so the clock alone would repeat
    // names; stepping on must keep all 300 distinct.
    for (int i = 0; i < 300; ++i) {
        char path[128] = {};
        ASSERT_EQ(create_tic_name(path), 1);
        std::string name(path);
        // A match of rfind at position 0 means that the name starts with the directory and a
        // backslash.
        ASSERT_EQ(name.rfind(dir.path() + "\\", 0), 0u) << name;
        EXPECT_TRUE(std::regex_match(name.substr(dir.path().size() + 1),
                                     std::regex(R"(TK[0-5]\d[0-5]\d\d\d\.TIC)")))
            << name;
        EXPECT_TRUE(dos_exists(name)) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 300u);
    // The configuration is global to the test program, so the temporary path must not stay in it.
    set_field(cf.tic_out_dir, "");
}

TEST(PlanTicName, PlannedNamesAreFreeDistinctAndNotCreated)
{
    // The even slots of the next 2,000 from the clock's are taken, a quarter of them in lower
    // case: the planned names step over them, over one another and over a name noted taken,
    // and create nothing.
    TempDir dir;
    set_field(cf.tic_out_dir, dir.path());
    DateTime now;
    getDateTime(&now);
    const int start = tic_name_slot(now);
    // Distance from start going forward, also across the wrap: from 359990 to slot 5 it is (5 -
    // 359990 + 360000) % 360000 = 15.
    auto ahead = [&](int slot) { return (slot - start + TIC_NAME_SLOTS) % TIC_NAME_SLOTS; };
    for (int step = 0; step < 2000; ++step) {
        int slot = (start + step) % TIC_NAME_SLOTS;
        if (slot % 2)
            continue;
        char name[13];
        tic_slot_name(slot, name);
        // Slots divisible by four get a lower-case prefix, so a lookup that respects letter case
        // would miss them.
        write_file(dir / (slot % 4 ? std::string(name) : "tk" + std::string(name + 2)), "");
    }
    const std::size_t files = std::distance(std::filesystem::directory_iterator(dir.path()),
                                            std::filesystem::directory_iterator());
    std::set<std::string> planned;
    for (int i = 0; i < 300; ++i) {
        char path[128] = {};
        ASSERT_EQ(plan_tic_name(path), 1);
        std::string name(path);
        ASSERT_EQ(name.rfind(dir.path() + "\\", 0), 0u) << name;
        int slot = tic_name_to_slot(name.substr(dir.path().size() + 1).c_str());
        ASSERT_GE(slot, 0) << name;
        // Beyond the prepared 2,000 slots the even ones are free too, and the parity check below
        // would prove nothing. The 301 odd slots needed span about 600, which leaves room for the
        // clock to move on during the loop.
        ASSERT_LT(ahead(slot), 2000) << name;
        EXPECT_EQ(slot % 2, 1) << name << " is taken in the directory";
        EXPECT_FALSE(dos_exists(name)) << name;
        EXPECT_TRUE(planned.insert(name).second) << name << " was planned before";
        if (i == 100) {
            // The next free name, created meanwhile and noted taken, is not planned.
            char next[13];
            // The planned slot is odd and the even one after it is taken, so the next free one is
            // two further on. No file is written for it, so only the note can keep later plans off
            // it.
            tic_slot_name((slot + 2) % TIC_NAME_SLOTS, next);
            tic_name_taken((dir.path() + "\\" + next).c_str());
            planned.insert(dir.path() + "\\" + next);
        }
    }
    // The 300 planned names and the one noted taken.
    EXPECT_EQ(planned.size(), 301u);
    EXPECT_EQ(
        static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()),
                                               std::filesystem::directory_iterator())),
        files);
    set_field(cf.tic_out_dir, "");
}

}  // namespace
