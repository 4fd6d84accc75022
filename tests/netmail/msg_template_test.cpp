// Filling messages from template files with %-variables of the request.
#include "netmail/msg_template.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log/error.h"
#include "netmail/msg_write.h"
#include "netmail/netmail_fixture.h"
#include "system/fixed_field.h"

namespace {

using MsgPtr = std::unique_ptr<Msg, decltype(&free_msg)>;

// One row of the table: the request's sender name and the template go in, and `lines` is what must
// stand in the message afterwards. Expected lines end in "\r" whether the template line ended in
// "\n" or "\r\n".
struct TemplateCase {
    const char* name;
    std::string from_name;           // of the request
    std::string text;                // the template file
    std::vector<std::string> lines;  // appended after the kludge lines
};

class File2MsgTest : public NetmailFixture, public testing::WithParamInterface<TemplateCase> {
protected:
    MsgPtr reply()
    {
        Address to = addr("2:280/7.3");
        Address from = addr("2:280/1");
        return MsgPtr(create_msg(&to, &from, 0, 0, "John Smith", "FenMan", "Results"), free_msg);
    }
    // A request from 2:280/7.3 with the subject (password) "pw".
    static Msg request(const std::string& from_name)
    {
        // Zeroed first, so the fields not set here stay empty. The address fields feed %ADDRESS%
        // as 2:280/7.3, and the subject feeds %PASSFAILED%.
        Msg r{};
        set_field(r.from_name, from_name);
        set_field(r.subject, "pw");
        r.orig_zone = 2;
        r.orig_net = 280;
        r.orig_node = 7;
        r.orig_point = 3;
        return r;
    }
    // The lines after the kludge lines.
    static std::vector<std::string> body(const Msg& msg)
    {
        // Only the leading run of lines that begin with byte 1 is skipped, so a template line is
        // compared even if such a byte came later.
        std::vector<std::string> lines = line_texts(msg);
        std::size_t kludges = 0;
        while (kludges < lines.size() && lines[kludges].starts_with('\x01'))
            ++kludges;
        return std::vector<std::string>(lines.begin() + kludges, lines.end());
    }
};

TEST_P(File2MsgTest, TemplateBecomesLines)
{
    const TemplateCase& c = GetParam();
    write_file(path("tpl.txt"), c.text);
    MsgPtr msg = reply();
    // Stops here when no message was made, because the calls below dereference it.
    ASSERT_TRUE(msg);
    Msg req = request(c.from_name);
    EXPECT_EQ(file2msg(msg.get(), &req, path("tpl.txt").c_str()), 1);
    EXPECT_EQ(body(*msg), c.lines);
}

// Long enough for two full chunks of 100 and a rest of 50, with the line end only on the last one.
const std::string k250(250, 'a');
// 42 characters with both percent signs; the token is too long to be looked up and has to come out
// unchanged.
const std::string kLongToken = "%" + std::string(40, 'N') + "%";

// A percent sign pairs with the next one on the line. In "100% %NAME%" the first pair encloses a
// single space, which is no variable, so NAME is then left without an opening sign and the text
// stays as it was. A value is never cut at a chunk border: 98 letters plus the 10 of "John Smith"
// give a line of 108, and only the "x" moves on. A semicolon hides a line only in the first
// column, and text after the last line end adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Templates, File2MsgTest,
    testing::Values(
        TemplateCase{"FirstName", "John Smith", "Dear %FIRSTNAME%,\r\n", {"Dear John,\r"}},
        TemplateCase{"LastNameLowerCase", "John Smith", "%lastname%\r\n", {"Smith\r"}},
        TemplateCase{"AllVariables",
                     "John Smith",
                     "%Name%|%PASSFAILED%|%ADDRESS%\n",
                     {"John Smith|pw|2:280/7.3\r"}},
        TemplateCase{"NoLastName", "Cher", "[%FIRSTNAME%][%LASTNAME%]\n", {"[Cher][]\r"}},
        TemplateCase{"EmptyName", "", "[%FIRSTNAME%][%NAME%]\n", {"[][]\r"}},
        TemplateCase{"PercentOff", "John Smith", "50% off\r\n", {"50% off\r"}},
        TemplateCase{
            "StrayPercentSwallowsVariable", "John Smith", "100% %NAME%\r\n", {"100% %NAME%\r"}},
        TemplateCase{
            "UnknownVariableKept", "John Smith", "%DATE% %NAME%\n", {"%DATE% John Smith\r"}},
        TemplateCase{"TokenStopsAtLineEnd", "John Smith", "%NAME\r\nx\r\n", {"%NAME\r", "x\r"}},
        TemplateCase{"OverlongTokenKept", "John Smith", kLongToken + "\n", {kLongToken + "\r"}},
        TemplateCase{"LongLineInChunks",
                     "John Smith",
                     k250 + "\r\n",
                     {std::string(100, 'a'), std::string(100, 'a'), std::string(50, 'a') + "\r"}},
        TemplateCase{"ChunkExceedsByValue",
                     "John Smith",
                     std::string(98, 'b') + "%NAME%x\n",
                     {std::string(98, 'b') + "John Smith", "x\r"}},
        TemplateCase{"Comments",
                     "John Smith",
                     ";hidden\r\n;;also\r\nshown ;kept\r\n;again\r\nend\r\n",
                     {"shown ;kept\r", "end\r"}},
        TemplateCase{"EmptyLines", "John Smith", "\r\n\r\nx\r\n", {"\r", "\r", "x\r"}},
        TemplateCase{"LastLineWithoutEndDropped", "John Smith", "one\r\ntwo", {"one\r"}},
        TemplateCase{"EmptyFile", "John Smith", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(File2MsgTest, MissingTemplateLeavesMessageUnchanged)
{
    MsgPtr msg = reply();
    ASSERT_TRUE(msg);
    // Taken before the call, so that the comparison below covers the kludge lines too.
    std::vector<std::string> before = line_texts(*msg);
    Msg req = request("John Smith");
    std::string missing = path("NOPE.TXT");
    // The capture encloses only the call under test, so the output must be exactly its one
    // message.
    testing::internal::CaptureStdout();
    int rc = file2msg(msg.get(), &req, missing.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    // The fixture's SetUp resets `err`, so this value can only come from within the test.
    EXPECT_EQ(err, ERR_OPEN);
    EXPECT_EQ(out, "Unable to open file : " + missing + "\n");
    EXPECT_EQ(line_texts(*msg), before);
    EXPECT_EQ(msg->line_count, 4);
}

TEST_F(File2MsgTest, TemplateNameIgnoresCase)
{
    // The file is stored in capitals and asked for in lower case, so on a case-sensitive file
    // system it is found only by a search that ignores case.
    write_file(path("FENHELP.TXT"), "help\r\n");
    MsgPtr msg = reply();
    ASSERT_TRUE(msg);
    Msg req = request("John Smith");
    EXPECT_EQ(file2msg(msg.get(), &req, path("fenhelp.txt").c_str()), 1);
    EXPECT_EQ(body(*msg), std::vector<std::string>{"help\r"});
}

}  // namespace
