// Whole runs answering an accepted request: the result lines in order, the reply's header,
// the help message, the area file written afterwards, and the request removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "manager/manager_node.h"
#include "netmail/msg.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// The replies' attribute word is compared for equality with this, so a reply that lacks one of the
// four bits fails, and so does one that carries a fifth.
constexpr uint16_t CRASH_KILL_SENT =
    MSG_ATTR_CRASH | MSG_ATTR_KILL_SENT | MSG_ATTR_PRIVATE | MSG_ATTR_LOCAL;

using RequestTest = ManagerNode;

// One long request is used because each answer depends on the commands before it: "-oldarea" takes
// away a connection that the later %Query and %list must no longer show, and "  files" is "Already
// connected" only because "+FILES" came first.
TEST_F(RequestTest, CommandsAreAnsweredInOrderUpToTheTearLine)
{
    // A tear line ends the commands, also one whose first word is longer than a command word.
    const std::string tear_line = std::string(100, '-') + " tear line";
    // A word without a sign connects like '+', and what follows the first word is ignored, as in
    // "news and more words". Leading blanks are skipped and tags are answered in upper case. A
    // command word is cut to 79 characters: '+' with 100 letters comes back as '+' and 78 letters
    // and is refused as an option, while '-' with 78 letters just fits and is looked up as a tag.
    // The MSGID line, the empty and blank lines and the lone \x8d give no result line.
    put_msg("10.msg", request({"\x01MSGID: 2:280/5 12345678",
                               "+FILES",
                               "-oldarea",
                               "news and more words",
                               "  files",
                               "+PRIVATE",
                               "+NOSUCH",
                               "-PRIVATE",
                               "-NOSUCH",
                               "^OLDAREA",
                               "*STAR",
                               "#x",
                               "+" + std::string(100, 'a'),
                               "-" + std::string(78, 'b'),
                               "",
                               "   ",
                               "\x8d",
                               "%Query",
                               "%list",
                               tear_line,
                               "+PRIVATE",
                               "%HELP"}));
    RunResult result = run();

    std::vector<StoredMsg> sent = replies();
    // Help goes out as a message of its own, so a count of one also shows that the %HELP below the
    // tear line was not carried out. ASSERT rather than EXPECT, because sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u) << result.out;
    const StoredMsg& reply = sent[0];
    EXPECT_EQ(reply.to_name, "John Smith");
    EXPECT_EQ(reply.from_name, "FenMan");
    EXPECT_EQ(reply.subject, "Results of Request");
    EXPECT_EQ(reply.attribute, CRASH_KILL_SENT);
    EXPECT_EQ(reply.orig_node, 1);
    EXPECT_EQ(reply.dest_node, DOWNLINK_NODE);
    // The INTL line names the destination first and the origin second, so the downlink's address
    // comes before ours.
    EXPECT_EQ(reply.lines[0], "\x01INTL 2:280/5 2:280/1");
    // The serial number after the address differs from run to run, so only the start is compared.
    // The blank in the prefix also shows that no domain follows the address, as the request's own
    // MSGID had none.
    EXPECT_TRUE(reply.msgid().starts_with("2:280/1 ")) << reply.msgid();
    // Tags are padded to eight characters, so the colons line up for short tags, while a 78-letter
    // tag simply pushes its colon out. The query and the list show the state after the commands
    // above them: NEWS is already connected, OLDAREA is offered without a star because it was just
    // removed, and PRIVATE, which the downlink may not connect to, is not offered at all.
    EXPECT_EQ(body(reply), (Lines{
                               "Area FILES    : Now connected",
                               "Area OLDAREA  : Now removed",
                               "Area NEWS     : Now connected",
                               "Area FILES    : Already connected",
                               "Area PRIVATE  : Not authorized to connect",
                               "Area NOSUCH   : Not known on this system",
                               "Area PRIVATE  : Was not connected",
                               "Area NOSUCH   : Not known on this system",
                               "Area OLDAREA  : Not permitted to delete!",
                               "*STAR : Unknown command line option!",
                               "#X : Unknown command line option!",
                               "+" + std::string(78, 'A') + " : Unknown command line option!",
                               "Area " + std::string(78, 'B') + " : Not known on this system",
                               "",
                               "Response to query.  General information",
                               "",
                               "  Password                            : set (not shown)",
                               "  Receive only files (no TICs)        : N",
                               "  New areas from you will be created  : N",
                               "  Paused                              : No",
                               "  You will be auto added to new group : AB",
                               "",
                               "You are currently connected to the following areas",
                               "",
                               "  FILES    : Files of FILES",
                               "  NEWS     : Files of NEWS",
                               "",
                               "List of areas available for you to connect to :",
                               "",
                               "* FILES    : Files of FILES",
                               "* NEWS     : Files of NEWS",
                               "  OLDAREA  : Files of OLDAREA",
                               "",
                               "* = You are already connected to this echo.",
                           }));

    EXPECT_TRUE(logged(ALWAYS_MARK, "Scanning Netmail messages"));
    EXPECT_TRUE(logged(ALWAYS_MARK, "Processing message from 2:280/5"));
    EXPECT_TRUE(logged(MANAGER_MARK, "Area FILES    : Now connected"));
    EXPECT_TRUE(logged(MANAGER_MARK, "Area OLDAREA  : Now removed"));
    // A refused deletion is logged with the error mark, whereas an unknown option below has the
    // same mark as the progress lines.
    EXPECT_TRUE(logged(ERROR_MARK, "Area OLDAREA  : Not permitted to delete!"));
    EXPECT_TRUE(logged(ALWAYS_MARK, "*STAR : Unknown command line option!"));
    EXPECT_TRUE(logged(MANAGER_MARK, "Sending node response to QUERY"));
    EXPECT_TRUE(logged(MANAGER_MARK, "Sending node list of areas"));
    EXPECT_TRUE(logged(ALWAYS_MARK, "1 message processed"));
    // The program's output indents results by four spaces and words an unknown command differently
    // from the reply and the log, so this text has to be checked separately.
    EXPECT_NE(result.out.find("    *STAR is an unknown command\n"), std::string::npos);
    EXPECT_NE(result.out.find("    Area NEWS     : Now connected\n"), std::string::npos);

    EXPECT_FALSE(file_exists(path("netmail/10.msg")));
    // FILES and NEWS gained the downlink and OLDAREA lost it. OLDAREA itself is still there, since
    // "^OLDAREA" was refused, and PRIVATE is unchanged by the refused "+PRIVATE".
    EXPECT_EQ(area_file(), (Lines{"FILES: 2:280/2 2:280/5", "NEWS: 2:280/2 2:280/5",
                                  "OLDAREA: 2:280/2", "PRIVATE: 2:280/2"}));
}

