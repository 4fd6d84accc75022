// Exchanging netmail with the real crashmail tosser through a shared *.msg directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "netmail/msg_read.h"
#include "netmail/msg_store.h"
#include "netmail/msg_write.h"
#include "netmail/netmail_fixture.h"
#include "outbound/attach.h"
#include "support/crashmail_peer.h"
#include "version.h"

namespace {

using MsgPtr = std::unique_ptr<Msg, decltype(&free_msg)>;

// crashmail as 2:280/1 with the link 1:100/7, sharing the netmail directory of the fixture.
class CrashmailTest : public NetmailFixture {
protected:
    // The fixture is set up first because the peer is given its directory and shares its netmail
    // directory.
    void SetUp() override
    {
        NetmailFixture::SetUp();
        crashmail =
            std::make_unique<CrashmailPeer>(dir.path(), "2:280/1", "1:100/7", dir / "netmail");
        // Skipping in SetUp also keeps the test body from running, so the tests use the peer
        // without checking for it again.
        if (!crashmail->installed())
            GTEST_SKIP() << "crashmail is not installed";
    }

    std::unique_ptr<CrashmailPeer> crashmail;
};

// The inbound path: a packet is tossed by crashmail into a *.msg file, which our reader must then
// understand.
TEST_F(CrashmailTest, ReadsNetmailThatCrashmailTossed)
{
    // The numbers are the origin 1:100/7 and the destination 2:280/1. Point 3 is given only in the
    // kludges. The literal is split before "FMPT" because a hex escape takes every hex digit that
    // follows: "\x01F" would be one character.
    PacketMsg m{1,
                100,
                7,
                2,
                280,
                1,
                "John Smith",
                "FenMan",
                "secret",
                "\x01INTL 2:280/1 1:100/7\r\x01"
                "FMPT 3\r\x01MSGID: 1:100/7.3 12345678\r"
                "Hello Fendo\rSecond line\r"};
    write_file(path("inbound/0000abcd.pkt"), type2_packet(m));
    crashmail->run("TOSS");

    std::vector<std::string> names = netmail_files();
    // crashmail chooses the file name, so the test takes the single file that appeared.
    ASSERT_EQ(names.size(), 1u) << "crashmail stored no netmail";
    MsgPtr msg(read_msg_file(netmail(names[0])), free_msg);
    ASSERT_TRUE(msg);
    EXPECT_STREQ(msg->from_name, "John Smith");
    EXPECT_STREQ(msg->to_name, "FenMan");
    EXPECT_STREQ(msg->subject, "secret");
    EXPECT_EQ(orig_of(*msg), "1:100/7.3");  // zone from INTL, point from FMPT
    EXPECT_EQ(dest_of(*msg), "2:280/1.0");
    EXPECT_EQ(msg->attribute & MSG_ATTR_RECEIVED, 0);
    std::vector<std::string> lines = line_texts(*msg);
    // The octal escape ends after three digits at most, so "\001FMPT" needs no split.
    const std::vector<std::string> sent = {"\x01INTL 2:280/1 1:100/7", "\001FMPT 3",
                                           "\x01MSGID: 1:100/7.3 12345678", "Hello Fendo",
                                           "Second line"};
    // crashmail may add lines of its own after the text, so more lines are allowed but not fewer.
    // This also keeps the range compared below inside the vector.
    ASSERT_GE(lines.size(), sent.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + sent.size()), sent);
    // Whatever follows the text sent must be a kludge; an ordinary line would show up as part of
    // the letter.
    for (std::size_t i = sent.size(); i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with('\x01')) << "unexpected line " << lines[i];
}

