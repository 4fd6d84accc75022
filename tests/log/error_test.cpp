// Error: the message of the current error code on the screen and in the log.
#include "log/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log.h"
#include "log_fixture.h"
#include "system/fixed_field.h"

namespace {

class ErrorTest : public LogFixture {
protected:
    void SetUp() override
    {
        // The base class closes the log and clears the switches first, so the log opened next
        // starts from a known state.
        LogFixture::SetUp();
        open_at();
    }
    void TearDown() override
    {
        // err and alt_errstr are globals and would otherwise carry over into the next test.
        err = ERR_NONE;
        alt_errstr[0] = '\0';
        LogFixture::TearDown();
    }

    // Runs Error and returns what it showed.
    std::string report(int16_t code, const std::string& extra)
    {
        err = code;
        set_field(alt_errstr, extra);
        testing::internal::CaptureStdout();
        Error();
        return testing::internal::GetCapturedStdout();
    }

    // The log lines behind the start line.
    std::vector<std::string> logged()
    {
        std::vector<std::string> lines = log_lines();
        // The first two lines are the empty line and the start line; the size check keeps begin()
        // + 2 within the vector.
        return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end())
                                : std::vector<std::string>();
    }
};

TEST_F(ErrorTest, ShowsAndLogsTheMessage)
{
    // With "File " this makes 75 characters, so the expected text is cut before " does not exist".
    const std::string long_name(70, 'N');
    const struct {
        int16_t code;
        std::string extra;
        std::string message;
    } cases[] = {
        {ERR_NO_FILE, "FILE.ZIP", "File FILE.ZIP does not exist"},
        {ERR_NO_FILE, "", "File  does not exist"},
        {ERR_OPEN, "FILE.ZIP", "Unable to open file"},
        {ERR_SECURITY, "", "Security failure"},
        {ERR_DUPE, "", "File is a dupe"},
        {ERR_NO_FILE, long_name, ("File " + long_name).substr(0, ERROR_MESSAGE_MAX)},
        // A name from a TIC shows and logs its control characters escaped.
        {ERR_NO_FILE, "EVIL\n\x1b[2J.ZIP", "File EVIL\\n\\x1b[2J.ZIP does not exist"},
    };
    for (const auto& c : cases) {
        // Closing first puts the end line into the old file; the new file then holds just the
        // start lines and this case's message.
        close_log();
        std::filesystem::remove(dir / "fendo.log");
        open_at();
        std::string shown = report(c.code, c.extra);
        EXPECT_EQ(shown, "\n\n  ERROR : " + c.message + "\n\n") << c.message;
        // Error clears the extra text once it is used but leaves the code set.
        EXPECT_STREQ(alt_errstr, "") << c.message;
        EXPECT_EQ(err, c.code) << c.message;
        std::vector<std::string> lines = logged();
        ASSERT_EQ(lines.size(), 1u) << c.message;
        EXPECT_EQ(lines[0][0], '*') << lines[0];
        // " FENDO " has 7 characters, so the comparison starts behind the time stamp, which
        // varies.
        EXPECT_EQ(lines[0].substr(lines[0].find(" FENDO ") + 7), "ERROR : " + c.message);
    }
}

TEST_F(ErrorTest, NoErrorShowsAndLogsNothing)
{
    EXPECT_EQ(report(ERR_NONE, "FILE.ZIP"), "");
    // Without an error the extra text is left alone, too.
    EXPECT_STREQ(alt_errstr, "FILE.ZIP");
    EXPECT_TRUE(logged().empty());
}

}  // namespace
