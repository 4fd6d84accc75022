// Where read_tic finds the end of a TIC: a regular file of any size, around the size of the
// reader's piece, is read whole, and so is a pipe whose writer gives its bytes in parts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/tic_file.h"
#include "dosfs/dos_open.h"
#include "support/temp_dir.h"
#include "tic/tic_read.h"

namespace {

// The size of the piece that read_tic reads at a time.
constexpr size_t PIECE = 16384;

// TIC text of exactly `size` bytes (at least 40): an Area line, Desc lines of 99 characters and
// CR LF, and a last Desc line that fills it up to its CR LF.
std::string tic_of_size(size_t size)
{
    std::string text = "Area TESTFILE\r\n";
    while (size - text.size() > 200)
        text += "Desc " + std::string(94, 'd') + "\r\n";
    text += "Desc " + std::string(size - text.size() - 7, 'e') + "\r\n";
    return text;
}

// The lines of `text` split at its CR LF, as read_tic keeps them (none longer than 259).
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, std::min<size_t>(end - at, TIC_LINE_MAX)));
        at = end + 2;
    }
    return lines;
}

std::vector<std::string> texts_of(const TicFile* tic)
{
    std::vector<std::string> out;
    for (const TicLine* line = tic->lines; line; line = line->next)
        out.push_back(line->text);
    return out;
}

struct SizeCase {
    const char* name;
    size_t size;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TicEnd : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TicEnd, RegularFileIsReadWhole)
{
    TempDir dir;
    const std::string text = tic_of_size(GetParam().size);
    ASSERT_EQ(text.size(), GetParam().size);
    write_file(dir / "IN.TIC", text);
    for (TicSource source : {TicSource::regular_file, TicSource::any}) {
        int fd = dos_open_fd(dir / "IN.TIC", O_RDONLY);
        ASSERT_GE(fd, 0);
        TicFile* tic = read_tic(fd, source);
        close(fd);
        EXPECT_EQ(texts_of(tic), lines_of(text)) << static_cast<int>(source);
        free_tic(tic);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TicEnd,
                         ::testing::Values(SizeCase{"Small", 181},
                                           SizeCase{"OneBelowThePiece", PIECE - 1},
                                           SizeCase{"ThePiece", PIECE},
                                           SizeCase{"OneAboveThePiece", PIECE + 1},
                                           SizeCase{"TwoPieces", 2 * PIECE},
                                           SizeCase{"TwoPiecesAndMore", 2 * PIECE + 333}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe's reads come short as its writer writes: they end nothing, only the writer's close
// does.
TEST(TicEndOfPipe, IsTheWritersClose)
{
    const std::string text = tic_of_size(3000);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        // The second part waits until the reader has taken the first: its read came short.
        EXPECT_EQ(write(ends[1], text.data(), 1000), 1000);
        for (int tries = 0; tries < 1000; ++tries) {
            int queued = 0;
            if (ioctl(ends[1], FIONREAD, &queued) == 0 && queued == 0)
                break;
            usleep(1000);
        }
        EXPECT_EQ(write(ends[1], text.data() + 1000, text.size() - 1000),
                  static_cast<ssize_t>(text.size() - 1000));
        close(ends[1]);
    });
    TicFile* tic = read_tic(ends[0], TicSource::any);
    writer.join();
    close(ends[0]);
    EXPECT_EQ(texts_of(tic), lines_of(text));
    free_tic(tic);
}

}  // namespace
