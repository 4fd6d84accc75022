// Exchanging netmail with the real crashmail tosser through a shared *.msg directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "netmail/msg_read.h"
#include "netmail/msg_store.h"
#include "netmail/msg_write.h"
#include "netmail/netmail_fixture.h"
#include "outbound/attach.h"
#include "support/run.h"
#include "version.h"

namespace {

using MsgPtr = std::unique_ptr<Msg, decltype(&free_msg)>;

constexpr int CRASHMAIL_TIMEOUT = 30;

// The crashmail program on PATH, or "" when it is not installed.
std::string find_crashmail()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/crashmail";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

void put_word(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// A netmail inside a packet: addresses (without points), names, subject and text.
struct PacketMsg {
    uint16_t orig_zone, orig_net, orig_node;
    uint16_t dest_zone, dest_net, dest_node;
    std::string from, to, subject, text;
};

// A type-2 packet holding one packed message: the 58-byte header, the message, two NULs.
std::string type2_packet(const PacketMsg& m)
{
    std::string p;
    for (uint16_t w :
         {m.orig_node, m.dest_node, uint16_t(2026), uint16_t(11), uint16_t(22), uint16_t(3),
          uint16_t(4), uint16_t(5), uint16_t(0), uint16_t(2), m.orig_net, m.dest_net})
        put_word(p, w);
    p += std::string(2, '\0');  // product code, serial
    p += std::string(8, '\0');  // password
    put_word(p, m.orig_zone);
    put_word(p, m.dest_zone);
    p += std::string(20, '\0');
    for (uint16_t w : {uint16_t(2), m.orig_node, m.dest_node, m.orig_net, m.dest_net,
                       uint16_t(0x0001), uint16_t(0)})
        put_word(p, w);
    p += std::string("22 Dec 26  03:04:05") + '\0';
    p += m.to + '\0' + m.from + '\0' + m.subject + '\0' + m.text + '\0';
    return p + std::string(2, '\0');
}

class CrashmailTest : public NetmailFixture {
protected:
    void SetUp() override
    {
        NetmailFixture::SetUp();
        crashmail = find_crashmail();
        if (crashmail.empty())
            GTEST_SKIP() << "crashmail is not installed";
        for (const char* sub : {"inbound", "outbound", "tmp", "packets", "bad"})
            std::filesystem::create_directory(path(sub));
        std::string d = dir.path();
        write_file(path("crashmail.prefs"),
                   "SYSOP \"Test Sysop\"\n"
                   "LOGFILE \"" +
                       d +
                       "/crashmail.log\"\n"
                       "LOGLEVEL 6\n"
                       "DUPEFILE \"" +
                       d +
                       "/dupes\" 200\n"
                       "DUPEMODE IGNORE\n"
                       "DEFAULTZONE 2\n"
                       "INBOUND \"" +
                       d +
                       "/inbound\"\n"
                       "OUTBOUND \"" +
                       d +
                       "/outbound\"\n"
                       "TEMPDIR \"" +
                       d +
                       "/tmp\"\n"
                       "CREATEPKTDIR \"" +
                       d +
                       "/tmp\"\n"
                       "PACKETDIR \"" +
                       d +
                       "/packets\"\n"
                       "STATSFILE \"" +
                       d +
                       "/stats\"\n"
                       "AKA 2:280/1\n"
                       "DOMAIN \"FidoNet\"\n"
                       "NODE 1:100/7 \"\" \"\"\n"
                       "ROUTE \"*:*/*.*\" \"1:100/7\" 2:280/1\n"
                       "NETMAIL \"NETMAIL\" 2:280/1 MSG \"" +
                       d +
                       "/netmail\"\n"
                       "AREA \"BAD\" 2:280/1 MSG \"" +
                       d + "/bad\"\n");
    }

    // Runs crashmail with `command` (TOSS or SCAN); fails the test unless it ends with 0 and
    // neither its output nor its log reports an error. Returns its output.
    std::string run_crashmail(const std::string& command)
    {
        RunResult r = run_program(crashmail, {"SETTINGS", path("crashmail.prefs"), command},
                                  dir.path(), "", CRASHMAIL_TIMEOUT);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        std::string all = r.out + r.err + read_file(path("crashmail.log"));
        std::string lower;
        for (char c : all)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("error"), std::string::npos) << all;
        EXPECT_EQ(lower.find("fail"), std::string::npos) << all;
        return r.out;
    }

    // Every file below the outbound directories, with its content.
    std::vector<std::pair<std::string, std::string>> outbound_files()
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
            std::string rel = std::filesystem::relative(e.path(), dir.path()).string();
            if (e.is_regular_file() && (rel.starts_with("outbound") || rel.starts_with("packets")))
                files.emplace_back(rel, read_file(e.path().string()));
        }
        return files;
    }

    std::string crashmail;
};