// The query's answer tells whether the system has a password and never shows it: the reply
// may pass through other systems on its way.
TEST_F(RequestTest, QueryTellsWhetherThereIsAPasswordWithoutShowingIt)
{
    // Two senders are needed, one for each wording of the line: the downlink's must say that a
    // password is set, this node's that there is none.
    add_node("2:280/6", "", "A", {{"mgr_allowed", "true"}});
    put_msg("10.msg", request({"%QUERY"}));
    put_msg("11.msg", request_from(6, "", {"%QUERY"}));
    RunResult result = run();

    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u) << result.out;
    // Keyed by the node answered, so the checks below do not depend on the order of the replies.
    // If a reply has no password line, operator[] gives an empty string and the comparison fails.
    std::map<int, std::string> password_line;
    for (const StoredMsg& reply : sent) {
        for (const std::string& line : body(reply)) {
            // Every line is searched, not just the password line, so the password may not turn up
            // elsewhere in the answer either.
            EXPECT_EQ(line.find(DOWNLINK_PW), std::string::npos) << line;
            if (line.starts_with("  Password "))
                password_line[reply.dest_node] = line;
        }
    }
    EXPECT_EQ(password_line[DOWNLINK_NODE],
              "  Password                            : set (not shown)");
    EXPECT_EQ(password_line[6], "  Password                            : none");
}

