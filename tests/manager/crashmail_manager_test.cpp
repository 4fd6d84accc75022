// FenMan behind the real crashmail: a downlink's request arrives in a packet, crashmail tosses
// it into the netmail directory, fendo answers it, and crashmail packs the answers for the
// downlink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/crashmail_peer.h"
#include "support/toss_node.h"

namespace {

// Net 280 and node 5 in hex, 0118 and 0005, give the name 01180005 of the packet and flow file
// checked below.
constexpr const char* DOWNLINK = "2:280/5";

// Puts both programs on one netmail directory, so that what one stores is the other's input. Each
// test therefore keeps the order TOSS, toss(), SCAN.
class CrashmailManagerTest : public TossNode {
protected:
    void SetUp() override
    {
        crashmail = std::make_unique<CrashmailPeer>(path("crashmail"), OUR_AKA, DOWNLINK,
                                                    path("netmail"), true);
        // GTEST_SKIP returns from SetUp and the test body is not run, so only the peer has to
        // exist before this check.
        if (!crashmail->installed())
            GTEST_SKIP() << "crashmail is not installed";
        // The password is stored in capitals while the requests carry linkpw, so an answer also
        // shows that its case does not matter.
        add_node(DOWNLINK, "LINKPW", "A", {{"mgr_allowed", "true"}, {"flavour", "\"C\""}});
        add_area("UTILS");
        // The downlink has group A only, so this area of group B must be refused and stay out of
        // the lists sent to it.
        add_area("SECRETS", {{"group", "\"B\""}});
        put("FENHELP.TXT", "; not sent\nHello %FIRSTNAME%,\nsend +TAG to connect TAG.\n");
        config("help_reply_file", toml_str(path("FENHELP.TXT")));
    }