TEST_F(CrashmailTest, ReadsNetmailThatCrashmailTossed)
{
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
    run_crashmail("TOSS");

    std::vector<std::string> names = netmail_files();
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
    const std::vector<std::string> sent = {"\x01INTL 2:280/1 1:100/7", "\001FMPT 3",
                                           "\x01MSGID: 1:100/7.3 12345678", "Hello Fendo",
                                           "Second line"};
    ASSERT_GE(lines.size(), sent.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + sent.size()), sent);
    for (std::size_t i = sent.size(); i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with('\x01')) << "unexpected line " << lines[i];
}

TEST_F(CrashmailTest, CrashmailExportsNetmailThatFendoStored)
{
    Address to = addr("1:100/7");
    Address from = addr("2:280/1");
    MsgPtr msg(create_msg(&to, &from, 0, 0, "Sysop", "Fendo", "Fendo to crashmail"), free_msg);
    ASSERT_TRUE(msg);
    msg_new_line(msg.get(), "Hello crashmail\r");
    ASSERT_EQ(send_msg(msg.get()), 1);
    ASSERT_EQ(netmail_files(), std::vector<std::string>{"2.msg"});

    std::string out = run_crashmail("SCAN");
    EXPECT_NE(out.find("1 message exported"), std::string::npos) << out;

    auto files = outbound_files();
    ASSERT_EQ(files.size(), 1u) << "crashmail wrote no packet";
    const std::string& pkt = files[0].second;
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
    EXPECT_NE(pkt.find(std::string("Sysop\0Fendo\0Fendo to crashmail\0", 31)), std::string::npos);
    char msgid[64];
    snprintf(msgid, sizeof msgid, "\x01MSGID: 2:280/1 %08X\r", msgid_serial);
    std::string text = "\x01INTL 1:100/7 2:280/1\r" + std::string(msgid) + "Hello crashmail\r";
    EXPECT_NE(pkt.find(text), std::string::npos);
    EXPECT_NE(pkt.find("\r--- Fendo V" FENDO_VERSION "\r"), std::string::npos);

    MsgPtr back(read_msg_file(netmail("2.msg"), false), free_msg);
    ASSERT_TRUE(back);
    EXPECT_NE(back->attribute & 0x0008, 0) << "crashmail did not mark the message sent";
}

TEST_F(CrashmailTest, CrashmailSendsTheFirstAttachOfAnEmptyNetmailDirectory)
{
    cf.outbound_type = OUTBOUND_ATTACHES;
    write_file(path("FILE.ZIP"), "PK data");
    Address to = addr("1:100/7");
    ASSERT_EQ(attach(&to, path("FILE.ZIP").c_str(), ATT_DIRECT), 1);
    ASSERT_EQ(netmail_files().size(), 1u);

    std::string out = run_crashmail("SCAN");
    EXPECT_NE(out.find("1 message exported"), std::string::npos) << out;

    // crashmail packs the message and lists the file (or its own copy) in the direct flow file.
    std::string flow, packet;
    for (const auto& [name, content] : outbound_files()) {
        if (name == "outbound.001/00640007.dlo")
            flow = content;
        else if (name.ends_with(".dut"))
            packet = content;
    }
    ASSERT_TRUE(flow.ends_with('\n')) << flow;
    std::string sent = flow.substr(flow[0] == '^' ? 1 : 0);
    sent.pop_back();
    EXPECT_EQ(read_file(sent), "PK data") << flow;
    EXPECT_NE(packet.find(std::string("Sysop\0Fendo\0FILE.ZIP\0", 21)), std::string::npos);
    MsgPtr back(read_msg_file(netmail(netmail_files().at(0)), false), free_msg);
    ASSERT_TRUE(back);
    EXPECT_NE(back->attribute & 0x0008, 0) << "crashmail did not mark the attach sent";
}

}  // namespace