TEST_F(RequestTest, HelpIsAMessageOfItsOwnNumberedBeforeTheResults)
{
    // %HELP stands between two area commands to show that it does not split the results: both area
    // lines still arrive together in one message, in order, with no line for %HELP.
    put_msg("10.msg", request({"+FILES", "%HELP", "-OLDAREA"}));
    RunResult result = run();

    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u) << result.out;
    EXPECT_EQ(sent[0].subject, "Help");
    EXPECT_EQ(sent[0].to_name, "John Smith");
    EXPECT_EQ(sent[0].from_name, "FenMan");
    EXPECT_EQ(sent[0].attribute, CRASH_KILL_SENT);
    EXPECT_EQ(sent[0].orig_node, 1);
    EXPECT_EQ(sent[0].dest_node, DOWNLINK_NODE);
    EXPECT_EQ(body(sent[0]), (Lines{"Help for Smith"}));
    EXPECT_EQ(sent[1].subject, "Results of Request");
    EXPECT_EQ(body(sent[1]),
              (Lines{"Area FILES    : Now connected", "Area OLDAREA  : Now removed"}));
    // Mail software recognizes duplicates by MSGID, so two messages written in the same run for
    // the same system need different ones, or the second could be dropped.
    EXPECT_NE(sent[0].msgid(), sent[1].msgid());
    EXPECT_TRUE(logged(MANAGER_MARK, "Sending help text " + path("FENHELP.TXT")));
}

// The help text shipped in examples/ names every command the robot takes.
TEST_F(RequestTest, ExampleHelpTextNamesEveryCommand)
{
    // Replaces the fixture's help file by the shipped one, so a command missing from that text
    // fails the test.
    config("help_reply_file", toml_str(std::string(FENDO_SOURCE_DIR) + "/examples/FENHELP.TXT"));
    put_msg("10.msg", request({"%HELP"}));
    run();
    std::vector<StoredMsg> sent = replies();
    // A request of %HELP alone still gets a results message, hence two. The help comes first,
    // which is why sent[0] is the one read below.
    ASSERT_EQ(sent.size(), 2u);
    // The lines are joined with newlines so that the search can demand a line start. A command is
    // found only as "\n  +TAG ", on an indented line of its own and followed by a blank; a mention
    // within a sentence does not count, nor would one on the very first line.
    std::string text;
    for (const std::string& line : body(sent[0]))
        text += line + "\n";
    // This list is kept by hand: a new command has to be added here too, or its absence from the
    // help text goes unnoticed.
    for (const char* command : {"+TAG", "-TAG", "^TAG", "%LIST", "%UNLINKED", "%QUERY", "%RESEND",
                                "%PAUSE", "%RESUME", "%HELP", "---"})
        EXPECT_NE(text.find("\n  " + std::string(command) + " "), std::string::npos) << command;
}

// A request that only takes a connection away changes fendo.are as much as one that also adds.
TEST_F(RequestTest, RemovalAloneIsSavedInTheAreaFile)
{
    put_msg("10.msg", request({"-OLDAREA"}));
    RunResult result = run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u) << result.out;
    EXPECT_EQ(body(sent[0]), (Lines{"Area OLDAREA  : Now removed"}));
    // OLDAREA starts out with 2:280/2 and 2:280/5. Only the second address goes; the uplink's
    // connection stays.
    EXPECT_EQ(area_file(),
              (Lines{"FILES: 2:280/2", "NEWS: 2:280/2", "OLDAREA: 2:280/2", "PRIVATE: 2:280/2"}));
}