    std::unique_ptr<CrashmailPeer> crashmail;
};

TEST_F(CrashmailManagerTest, RequestInAPacketIsAnsweredInAPacket)
{
    // The sender's zone, net and node come first, then ours; the subject carries the password.
    // +NEVER stands after the tear line, where commands are no longer read.
    PacketMsg request{2,
                      280,
                      5,
                      2,
                      280,
                      1,
                      "John Smith",
                      "FenMan",
                      "linkpw",
                      "\x01INTL 2:280/1 2:280/5\r\x01MSGID: 2:280/5 1234abcd\r"
                      "+utils\r+SECRETS\r%HELP\r%LIST\r--- GoldED\r+NEVER\r"};
    put("crashmail/inbound/0000abcd.pkt", type2_packet(request));
    crashmail->run("TOSS");
    ASSERT_EQ(names_in("netmail").size(), 1u) << "crashmail stored no netmail";

    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // %HELP is answered in a message of its own, so one request gives two replies, and the request
    // itself is deleted.
    ASSERT_EQ(names_in("netmail").size(), 2u) << "the request stays or a reply is missing";

    std::string out = crashmail->run("SCAN");
    EXPECT_NE(out.find("2 messages exported"), std::string::npos) << out;
    EXPECT_TRUE(names_in("netmail").empty()) << "the replies were not marked Kill/Sent";

    std::vector<std::pair<std::string, std::string>> files = crashmail->outbound_files();
    ASSERT_EQ(files.size(), 1u) << "crashmail wrote no packet, or more than one";
    // A crash packet for 2:280/5, whose header names the downlink as its destination.
    EXPECT_EQ(files[0].first, "outbound/01180005.cut");
    const std::string& pkt = files[0].second;
    // Makes sure there is more than a header before byte 2, the low byte of the destination node,
    // is read.
    ASSERT_GT(pkt.size(), 58u);
    EXPECT_EQ(static_cast<unsigned char>(pkt[2]), 5);

    // The fields end in NUL bytes, so the length is given; without it the string would stop at the
    // first one. John Smith takes 11 bytes, FenMan 7 and the subject 19, together 37.
    std::size_t results = pkt.find(std::string("John Smith\0FenMan\0Results of Request\0", 37));
    std::size_t help = pkt.find(std::string("John Smith\0FenMan\0Help\0", 23));
    ASSERT_NE(results, std::string::npos) << pkt;
    ASSERT_NE(help, std::string::npos) << pkt;
    // The search starts at the Help header, so a match in the results reply before it does not
    // count.
    EXPECT_NE(pkt.find("Hello John,\rsend +TAG to connect TAG.\r", help), std::string::npos);

    // Commands are carried out in order, so %LIST already marks UTILS as connected by the +utils
    // before it. The block must match in one piece: a SECRETS line in the list would break it.
    const std::string result_lines =
        "Area UTILS    : Now connected\r"
        "Area SECRETS  : Not authorized to connect\r"
        "\rList of areas available for you to connect to :\r\r"
        "* UTILS    : Files of UTILS\r"
        "\r* = You are already connected to this echo.\r";
    std::size_t body = pkt.find(result_lines, results);
    ASSERT_NE(body, std::string::npos) << pkt;
    // The NUL ends this message's text, which keeps the search for NEVER out of any message that
    // follows in the packet.
    std::size_t end = pkt.find('\0', body);
    EXPECT_EQ(pkt.substr(body, end - body).find("NEVER"), std::string::npos)
        << "a line after the tear line was read";
}

// A netmail directory whose top number 32767 is taken: crashmail stores the request above it,
// FenMan stores its replies under the lowest free numbers, and crashmail exports them.
TEST_F(CrashmailManagerTest, RepliesBelowATakenTopNumberAreExported)
{
    // A message crashmail has sent already.
    std::string sent(190, '\0');
    // The 190-byte header has the sender's name at 0, the addressee's at 36 and the attributes at
    // 186. Kill/Sent is not among them, so the message must survive the SCAN.
    sent.replace(0, 5, "Sysop");
    sent.replace(36, 4, "John");
    sent[186] = 0x08 | 0x01;  // Sent, Private
    sent += "Hello\r";
    sent += '\0';
    put("netmail/32767.msg", sent);
    PacketMsg request{2, 280, 5, 2, 280, 1, "John Smith", "FenMan", "linkpw", "+utils\r%HELP\r"};
    put("crashmail/inbound/0000abce.pkt", type2_packet(request));
    crashmail->run("TOSS");
    ASSERT_EQ(names_in("netmail"), (std::vector<std::string>{"32767.msg", "32768.msg"}));

    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // The request, 32768.msg, is gone. The replies start at 2: number 1 is not used, though it is
    // free.
    EXPECT_EQ(names_in("netmail"), (std::vector<std::string>{"2.msg", "3.msg", "32767.msg"}));

    std::string out = crashmail->run("SCAN");
    // The old message is marked Sent, so only the two replies count as exported.
    EXPECT_NE(out.find("2 messages exported"), std::string::npos) << out;
    EXPECT_EQ(names_in("netmail"), std::vector<std::string>{"32767.msg"});
    std::vector<std::pair<std::string, std::string>> files = crashmail->outbound_files();
    ASSERT_EQ(files.size(), 1u);
    const std::string& pkt = files[0].second;
    EXPECT_NE(pkt.find(std::string("John Smith\0FenMan\0Results of Request\0", 37)),
              std::string::npos);
    EXPECT_NE(pkt.find("Area UTILS    : Now connected\r"), std::string::npos) << pkt;
    EXPECT_NE(pkt.find(std::string("John Smith\0FenMan\0Help\0", 23)), std::string::npos);
}

// The answers to the newer commands go the same way: a file sent again, the files paused, the
// areas not connected and the query that tells of the pause, in crashmail's packet.
TEST_F(CrashmailManagerTest, AnswersOfResendPauseAndUnlinkedAreExported)
{
    // The downlink is connected here from the start, so %UNLINKED must leave TOOLS out and list
    // UTILS alone.
    add_area("TOOLS", {{"forward_group", toml_str("A")},
                       {"connected", "[" + toml_str(UPLINK) + ", " + toml_str(DOWNLINK) + "]"}});
    put("areas/TOOLS/TOOL.ZIP", "PK\x03\x04 a tool");
    put("areas/TOOLS/FILES.BBS", "TOOL.ZIP     [00] A tool\r\n");
    PacketMsg request{
        2, 280,          5,        2,        280,
        1, "John Smith", "FenMan", "linkpw", "%RESEND TOOL.ZIP\r%PAUSE\r%UNLINKED\r%QUERY\r"};
    put("crashmail/inbound/0000abcf.pkt", type2_packet(request));
    crashmail->run("TOSS");
    RunResult run = toss();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // The file itself travels by fendo's flow file, not in crashmail's packet, and is queued
    // although %PAUSE follows in the same request.
    EXPECT_NE(read_file(path("outbound/01180005.clo")).find("TOOL.ZIP"), std::string::npos);

    std::string out = crashmail->run("SCAN");
    // Without %HELP the answers to all four commands share one reply.
    EXPECT_NE(out.find("1 message exported"), std::string::npos) << out;
    std::vector<std::pair<std::string, std::string>> files = crashmail->outbound_files();
    ASSERT_EQ(files.size(), 1u) << "crashmail wrote no packet, or more than one";
    const std::string& pkt = files[0].second;
    std::size_t results = pkt.find(std::string("John Smith\0FenMan\0Results of Request\0", 37));
    ASSERT_NE(results, std::string::npos) << pkt;
    const std::string result_lines =
        "File TOOL.ZIP : Sent again from TOOLS\r"
        "Your files are paused\r"
        "\rList of areas available for you that you are not connected to :\r\r"
        "  UTILS    : Files of UTILS\r"
        "\rResponse to query.  General information\r\r";
    EXPECT_NE(pkt.find(result_lines, results), std::string::npos) << pkt;
    // %QUERY comes after %PAUSE in the request, so it must already report the new state.
    EXPECT_NE(pkt.find("  Paused                              : Yes\r", results), std::string::npos)
        << pkt;
}

}  // namespace
