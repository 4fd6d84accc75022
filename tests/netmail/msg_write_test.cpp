// Composing messages: header, kludge lines, MSGID serials, and the split at 150 lines.
#include "netmail/msg_write.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "netmail/msg_store.h"
#include "netmail/netmail_fixture.h"
#include "version.h"

namespace {

using MsgPtr = std::unique_ptr<Msg, decltype(&free_msg)>;

// The closing text of a stored message, between the "\n" after the last line and the final zero
// byte. File attaches end without it.
const std::string kTear = "\r--- Fendo V" FENDO_VERSION "\r";

class MsgWriteTest : public NetmailFixture {
protected:
    // Composes a message with fixed names and subject, so that tests vary only addresses and
    // flags. The result may be null, and the deleter hands it to free_msg. Each call moves
    // `msgid_serial` on, so a test must read the serial before it creates another message.
    MsgPtr create(const char* to, const char* from, uint16_t attribute = 0,
                  uint16_t kludge_flags = 0)
    {
        Address t = addr(to);
        Address f = addr(from);
        return MsgPtr(create_msg(&t, &f, attribute, kludge_flags, "Sysop", "Fendo", "Subject"),
                      free_msg);
    }
    // The MSGID serial as the kludge line shows it.
    static std::string serial_hex(uint32_t serial)
    {
        // Eight hex digits and the zero byte fit easily. Small serials are padded with zeros, as
        // in 0000002A for 42.
        char buf[16];
        snprintf(buf, sizeof buf, "%08X", serial);
        return buf;
    }
    // The stored text of `msg`: everything after the 190-byte header.
    std::string stored_text(const Msg& msg)
    {
        std::string bytes = stored_bytes(msg);
        // A file shorter than the header gives an empty text, which fails the comparison; substr
        // would throw instead.
        return bytes.size() < 190 ? "" : bytes.substr(190);
    }
    std::string stored_bytes(const Msg& msg)
    {
        // Writes to the same out.msg on each call and reads it back as raw bytes, zero bytes
        // included.
        EXPECT_EQ(msg_out(&msg, path("out.msg").c_str()), 1);
        return read_file(path("out.msg"));
    }
};

TEST_F(MsgWriteTest, PlainMessageHasOnlyMsgidAndExactBytes)
{
    // With both addresses in zone 2, switching this off leaves no reason for an INTL line, and
    // MSGID stands alone.
    cf.always_intl = 0;
    MsgPtr msg = create("2:280/5", "2:280/1");
    ASSERT_TRUE(msg);
    // Built after create, since that call sets the serial.
    std::string msgid = "\x01MSGID: 2:280/1 " + serial_hex(msgid_serial) + "\r";
    EXPECT_EQ(line_texts(*msg), std::vector<std::string>{msgid});
    // The count starts at 4 however many kludge lines there are; here there is just one.
    EXPECT_EQ(msg->line_count, 4);

    std::string bytes = stored_bytes(*msg);
    // The header, the MSGID line, one "\n", the tear line and the final zero byte. This is an
    // ASSERT because the substr calls below need the bytes to exist.
    ASSERT_EQ(bytes.size(), 190 + msgid.size() + 1 + kTear.size() + 1);
    // The explicit length keeps the zero byte in the expected string. The names start at offsets 0
    // and 36 and the subject at 72.
    EXPECT_EQ(bytes.substr(0, 6), std::string("Fendo\0", 6));
    EXPECT_EQ(bytes.substr(36, 6), std::string("Sysop\0", 6));
    EXPECT_EQ(bytes.substr(72, 8), std::string("Subject\0", 8));
    // Offsets 164..189: times_read, dest_node, orig_node, cost, orig_net, dest_net, dest_zone,
    // orig_zone, dest_point, orig_point, reply_to, attribute, next_reply.
    const std::vector<uint16_t> words = {0, 5, 1, 0, 280, 280, 2, 2, 0, 0, 0, 0x0101, 0};
    // Thirteen words of two bytes cover offsets 164 to 189, so together they reach exactly to the
    // end of the header. The attribute, for example, is word 11 at offset 186 and holds 0x0101
    // although the test passed 0.
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(word_at(bytes, 164 + 2 * i), words[i]) << "offset " << 164 + 2 * i;
    EXPECT_EQ(bytes.substr(190), msgid + "\n" + kTear + std::string(1, '\0'));
}

TEST_F(MsgWriteTest, PointToOtherZoneDirect)
{
    MsgPtr msg = create("1:100/2", "2:280/1.3", MSG_ATTR_DIRECT);
    ASSERT_TRUE(msg);
    // INTL names only the nodes, and the sender's point 3 travels in FMPT. FMPT and FLAGS are
    // written with "\001" because F is a hex digit: "\x01F" would be read as the single byte 0x1F.
    EXPECT_EQ(line_texts(*msg), (std::vector<std::string>{
                                    "\x01INTL 1:100/2 2:280/1\r", "\001FMPT 3\r", "\001FLAGS DIR\r",
                                    "\x01MSGID: 2:280/1.3 " + serial_hex(msgid_serial) + "\r"}));
    // The caller's bits are kept and 0x0101 is added to them.
    EXPECT_EQ(msg->attribute, MSG_ATTR_DIRECT | 0x0101);
    EXPECT_EQ(dest_of(*msg), "1:100/2.0");
    EXPECT_EQ(orig_of(*msg), "2:280/1.3");
    EXPECT_EQ(msg->line_count, 4);
}

// One combination of addresses and flags with its expected kludge lines. The MSGID line is left
// out because its serial is known only once the message exists; the test appends it from
// `msgid_address`.
struct KludgeLinesCase {
    const char* name;
    bool always_intl;
    const char* to;
    const char* from;
    uint16_t attribute;
    uint16_t kludge_flags;
    std::vector<std::string> lines;  // without the MSGID line
    const char* msgid_address;
};

// Inherits `create` and the serial helper, and adds only the parameter.
class KludgeLinesTest : public MsgWriteTest, public testing::WithParamInterface<KludgeLinesCase> {};

TEST_P(KludgeLinesTest, KludgeLinesInOrder)
{
    const KludgeLinesCase& c = GetParam();
    cf.always_intl = c.always_intl;
    MsgPtr msg = create(c.to, c.from, c.attribute, c.kludge_flags);
    ASSERT_TRUE(msg);
    // A copy, because the parameter is const and the MSGID line still has to be added at the end.
    std::vector<std::string> expected = c.lines;
    // MSGID comes last, after whichever other lines apply. Starting from a std::string makes the
    // plus signs join text rather than add to a pointer.
    expected.push_back(std::string("\x01MSGID: ") + c.msgid_address + " " +
                       serial_hex(msgid_serial) + "\r");
    EXPECT_EQ(line_texts(*msg), expected);
    EXPECT_EQ(msg->line_count, 4);
}

// INTL appears when the zones differ or `always_intl` is set, FMPT and TOPT when the sender or
// receiver is a point. FLAGS lists DIR, KFS and TFS in that fixed order, whatever the order of the
// bits in the call. File attach, hold and the bits of 0x13 add no word, and with no word there is
// no FLAGS line. A domain shows up in the MSGID address only, not in INTL.
INSTANTIATE_TEST_SUITE_P(
    Cases, KludgeLinesTest,
    testing::Values(
        KludgeLinesCase{"AlwaysIntlSameZone",
                        true,
                        "2:280/5",
                        "2:280/1",
                        0,
                        0,
                        {"\x01INTL 2:280/5 2:280/1\r"},
                        "2:280/1"},
        KludgeLinesCase{"OtherZoneWithoutAlwaysIntl",
                        false,
                        "1:100/2",
                        "2:280/1",
                        0,
                        0,
                        {"\x01INTL 1:100/2 2:280/1\r"},
                        "2:280/1"},
        KludgeLinesCase{
            "ToPoint", false, "2:280/5.9", "2:280/1", 0, 0, {"\x01TOPT 9\r"}, "2:280/1"},
        KludgeLinesCase{"AllFlagsInOrder",
                        false,
                        "2:280/5",
                        "2:280/1",
                        MSG_ATTR_DIRECT | MSG_ATTR_FILE_ATTACHED,
                        KLF_TFS | KLF_KFS,
                        {"\001FLAGS DIR KFS TFS\r"},
                        "2:280/1"},
        KludgeLinesCase{"OtherFlagBitsIgnored",
                        false,
                        "2:280/5",
                        "2:280/1",
                        MSG_ATTR_HOLD,
                        0x13,
                        {},
                        "2:280/1"},
        KludgeLinesCase{
            "EverythingWithDomain",
            true,
            "1:100/2.4",
            "2:280/1.3@fidonet",
            MSG_ATTR_DIRECT,
            KLF_KFS,
            {"\x01INTL 1:100/2 2:280/1\r", "\001FMPT 3\r", "\x01TOPT 4\r", "\001FLAGS DIR KFS\r"},
            "2:280/1.3@fidonet"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgWriteTest, SerialStartsAtTheClockThenCountsUp)
{
    // SetUp left the serial at 0, so the first message has to take it from the clock. The two
    // readings around the call bound the value without assuming that no second passes.
    std::time_t before = std::time(nullptr);
    MsgPtr first = create("2:280/5", "2:280/1");
    std::time_t after = std::time(nullptr);
    ASSERT_TRUE(first);
    uint32_t serial = msgid_serial;
    EXPECT_GE(serial, static_cast<uint32_t>(before));
    EXPECT_LE(serial, static_cast<uint32_t>(after));
    MsgPtr second = create("2:280/5", "2:280/1");
    ASSERT_TRUE(second);
    // One more than the first, whether or not the clock has moved since; two messages within one
    // second therefore still differ.
    EXPECT_EQ(msgid_serial, serial + 1);
    EXPECT_EQ(line_texts(*first).back(), "\x01MSGID: 2:280/1 " + serial_hex(serial) + "\r");
    EXPECT_EQ(line_texts(*second).back(), "\x01MSGID: 2:280/1 " + serial_hex(serial + 1) + "\r");
}

TEST_F(MsgWriteTest, NamesAndSubjectAreCutToTheirFields)
{
    Address t = addr("2:280/5");
    Address f = addr("2:280/1");
    // Each text is longer than its field: the names have 36 bytes and the subject 72, so 35 and 71
    // characters remain before the zero byte.
    std::string to(50, 't'), from(50, 'f'), subject(100, 's');
    MsgPtr msg(create_msg(&t, &f, 0, 0, to.c_str(), from.c_str(), subject.c_str()), free_msg);
    ASSERT_TRUE(msg);
    EXPECT_EQ(std::string(msg->to_name), std::string(35, 't'));
    EXPECT_EQ(std::string(msg->from_name), std::string(35, 'f'));
    EXPECT_EQ(std::string(msg->subject), std::string(71, 's'));
    std::string bytes = stored_bytes(*msg);
    // The last byte of each field: 0 + 35, 36 + 35 and 72 + 71. They must be zero even when the
    // text was cut to fill the field.
    EXPECT_EQ(bytes[35], '\0');
    EXPECT_EQ(bytes[71], '\0');
    EXPECT_EQ(bytes[143], '\0');
}

TEST_F(MsgWriteTest, DateIsTheFtsFormOfNowInEnglish)
{
    std::time_t before = std::time(nullptr);
    MsgPtr msg = create("2:280/5", "2:280/1");
    std::time_t after = std::time(nullptr);
    ASSERT_TRUE(msg);
    auto fts = [](std::time_t t) {
        // Spelled out instead of using strftime, whose month names follow the locale, while the
        // stored date must stay English.
        static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[32];
        // Two spaces separate date and time, as in "01 Jan 95  12:00:00", which makes the 19
        // characters checked below.
        snprintf(buf, sizeof buf, "%02d %s %02d  %02d:%02d:%02d", tm.tm_mday, months[tm.tm_mon],
                 tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return std::string(buf);
    };
    std::string date = msg->date_time;
    EXPECT_EQ(date.size(), 19u);
    // The second may change while the message is created, so the time on either side of the call
    // is accepted.
    EXPECT_TRUE(date == fts(before) || date == fts(after)) << date;
}

TEST_F(MsgWriteTest, FileAttachEndsWithoutTearLine)
{
    MsgPtr msg = create("2:280/5", "2:280/1", MSG_ATTR_FILE_ATTACHED | MSG_ATTR_KILL_SENT);
    ASSERT_TRUE(msg);
    // The two flags passed in supply 0x0090, and the usual 0x0101 is added.
    EXPECT_EQ(msg->attribute, 0x0191);
    std::string text = stored_text(*msg);
    // After the MSGID line come only "\n" and the zero byte. INTL is present within one zone
    // because this test keeps the default of `always_intl`.
    EXPECT_EQ(text, "\x01INTL 2:280/5 2:280/1\r\x01MSGID: 2:280/1 " + serial_hex(msgid_serial) +
                        "\r\n" + std::string(1, '\0'));
}

TEST_F(MsgWriteTest, LinesAreStoredAsAppended)
{
    cf.always_intl = 0;
    MsgPtr msg = create("2:280/5", "2:280/1");
    ASSERT_TRUE(msg);
    // An inner "\r" does not split the text: this call counts as one line. The next two calls show
    // that no line end is added and that an empty text still counts, so the count goes from 4 to
    // 7.
    msg_new_line(msg.get(), "two\rlines\r");
    msg_new_line(msg.get(), "no line end");
    msg_new_line(msg.get(), "");
    EXPECT_EQ(msg->line_count, 7);
    EXPECT_EQ(stored_text(*msg), "\x01MSGID: 2:280/1 " + serial_hex(msgid_serial) +
                                     "\rtwo\rlines\rno line end\n" + kTear + std::string(1, '\0'));
}

TEST_F(MsgWriteTest, ThreeHundredLinesAreSplitIntoPartsEachWithItsOwnMsgid)
{
    MsgPtr msg = create("2:280/5", "2:280/1");
    ASSERT_TRUE(msg);
    // Kept before the loop, because each split gives the continuation the next serial.
    const uint32_t serial = msgid_serial;
    auto kludges = [](uint32_t part_serial) {
        return "\x01INTL 2:280/5 2:280/1\r\x01MSGID: 2:280/1 " + serial_hex(part_serial) + "\r";
    };
    // Both ends are included, so lines(1, 147) is 147 lines.
    auto lines = [](int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i)
            s += "line " + std::to_string(i) + "\r";
        return s;
    };
    // The splits happen inside these calls: finished parts go to the netmail directory, while
    // `msg` itself carries on as the next part.
    for (int i = 1; i <= 300; ++i)
        msg_new_line(msg.get(), ("line " + std::to_string(i) + "\r").c_str());

    const std::string next = " Continued next message....\r";
    const std::string last = " Continued from last message\r\r";
    const std::string end = "\n" + kTear + std::string(1, '\0');
    // In an empty netmail directory numbering begins at 2. The third part is not here yet, since
    // it is still in memory.
    EXPECT_EQ(netmail_files(), (std::vector<std::string>{"2.msg", "3.msg"}));
    std::string first = read_file(netmail("2.msg"));
    std::string second = read_file(netmail("3.msg"));
    ASSERT_GE(first.size(), 190u);
    ASSERT_GE(second.size(), 190u);
    // The count begins at 4, so a part has room for 147 appended lines, and 300 lines fall into
    // 147, 147 and 6. A middle part carries both notes: the one that continues the last message
    // and the one that announces the next.
    EXPECT_EQ(first.substr(190), kludges(serial) + lines(1, 147) + next + end);
    EXPECT_EQ(second.substr(190), kludges(serial + 1) + last + lines(148, 294) + next + end);
    EXPECT_EQ(first.substr(0, 190), second.substr(0, 190));  // the same header in every part
    EXPECT_EQ(stored_text(*msg), kludges(serial + 2) + last + lines(295, 300) + end);
    EXPECT_EQ(msg->line_count, 4 + 6);
    EXPECT_FALSE(msg->part_lost);
    // The next message goes on from the serial of the last part.
    MsgPtr after = create("2:280/5", "2:280/1");
    ASSERT_TRUE(after);
    // The three parts used `serial`, `serial + 1` and `serial + 2`.
    EXPECT_EQ(msgid_serial, serial + 3);
}

TEST_F(MsgWriteTest, ContinuationOfAPointMessageWithDomainKeepsItsMsgidAddress)
{
    cf.always_intl = 0;
    MsgPtr msg = create("2:280/5", "2:280/1.3@fidonet");
    ASSERT_TRUE(msg);
    const uint32_t serial = msgid_serial;
    // As many lines as the split limit cause one split. The count starts at 4, so 147 of them go
    // into the stored part and three are left for the continuation.
    for (int i = 1; i <= MSG_SPLIT_LINES; ++i)
        msg_new_line(msg.get(), "x\r");
    // The kludge lines are built anew for the continuation and must keep the point and the domain
    // of the sender; only the serial moves on by one.
    EXPECT_EQ(line_texts(*msg),
              (std::vector<std::string>{
                  "\001FMPT 3\r", "\x01MSGID: 2:280/1.3@fidonet " + serial_hex(serial + 1) + "\r",
                  " Continued from last message\r\r", "x\r", "x\r", "x\r"}));
}

TEST_F(MsgWriteTest, PartThatCannotBeStoredIsNoted)
{
    MsgPtr msg = create("2:280/5", "2:280/1");
    ASSERT_TRUE(msg);
    // Works only on an empty directory, which holds here because creating a message stores
    // nothing. It is removed after create so that only the split meets the missing directory.
    ASSERT_TRUE(std::filesystem::remove(path("netmail")));
    for (int i = 1; i <= MSG_SPLIT_LINES; ++i)
        msg_new_line(msg.get(), "x\r");
    // msg_new_line is called here without a result to check, so this mark on the message is how a
    // caller learns that a part is gone.
    EXPECT_TRUE(msg->part_lost);
}

}  // namespace