TEST_F(RequestTest, RequestThatAsksForNothingGetsAnEmptyResult)
{
    // Text after the three dashes does not stop the line from being a tear line, so it gives no
    // "Unknown command line option!" answer.
    put_msg("10.msg", request({"\x01MSGID: 2:280/5 12345678", "", "--- the tear line"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subject, "Results of Request");
    // The body has no lines at all, not even a blank one, but the message is still sent.
    EXPECT_EQ(body(sent[0]), Lines{});
}

TEST_F(RequestTest, NewConnectionsAreKeptSortedInTheAreaFile)
{
    add_node("2:280/3", "THREE", "A", {{"mgr_allowed", "true"}});
    // ZEBRA starts with the downlink alone, so node 3 has to be placed ahead of the first entry
    // there, while in FILES it goes between 2 and 5. Appending in order of request would give "2 5
    // 3" and "5 3".
    add_area("ZEBRA", {{"connected", "[" + toml_str(DOWNLINK) + "]"}});
    put_msg("10.msg", request({"+FILES", "+ZEBRA"}));
    // The password is given in lower case although the node is set up with "THREE": it is accepted
    // in either case.
    put_msg("11.msg", request_from(3, "three", {"+FILES", "+ZEBRA"}));
    run();
    EXPECT_EQ(area_file(),
              (Lines{"FILES: 2:280/2 2:280/3 2:280/5", "NEWS: 2:280/2", "OLDAREA: 2:280/2 2:280/5",
                     "PRIVATE: 2:280/2", "ZEBRA: 2:280/3 2:280/5"}));
    EXPECT_TRUE(logged(ALWAYS_MARK, "2 messages processed"));
}

// One request from node 2:280/6 and what must come of it. The results may not be empty, as the
// test reads the first one for the log check.
struct DeleteCase {
    const char* name;
    bool mgr_delete;
    std::vector<std::string> lines;
    // One line for each command in lines, in the same order.
    Lines results;
    char mark;  // of the first result's log line
    // The whole area file after the run, so that changes to areas the request did not name are
    // caught as well.
    Lines area_file;
};

// Cases are shown by their names.
void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeleteTest : public ManagerNode, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, AreaLeavesTheListOnlyWithTheRight)
{
    const DeleteCase& c = GetParam();
    // A node added for this test, connected to no area at first, so wherever 2:280/6 appears in
    // the expected area file, a command of the case put it there.
    add_node("2:280/6", "SIX", "A",
             {{"mgr_allowed", "true"}, {"mgr_delete", c.mgr_delete ? "true" : "false"}});
    put_msg("10.msg", request_from(6, "SIX", c.lines));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), c.results);
    // Only the first result's mark is checked. It separates a refusal, logged as an error, from a
    // tag that does not exist, which is logged like an ordinary result.
    EXPECT_TRUE(logged(c.mark, c.results[0]));
    EXPECT_EQ(area_file(), c.area_file);
    // Deleting touches no directory.
    EXPECT_TRUE(file_exists(path("areas/FILES")));
}

