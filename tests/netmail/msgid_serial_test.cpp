// MSGID serials across runs: the block reserved in the serial file of the node directory.
#include "netmail/msgid_serial.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "system/run_result.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a node directory of its own, with no serial taken yet.
class MsgidSerial : public testing::Test {
protected:
    void SetUp() override
    {
        old_dir_ = fs::current_path();
        fs::current_path(dir_.path());
        msgid_serial = 0;
    }
    void TearDown() override
    {
        msgid_serial = 0;
        fs::current_path(old_dir_);
    }

    // A new run: nothing of this run's block is known any more.
    static void new_run() { msgid_serial = 0; }

    // The serial the file holds, or 0 when it holds none.
    static uint32_t reserved()
    {
        uint32_t value = 0;
        std::string problem;
        EXPECT_TRUE(read_reserved_serial(MSGID_SERIAL_FILE, &value, &problem)) << problem;
        return value;
    }

    static uint32_t now() { return static_cast<uint32_t>(std::time(nullptr)); }

    TempDir dir_;
    fs::path old_dir_;
};

TEST(FirstSerialAfter, TheLargerOfOnePastTheReservedAndTheClock)
{
    EXPECT_EQ(first_serial_after(0, 1000), 1000u);
    EXPECT_EQ(first_serial_after(999, 1000), 1000u);
    EXPECT_EQ(first_serial_after(1000, 1000), 1001u);
    // The clock set back by a day.
    EXPECT_EQ(first_serial_after(1086400, 1000000), 1086401u);
    // Past the largest serial the clock is all there is.
    EXPECT_EQ(first_serial_after(UINT32_MAX, 1000), 1000u);
}

TEST_F(MsgidSerial, FirstRunStartsAtTheClockAndRecordsItsBlockFirst)
{
    uint32_t before = now();
    uint32_t first = next_msgid_serial();
    EXPECT_GE(first, before);
    EXPECT_LE(first, now());
    // The file names the whole block before its first serial is used.
    EXPECT_EQ(reserved(), first + MSGID_SERIAL_BLOCK - 1);
    EXPECT_EQ(next_msgid_serial(), first + 1);
}

TEST_F(MsgidSerial, RunsInTheSameSecondNeverShareASerial)
{
    uint32_t last_of_first_run = 0;
    for (int i = 0; i < 3; ++i)
        last_of_first_run = next_msgid_serial();
    new_run();
    uint32_t second_run = next_msgid_serial();
    EXPECT_GT(second_run, last_of_first_run);
    // A killed run is a run that took its block: the next one starts beyond that block.
    EXPECT_GT(second_run, reserved() - MSGID_SERIAL_BLOCK);
    new_run();
    EXPECT_GT(next_msgid_serial(), second_run + MSGID_SERIAL_BLOCK - 1);
}

TEST_F(MsgidSerial, AClockSetBackStillGivesALargerSerial)
{
    // The last run reserved serials up to a day ahead of the clock as it is now.
    const uint32_t ahead = now() + 86400;
    FILE* file = std::fopen(MSGID_SERIAL_FILE, "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "%08X\n", ahead);
    std::fclose(file);
    EXPECT_EQ(next_msgid_serial(), ahead + 1);
    EXPECT_EQ(reserved(), ahead + MSGID_SERIAL_BLOCK);
}

TEST_F(MsgidSerial, ABlockUsedUpReservesTheNextBeforeGoingOn)
{
    uint32_t first = next_msgid_serial();
    uint32_t last = first;
    for (uint32_t i = 1; i < MSGID_SERIAL_BLOCK; ++i)
        last = next_msgid_serial();
    EXPECT_EQ(reserved(), last);
    uint32_t next = next_msgid_serial();
    EXPECT_GT(next, last);
    EXPECT_EQ(reserved(), next + MSGID_SERIAL_BLOCK - 1);
}

struct BadFileCase {
    const char* name;
    void (*make)();
};

const BadFileCase BAD_FILES[] = {
    {"Garbage",
     [] {
         fs::path p(MSGID_SERIAL_FILE);
         FILE* f = std::fopen(p.c_str(), "wb");
         std::fputs("not a serial\n", f);
         std::fclose(f);
     }},
    {"Directory", [] { fs::create_directory(MSGID_SERIAL_FILE); }},
    {"Fifo", [] { ASSERT_EQ(mkfifo(MSGID_SERIAL_FILE, 0644), 0); }},
    {"LinkToDevZero", [] { fs::create_symlink("/dev/zero", MSGID_SERIAL_FILE); }},
};

void PrintTo(const BadFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class MsgidSerialBadFile : public MsgidSerial, public testing::WithParamInterface<BadFileCase> {};

TEST_P(MsgidSerialBadFile, EndsTheRunWithoutASerial)
{
    GetParam().make();
    EXPECT_EXIT(
        {
            std::printf("serial %u\n", next_msgid_serial());
            std::exit(0);
        },
        testing::ExitedWithCode(EXIT_SERIAL_LOST), "");
}

TEST_F(MsgidSerial, AFullDiskEndsTheRunWithoutASerial)
{
    EXPECT_EXIT(
        {
            FileSizeLimit full(0);
            std::printf("serial %u\n", next_msgid_serial());
            std::exit(0);
        },
        testing::ExitedWithCode(EXIT_SERIAL_LOST), "");
    EXPECT_FALSE(fs::exists(MSGID_SERIAL_FILE));
}

INSTANTIATE_TEST_SUITE_P(Files, MsgidSerialBadFile, testing::ValuesIn(BAD_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
