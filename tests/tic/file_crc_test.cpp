// file_crc: the sum against known values and the byte-by-byte table algorithm, and the spinner
// it prints (stdout with no window open, the screen cells with one).
#include "tic/file_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "screen/lib_init.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "support/crc32_reference.h"
#include "support/temp_dir.h"

namespace {

std::string random_bytes(size_t size, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::string data(size, '\0');
    for (size_t i = 0; i < size; i += 8) {
        uint64_t word = gen();
        memcpy(&data[i], &word, std::min<size_t>(8, size - i));
    }
    return data;
}

// Large enough to be summed in parts on several threads (four where there are four cores).
constexpr size_t STRIPED_SIZE = (size_t{64} << 20) + 777;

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

// Output with no window open goes to standard output, where these tests capture it.
class FileCrc : public ::testing::Test {
protected:
    void SetUp() override { winCloseAll(); }
};
using SpinnerSteps = FileCrc;

TEST_F(FileCrc, KnownValues)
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
        EXPECT_EQ(crc32_reference(c.data), c.crc) << "reference, " << c.data;
        EXPECT_EQ(run_file_crc(tmp / "f.bin").crc, c.crc) << c.data;
    }
}

TEST_F(FileCrc, AgreesWithTheTableAlgorithmAcrossBlockBoundaries)
{
    const size_t mib = 1 << 20;
    const size_t sizes[] = {
        1, 999, 1000, 4097, mib - 1, mib, mib + 1, 2 * mib + mib / 2 + 7, STRIPED_SIZE};
    TempDir tmp;
    unsigned seed = 1;
    for (size_t size : sizes) {
        std::string data = random_bytes(size, seed++);
        write_file(tmp / "f.bin", data);
        EXPECT_EQ(run_file_crc(tmp / "f.bin").crc, crc32_reference(data)) << size << " bytes";
    }
}

TEST_F(FileCrc, FindsTheFileInAnyLetterCase)
{
    TempDir tmp;
    write_file(tmp / "nodelist.z12", "123456789");
    EXPECT_EQ(run_file_crc(tmp / "NODELIST.Z12").crc, 0xCBF43926u);
}

TEST_F(FileCrc, FileThatCannotBeOpenedGivesZeroAndPrintsNothing)
{
    TempDir tmp;
    CrcRun run = run_file_crc(tmp / "missing.zip");
    EXPECT_EQ(run.crc, 0u);
    EXPECT_EQ(run.printed, "");
}

TEST_F(FileCrc, SpinnerByFileSize)
{
    struct Case {
        size_t size;
        std::string printed;
    } cases[] = {
        {0, steps("|")},      {999, steps("|")},   {1000, steps("|/")}, {1999, steps("|/")},
        {3000, steps("|\\")}, {4000, steps("||")}, {5000, steps("|/")},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        write_file(tmp / "f.bin", std::string(c.size, 'x'));
        EXPECT_EQ(run_file_crc(tmp / "f.bin").printed, c.printed) << c.size << " bytes";
    }
}

TEST_F(SpinnerSteps, TurnsOneStepPer1000BytesInTwirlOrder)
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

TEST_F(SpinnerSteps, SeveralStepsAtOncePrintOnlyTheLast)
{
    struct Call {
        uint64_t bytes;
        std::string printed;
    } calls[] = {
        {2500, steps("\xC4")},  // steps 1 and 2
        {499, ""},
        {1, steps("\\")},        // step 3
        {4000, steps("\\")},     // steps 4 to 7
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

struct WindowCase {
    std::string before;  // printed into the window before the CRC
    size_t size;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.before.size() << " characters before, " << c.size << " bytes";
}

class SpinnerWindowTest : public ::testing::TestWithParam<WindowCase> {
protected:
    static void SetUpTestSuite() { libInit(); }
    void TearDown() override { winCloseAll(); }
};

// file_crc prints only the last step of each block; the window must look exactly as if every
// step had been printed, also where the first step wraps out of a full row or scrolls, and
// when a large file is summed in parts.
TEST_P(SpinnerWindowTest, ShowsWhatPrintingEveryStepShows)
{
    const WindowCase& c = GetParam();
    TempDir tmp;
    write_file(tmp / "f.bin", std::string(c.size, 'x'));

    open_body_with(c.before);
    file_crc((tmp / "f.bin").c_str());
    ScreenState collapsed = screen_state();
    winCloseAll();

    open_body_with(c.before);
    winPrintf("%c\x08", twirl[0]);
    for (size_t step = 1; step <= c.size / 1000; ++step)
        winPrintf("%c\x08", twirl[step % 4]);
    EXPECT_EQ(collapsed, screen_state());
}

const size_t SOME_BLOCKS = (5 << 19) + 1234;  // two and a half blocks and a bit

INSTANTIATE_TEST_SUITE_P(OutputPositions, SpinnerWindowTest,
                         ::testing::Values(WindowCase{"  Checking CRC ", SOME_BLOCKS},
                                           WindowCase{std::string(80, 'x'), SOME_BLOCKS},
                                           WindowCase{std::string(19, '\n') + std::string(80, 'x'),
                                                      SOME_BLOCKS},
                                           WindowCase{"  Checking CRC ", STRIPED_SIZE}));