// In MiddleAndLastArea the third and fourth of four areas go. The "-OLDAREA" after that must not
// find the removed entry, and "+FILES" shows that the remaining list can still be searched and
// saved. The last argument turns each case's name into the test's name, which has to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    testing::Values(
        DeleteCase{
            "NotPermitted",
            false,
            {"^FILES"},
            {"Area FILES    : Not permitted to delete!"},
            ERROR_MARK,
            {"FILES: 2:280/2", "NEWS: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "PRIVATE: 2:280/2"}},
        // The first area of the list goes: the list head moves, and later commands no longer
        // find it.
        DeleteCase{
            "FirstArea",
            true,
            {"^files", "+FILES", "^FILES", "+OLDAREA"},
            {"Area FILES    : Deleted from database", "Area FILES    : Not known on this system",
             "Area FILES    : Does not exists to delete", "Area OLDAREA  : Now connected"},
            MANAGER_MARK,
            {"NEWS: 2:280/2", "OLDAREA: 2:280/2 2:280/5 2:280/6", "PRIVATE: 2:280/2"}},
        DeleteCase{
            "MiddleAndLastArea",
            true,
            {"^OLDAREA", "^PRIVATE", "-OLDAREA", "+FILES"},
            {"Area OLDAREA  : Deleted from database", "Area PRIVATE  : Deleted from database",
             "Area OLDAREA  : Not known on this system", "Area FILES    : Now connected"},
            MANAGER_MARK,
            {"FILES: 2:280/2 2:280/6", "NEWS: 2:280/2"}},
        DeleteCase{
            "Unknown",
            true,
            {"^NOSUCH"},
            {"Area NOSUCH   : Does not exists to delete"},
            MANAGER_MARK,
            {"FILES: 2:280/2", "NEWS: 2:280/2", "OLDAREA: 2:280/2 2:280/5", "PRIVATE: 2:280/2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A system the sysop connected to an area of a group it lacks: the robot neither lists nor
// queries that area for it, and asking for it again says it is connected already. A node that
// receives files only, with areas it sends created, has its own settings in the query.
TEST_F(RequestTest, AreaOfAnotherGroupStaysHiddenFromAConnectedSystem)
{
    add_node("2:280/7", "SEVEN", "A",
             {{"mgr_allowed", "true"},
              {"files_only", "true"},
              {"autocreate", "false"},
              {"autoadd_groups", toml_str("")},
              {"forward_groups", toml_str("")}});
    // The connection is written straight into the area's settings because this node could not get
    // it by a request of its own.
    add_area("HIDDEN", {{"group", toml_str("Z")},
                        {"connected", "[" + toml_str(UPLINK) + ", " + toml_str("2:280/7") + "]"}});
    // A tag may begin with a digit, also with 0, and is then connected without a '+'.
    add_area("0DAY");
    put_msg("10.msg", request_from(7, "seven", {"+HIDDEN", "0day", "%QUERY", "%LIST"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    // HIDDEN is confirmed as connected when named, yet is missing from both lists. NEWS is missing
    // from the available areas too, although the downlink is offered it: what is listed depends on
    // the asking node's own settings.
    EXPECT_EQ(body(sent[0]), (Lines{
                                 "Area HIDDEN   : Already connected",
                                 "Area 0DAY     : Now connected",
                                 "",
                                 "Response to query.  General information",
                                 "",
                                 "  Password                            : set (not shown)",
                                 "  Receive only files (no TICs)        : Y",
                                 "  New areas from you will be created  : N",
                                 "  Paused                              : No",
                                 "  You will be auto added to new group : ",
                                 "",
                                 "You are currently connected to the following areas",
                                 "",
                                 "  0DAY     : Files of 0DAY",
                                 "",
                                 "List of areas available for you to connect to :",
                                 "",
                                 "* 0DAY     : Files of 0DAY",
                                 "  FILES    : Files of FILES",
                                 "  OLDAREA  : Files of OLDAREA",
                                 "",
                                 "* = You are already connected to this echo.",
                             }));
    // The digit sorts before the letters, so the new area is the first line of the file.
    EXPECT_EQ(area_file()[0], "0DAY: 2:280/2 2:280/7");
}

// A point of the downlink manages its own areas: its own password is checked (the downlink's
// is refused), the point itself is connected, and the replies go to the point, not to its boss
// node.
TEST_F(RequestTest, PointIsAnsweredAndConnectedAsItself)
{
    add_node("2:280/5.7", "POINT", "A", {{"mgr_allowed", "true"}});
    // The escape is octal here because a hex escape takes every hex digit that follows: "\x01FMPT"
    // would begin with the single character 0x1F. The M of MSGID and the T of TOPT are no hex
    // digits, so those lines can use \x01.
    put_msg("10.msg", request({"\001FMPT 7", "+FILES"}));
    StoredMsgText own_password = request({"\001FMPT 7", "+NEWS"});
    // The password of a request travels in its subject. request() fills in the downlink's, which
    // is what makes 10.msg fail.
    own_password.subject = "point";
    put_msg("11.msg", own_password);
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].subject, "Password Failure");
    EXPECT_EQ(sent[1].subject, "Results of Request");
    for (const StoredMsg& reply : sent) {
        // The header's node number is that of the boss node, and only the TOPT line names the
        // point. The refusal needs it as much as the results do, hence the loop over both.
        EXPECT_EQ(reply.dest_node, DOWNLINK_NODE);
        EXPECT_NE(std::find(reply.lines.begin(), reply.lines.end(), "\x01TOPT 7"),
                  reply.lines.end())
            << testing::PrintToString(reply.lines);
    }
    EXPECT_EQ(body(sent[1]), (Lines{"Area NEWS     : Now connected"}));
    EXPECT_TRUE(logged(ALWAYS_MARK, "Processing message from 2:280/5.7"));
    // FILES is unchanged because its request was refused. In NEWS the point has an entry of its
    // own, and the boss node's connection to OLDAREA is not affected.
    EXPECT_EQ(area_file(), (Lines{"FILES: 2:280/2", "NEWS: 2:280/2 2:280/5.7",
                                  "OLDAREA: 2:280/2 2:280/5", "PRIVATE: 2:280/2"}));
}

// The domain of the MSGID line is taken in any letter case: the sender's connection and our
// reply's MSGID hold it in lower case, and the same system in another case is the same.
TEST_F(RequestTest, DomainOfTheRequestIsTakenInAnyCase)
{
    // The order matters: the first request connects and the second must find that connection. If
    // the case of the domain counted, the second would be answered "Now connected" as well, and
    // FILES would list the system twice.
    put_msg("10.msg", request({"\x01MSGID: 2:280/5@FidoNet 12345678", "+FILES"}));
    put_msg("11.msg", request({"\x01MSGID: 2:280/5@fidonet 12345679", "+FILES"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(body(sent[0]), (Lines{"Area FILES    : Now connected"}));
    EXPECT_EQ(body(sent[1]), (Lines{"Area FILES    : Already connected"}));
    EXPECT_TRUE(sent[0].msgid().starts_with("2:280/1@fidonet ")) << sent[0].msgid();
    EXPECT_EQ(area_file()[0], "FILES: 2:280/2 2:280/5");
}

TEST_F(RequestTest, ListOfNoVisibleAreaSaysNone)
{
    add_node("2:280/7", "SEVEN", "Q", {{"mgr_allowed", "true"}, {"forward_groups", toml_str("")}});
    put_msg("10.msg", request_from(7, "seven", {"%LIST"}));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    // "[NONE]" takes the place of the area lines only; the heading and the closing explanation of
    // the star are sent all the same.
    EXPECT_EQ(body(sent[0]),
              (Lines{"", "List of areas available for you to connect to :", "", "  [NONE]", "",
                     "* = You are already connected to this echo."}));
}

// The expected reply is kept in two parts, because the heading between them is the same for every
// case and is put in by the test.
struct UnlinkedCase {
    const char* name;
    int16_t node;  // the sender, 2:280/<node>
    std::vector<std::string> lines;
    Lines results;  // the reply's lines before the list
    Lines listed;   // the list's lines
};

void PrintTo(const UnlinkedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnlinkedTest : public ManagerNode, public testing::WithParamInterface<UnlinkedCase> {};

// %UNLINKED lists the areas open to the sender that it is not connected to, as %LIST lists
// them; an area of another group stays hidden also when the sender is not connected to it.
TEST_P(UnlinkedTest, ListsTheOpenAreasTheSenderIsNotConnectedTo)
{
    const UnlinkedCase& c = GetParam();
    // Added in every case, though only NoneOpen sends from it; the others use the fixture's
    // downlink, which is why the password is chosen by node below.
    add_node("2:280/7", "SEVEN", "Q", {{"mgr_allowed", "true"}, {"forward_groups", toml_str("")}});
    put_msg("10.msg",
            request_from(c.node, c.node == DOWNLINK_NODE ? DOWNLINK_PW : "SEVEN", c.lines));
    run();
    std::vector<StoredMsg> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    Lines expected = c.results;
    // Unlike %LIST, this list has no closing line about the star: no area in it is connected, so
    // none is marked.
    expected.insert(expected.end(),
                    {"", "List of areas available for you that you are not connected to :", ""});
    expected.insert(expected.end(), c.listed.begin(), c.listed.end());
    EXPECT_EQ(body(sent[0]), expected);
    EXPECT_TRUE(logged(MANAGER_MARK, "Sending node list of areas not connected"));
}

// The list reflects the commands above it in the same request. With OLDAREA connected from the
// start, "+FILES" leaves NEWS alone, "-OLDAREA" makes all three areas appear, and "+FILES" with
// "+NEWS" leaves nothing to list. PRIVATE is never shown, although the downlink is not connected
// to it, because it is not open to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlinkedTest,
    testing::Values(
        // OLDAREA is connected from the start, FILES by the request itself.
        UnlinkedCase{"SomeConnected",
                     DOWNLINK_NODE,
                     {"+FILES", "%UNLINKED"},
                     {"Area FILES    : Now connected"},
                     {"  NEWS     : Files of NEWS"}},
        UnlinkedCase{"NoneConnected",
                     DOWNLINK_NODE,
                     {"-OLDAREA", "%unlinked"},
                     {"Area OLDAREA  : Now removed"},
                     {"  FILES    : Files of FILES", "  NEWS     : Files of NEWS",
                      "  OLDAREA  : Files of OLDAREA"}},
        UnlinkedCase{"AllConnected",
                     DOWNLINK_NODE,
                     {"+FILES", "+NEWS", "%UNLINKED"},
                     {"Area FILES    : Now connected", "Area NEWS     : Now connected"},
                     {"  [NONE]"}},
        UnlinkedCase{"NoneOpen", 7, {"%UNLINKED"}, {}, {"  [NONE]"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
