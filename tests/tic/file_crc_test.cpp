// file_crc: the sum against known values and the byte-by-byte table algorithm, and the spinner
// it prints (stdout with no window open, the screen cells with one).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/services.h"
#include "console/windows.h"
#include "support/temp_dir.h"
#include "tic/file_crc.h"

namespace {

// The reference: the reflected CRC-32 table (polynomial EDB88320h) and its byte loop.
struct Cr3Table {
    uint32_t entry[256];
    Cr3Table()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t reg = n;
            for (int round = 0; round < 8; ++round)
                reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
            entry[n] = reg;
        }
    }
};
const Cr3Table cr3tab;

uint32_t table_crc(const std::string& data)
{
    uint32_t reg = 0xFFFFFFFFu;
    for (unsigned char b : data)
        reg = cr3tab.entry[(reg ^ b) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}

std::string random_bytes(size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(gen());
    return data;
}

// What file_crc prints (with no window open, to standard output) and its result.
struct CrcRun {
    uint32_t crc;
    std::string printed;
};

CrcRun run_file_crc(const std::string& path)
{
    testing::internal::CaptureStdout();
    uint32_t crc = file_crc(path.c_str());
    return {crc, testing::internal::GetCapturedStdout()};
}

// "%c\x08" for each character.
std::string steps(const std::string& chars)
{
    std::string out;
    for (char c : chars) {
        out += c;
        out += '\x08';
    }
    return out;
}

}  // namespace

TEST(FileCrc, KnownValues)
{
    struct Case {
        const char* data;
        uint32_t crc;
    } cases[] = {
        {"", 0},
        {"123456789", 0xCBF43926},
        {"a", 0xE8B7BE43},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        write_file(tmp / "f.bin", c.data);
        EXPECT_EQ(table_crc(c.data), c.crc) << "reference, " << c.data;
        EXPECT_EQ(run_file_crc(tmp / "f.bin").crc, c.crc) << c.data;
    }
}

TEST(FileCrc, AgreesWithTheTableAlgorithmAcrossBlockBoundaries)
{
    const size_t mib = 1 << 20;
    const size_t sizes[] = {1, 999, 1000, 4097, mib - 1, mib, mib + 1, 2 * mib + mib / 2 + 7};
    TempDir tmp;
    unsigned seed = 1;
    for (size_t size : sizes) {
        std::string data = random_bytes(size, seed++);
        write_file(tmp / "f.bin", data);
        EXPECT_EQ(run_file_crc(tmp / "f.bin").crc, table_crc(data)) << size << " bytes";
    }
}

TEST(FileCrc, FindsTheFileInAnyLetterCase)
{
    TempDir tmp;
    write_file(tmp / "nodelist.z12", "123456789");
    EXPECT_EQ(run_file_crc(tmp / "NODELIST.Z12").crc, 0xCBF43926u);
}

TEST(FileCrc, FileThatCannotBeOpenedGivesZeroAndPrintsNothing)
{
    TempDir tmp;
    CrcRun run = run_file_crc(tmp / "missing.zip");
    EXPECT_EQ(run.crc, 0u);
    EXPECT_EQ(run.printed, "");
}

TEST(FileCrc, SpinnerByFileSize)
{
    struct Case {
        size_t size;
        std::string printed;
    } cases[] = {
        {0, steps("|")},
        {999, steps("|")},
        {1000, steps("|/")},
        {1999, steps("|/")},
        {3000, steps("|\\")},
        {4000, steps("||")},
        {5000, steps("|/")},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        write_file(tmp / "f.bin", std::string(c.size, 'x'));
        EXPECT_EQ(run_file_crc(tmp / "f.bin").printed, c.printed) << c.size << " bytes";
    }
}

TEST(CrcSpinner, TurnsOneStepPer1000BytesInTwirlOrder)
{
    testing::internal::CaptureStdout();
    CrcSpinner spinner;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), steps("|"));

    const std::string expected = "/\xC4\\|/\xC4\\|/";
    for (size_t i = 0; i < expected.size(); ++i) {
        testing::internal::CaptureStdout();
        spinner.advance(999);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "999 bytes into step " << i + 1;
        testing::internal::CaptureStdout();
        spinner.advance(1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), steps(expected.substr(i, 1)))
            << "step " << i + 1;
    }
}

TEST(CrcSpinner, SeveralStepsAtOncePrintOnlyTheLast)
{
    struct Call {
        uint64_t bytes;
        std::string printed;
    } calls[] = {
        {2500, steps("\xC4")},  // steps 1 and 2
        {499, ""},
        {1, steps("\\")},      // step 3
        {4000, steps("\\")},   // steps 4 to 7
        {1000000, steps("\\")},  // steps 8 to 1007
    };
    testing::internal::CaptureStdout();
    CrcSpinner spinner;
    testing::internal::GetCapturedStdout();
    for (const Call& call : calls) {
        testing::internal::CaptureStdout();
        spinner.advance(call.bytes);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), call.printed) << call.bytes;
    }
}

namespace {

// The screen cells and the output position of the active window.
struct ScreenState {
    std::vector<uint8_t> cells;
    int col;
    int row;
    bool operator==(const ScreenState&) const = default;
};

ScreenState screen_state()
{
    return {std::vector<uint8_t>(dsp_buf, dsp_buf + SCREEN_ROWS * SCREEN_COLS * 2),
            winLast->cur_col, winLast->cur_row};
}

// The body window of a run with `before` printed into it.
void open_body_with(const std::string& before)
{
    winOpen(5, 25, 0, 80, ' ', 0x0F, 0, 0x0F, 0, 0, nullptr);
    winPrintf("%s", before.c_str());
}

}  // namespace

class SpinnerWindowTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { libInit(); }
    void TearDown() override { winCloseAll(); }
};

// file_crc prints only the last step of each block; the window must look exactly as if every
// step had been printed, also where the first step wraps out of a full row or scrolls.
TEST_P(SpinnerWindowTest, ShowsWhatPrintingEveryStepShows)
{
    const size_t size = (5 << 19) + 1234;  // two and a half blocks and a bit
    TempDir tmp;
    write_file(tmp / "f.bin", random_bytes(size, 7));

    open_body_with(GetParam());
    file_crc((tmp / "f.bin").c_str());
    ScreenState collapsed = screen_state();
    winCloseAll();

    open_body_with(GetParam());
    winPrintf("%c\x08", twirl[0]);
    for (size_t step = 1; step <= size / 1000; ++step)
        winPrintf("%c\x08", twirl[step % 4]);
    EXPECT_EQ(collapsed, screen_state());
}

INSTANTIATE_TEST_SUITE_P(OutputPositions, SpinnerWindowTest,
                         ::testing::Values(std::string("  Checking CRC "),
                                           std::string(80, 'x'),
                                           std::string(19, '\n') + std::string(80, 'x')));
