// Whole runs refusing a request: a sender the robot does not know or serve, and a wrong
// password, each answered from its template and nothing of the request carried out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "manager/manager_node.h"
#include "netmail/msg.h"

namespace {

using Lines = std::vector<std::string>;

// The sender's node and the subject go into the request; the other fields are what the reply and
// the console must show for it.
struct RefusalCase {
    const char* name;
    int16_t orig_node;
    const char* subject;
    const char* reply_subject;
    uint16_t flavour;  // attribute bit of the reply's flavour
    Lines body;
    const char* console;
};

// Cases are shown by their names.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusalTest : public ManagerNode, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusedWithTheTemplateAndNothingDone)
{
    const RefusalCase& c = GetParam();
    // Differs from the downlink's own flavour C, so the reply's attribute shows which one was
    // used: Direct for nodes 9 and 2, Crash for the downlink with a wrong password.
    config("default_flavour", toml_str("D"));
    // Two commands whose effects would show: +FILES would change the first area's connections, and
    // %HELP asks for a text that the single expected reply does not contain.
    StoredMsgText msg = request({"+FILES", "%HELP"});
    msg.orig_node = c.orig_node;
    msg.subject = c.subject;
    put_msg("10.msg", msg);
    RunResult result = run();

    std::vector<StoredMsg> sent = replies();
    // Stops the test here when there is no reply, because the checks below read sent[0].
    ASSERT_EQ(sent.size(), 1u) << result.out;
    EXPECT_EQ(sent[0].subject, c.reply_subject);
    EXPECT_EQ(sent[0].to_name, "John Smith");
    EXPECT_EQ(sent[0].from_name, "FenMan");
    EXPECT_EQ(sent[0].orig_node, 1);
    // The answer goes to the node the request came from, even when no such node is in the
    // database.
    EXPECT_EQ(sent[0].dest_node, c.orig_node);
    EXPECT_EQ(sent[0].attribute,
              c.flavour | MSG_ATTR_KILL_SENT | MSG_ATTR_PRIVATE | MSG_ATTR_LOCAL);
    EXPECT_EQ(body(sent[0]), c.body);
    EXPECT_NE(result.out.find(c.console), std::string::npos) << result.out;
    const std::string console = c.console;
    // The log is expected to hold the console text without its four leading spaces and its
    // newline: "    Password Incorrect\n" has 23 characters, so substr(4, 18) gives "Password
    // Incorrect".
    EXPECT_TRUE(logged(ALWAYS_MARK, console.substr(4, console.size() - 5)));
    // A refused request is removed and counted as processed, so the next run does not answer it
    // again.
    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
    EXPECT_TRUE(logged(ALWAYS_MARK, "1 message processed"));
    EXPECT_FALSE(log_holds(*this, "FILES"));
    // The search is by substring and minds the case, so the subject "PASS" does not match the
    // logged "Password Incorrect". A new case needs a subject that no ordinary log line contains.
    EXPECT_FALSE(log_holds(*this, c.subject)) << "the password given reached the log";
    // The connections are those SetUp made: 2:280/5 has not joined FILES and is still in OLDAREA.
    EXPECT_EQ(area_file(), (Lines{"FILES: 2:280/2", "NEWS: 2:280/2", "OLDAREA: 2:280/2 2:280/5",
                                  "PRIVATE: 2:280/2"}));
}

// Each body is its template filled in: %NAME% gives "John Smith", %FIRSTNAME% gives "John",
// %address% carries the point, as in 2:280/9.0, and %PASSFAILED% repeats the subject. Changing a
// template in SetUp means changing these texts too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(RefusalCase{"UnknownSystem",
                                9,
                                "NINEPW",
                                "Unknown System",
                                MSG_ATTR_DIRECT,
                                {"Hello John Smith, 2:280/9.0 is not known here."},
                                "    System not known to FenMan\n"},
                    // The uplink is in the node database, but may not use the robot.
                    RefusalCase{"ManagerNotAllowed",
                                2,
                                "SECRET",
                                "Unknown System",
                                MSG_ATTR_DIRECT,
                                {"Hello John Smith, 2:280/2.0 is not known here."},
                                "    System not known to FenMan\n"},
                    RefusalCase{"WrongPassword",
                                DOWNLINK_NODE,
                                "GUESSWORK",
                                "Password Failure",
                                MSG_ATTR_CRASH,
                                {"Dear John, GUESSWORK is not your password."},
                                "    Password Incorrect\n"},
                    // The password must be given whole, and nothing more.
                    RefusalCase{"PasswordCutShort",
                                DOWNLINK_NODE,
                                "PASS",
                                "Password Failure",
                                MSG_ATTR_CRASH,
                                {"Dear John, PASS is not your password."},
                                "    Password Incorrect\n"},
                    RefusalCase{"PasswordAndMore",
                                DOWNLINK_NODE,
                                "PASSWD2",
                                "Password Failure",
                                MSG_ATTR_CRASH,
                                {"Dear John, PASSWD2 is not your password."},
                                "    Password Incorrect\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