// The outbound path: send_msg stores the file, crashmail exports it, and the packet is checked
// byte by byte.
TEST_F(CrashmailTest, CrashmailExportsNetmailThatFendoStored)
{
    Address to = addr("1:100/7");
    Address from = addr("2:280/1");
    MsgPtr msg(create_msg(&to, &from, 0, 0, "Sysop", "Fendo", "Fendo to crashmail"), free_msg);
    ASSERT_TRUE(msg);
    msg_new_line(msg.get(), "Hello crashmail\r");
    ASSERT_EQ(send_msg(msg.get()), 1);
    // The number matters: crashmail never sends 1.msg, so the first message of an empty directory
    // has to be 2.msg to be exported.
    ASSERT_EQ(netmail_files(), std::vector<std::string>{"2.msg"});

    std::string out = crashmail->run("SCAN");
    EXPECT_NE(out.find("1 message exported"), std::string::npos) << out;

    auto files = crashmail->outbound_files();
    ASSERT_EQ(files.size(), 1u) << "crashmail wrote no packet";
    const std::string& pkt = files[0].second;
    // The packet header takes 58 bytes and the fixed words of the packed message 14, so the
    // word_at calls below stay inside the packet.
    ASSERT_GT(pkt.size(), 58u + 14u);
    // Packet header: origin node, destination node, origin net, destination net, zones.
    EXPECT_EQ(word_at(pkt, 0), 1);
    EXPECT_EQ(word_at(pkt, 2), 7);
    EXPECT_EQ(word_at(pkt, 18), 2);  // packet type
    EXPECT_EQ(word_at(pkt, 20), 280);
    EXPECT_EQ(word_at(pkt, 22), 100);
    EXPECT_EQ(word_at(pkt, 34), 2);
    EXPECT_EQ(word_at(pkt, 36), 1);
    // Packed message: type, origin node, destination node, origin net, destination net.
    EXPECT_EQ(word_at(pkt, 58), 2);
    EXPECT_EQ(word_at(pkt, 60), 1);
    EXPECT_EQ(word_at(pkt, 62), 7);
    EXPECT_EQ(word_at(pkt, 64), 280);
    EXPECT_EQ(word_at(pkt, 66), 100);
    // The length is given because the text holds NULs: 6 + 6 + 19 = 31 bytes. Without it the
    // string would end after "Sysop".
    EXPECT_NE(pkt.find(std::string("Sysop\0Fendo\0Fendo to crashmail\0", 31)), std::string::npos);
    char msgid[64];
    // msgid_serial still holds the serial of the message just made, so it must be read before
    // another message is created.
    snprintf(msgid, sizeof msgid, "\x01MSGID: 2:280/1 %08X\r", msgid_serial);
    std::string text = "\x01INTL 1:100/7 2:280/1\r" + std::string(msgid) + "Hello crashmail\r";
    EXPECT_NE(pkt.find(text), std::string::npos);
    EXPECT_NE(pkt.find("\r--- Fendo V" FENDO_VERSION "\r"), std::string::npos);

    // The attribute is enough here, so the text is not read.
    MsgPtr back(read_msg_file(netmail("2.msg"), false), free_msg);
    ASSERT_TRUE(back);
    EXPECT_NE(back->attribute & 0x0008, 0) << "crashmail did not mark the message sent";
}

// With this outbound type, attach() stores a netmail message that names the file in its subject,
// and crashmail has to turn it into a packet and a flow file entry.
TEST_F(CrashmailTest, CrashmailSendsTheFirstAttachOfAnEmptyNetmailDirectory)
{
    cf.outbound_type = OUTBOUND_ATTACHES;
    write_file(path("FILE.ZIP"), "PK data");
    Address to = addr("1:100/7");
    ASSERT_EQ(attach(&to, path("FILE.ZIP").c_str(), ATT_DIRECT), 1);
    ASSERT_EQ(netmail_files().size(), 1u);

    std::string out = crashmail->run("SCAN");
    EXPECT_NE(out.find("1 message exported"), std::string::npos) << out;

    // crashmail packs the message and lists the file (or its own copy) in the direct flow file.
    std::string flow, packet;
    // The flow file is named after the destination in hex: net 100 is 0064 and node 7 is 0007. The
    // directory extension .001 is zone 1.
    for (const auto& [name, content] : crashmail->outbound_files()) {
        if (name == "outbound.001/00640007.dlo")
            flow = content;
        else if (name.ends_with(".dut"))
            packet = content;
    }
    // If no flow file was found, `flow` is empty and the test stops here, before flow[0] and
    // pop_back() are used.
    ASSERT_TRUE(flow.ends_with('\n')) << flow;
    // A leading "^" tells the mailer to delete the file after sending and is not part of the path.
    // Without it and the newline, the path of the file remains.
    std::string sent = flow.substr(flow[0] == '^' ? 1 : 0);
    sent.pop_back();
    EXPECT_EQ(read_file(sent), "PK data") << flow;
    // The packet carries the bare file name, although attach() was given the full path.
    EXPECT_NE(packet.find(std::string("Sysop\0Fendo\0FILE.ZIP\0", 21)), std::string::npos);
    MsgPtr back(read_msg_file(netmail(netmail_files().at(0)), false), free_msg);
    ASSERT_TRUE(back);
    EXPECT_NE(back->attribute & 0x0008, 0) << "crashmail did not mark the attach sent";
}

}  // namespace
