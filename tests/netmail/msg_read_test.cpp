// Reading stored messages: header, zone derivation, text lines and kludges.
#include "netmail/msg_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dosfs/dos_open.h"
#include "log/error.h"
#include "netmail/netmail_fixture.h"

namespace {

using MsgPtr = std::unique_ptr<Msg, decltype(&free_msg)>;

// Reading goes through a real file, 1.msg, which each call writes anew. The result is owned by a
// MsgPtr, so free_msg runs even when a failed ASSERT leaves the test early.
class MsgReadTest : public NetmailFixture {
protected:
    // Stores header + text as a message file and reads it back (header and text).
    MsgPtr read(const std::string& header, const std::string& text, int* text_rc = nullptr)
    {
        write_file(path("1.msg"), header + text);
        // The flag true asks for the text as well as the header. The result of reading the text
        // goes to text_rc, apart from the returned message, because a message can come back
        // although its text could not be read.
        return MsgPtr(read_msg_file(path("1.msg"), true, text_rc), free_msg);
    }
    MsgPtr read(const std::string& text) { return read(header_bytes(plain()), text); }
    static HeaderFields plain()
    {
        // Both ends lie in net 280 and no zone is set, so the zone in the results has to come from
        // our own addresses or from a kludge.
        HeaderFields h;
        h.orig_net = 280;
        h.orig_node = 1;
        h.dest_net = 280;
        h.dest_node = 5;
        return h;
    }
};

TEST_F(MsgReadTest, HeaderFieldsAreReadAndStoredZonesAndPointsIgnored)
{
    use_akas({"2:280/1", "1:100/1"});
    HeaderFields h;
    h.orig_net = 100;
    h.orig_node = 7;
    h.dest_net = 300;
    h.dest_node = 9;
    // Neither zone 3 nor point 5 may turn up in the result. Origin net 100 belongs to our address
    // 1:100/1, which gives zone 1, and the destination in the unknown net 300 takes the same zone.
    h.orig_zone = h.dest_zone = 3;
    h.orig_point = h.dest_point = 5;
    h.attribute = 0x0105;
    MsgPtr msg = read(header_bytes(h), "hello\r");
    ASSERT_TRUE(msg);
    EXPECT_STREQ(msg->from_name, "John Smith");
    EXPECT_STREQ(msg->to_name, "FenMan");
    EXPECT_STREQ(msg->subject, "secret");
    EXPECT_STREQ(msg->date_time, "01 Jan 95  12:00:00");
    EXPECT_EQ(orig_of(*msg), "1:100/7.0");
    EXPECT_EQ(dest_of(*msg), "1:300/9.0");
    EXPECT_EQ(msg->attribute, 0x0105);
    EXPECT_STREQ(msg->domain, "");
}

// One zone is expected for both ends, since origin and destination are given the same one.
struct ZoneCase {
    int16_t orig_net, dest_net;
    int16_t zone;
};

class ZoneDerivationTest : public MsgReadTest, public testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneDerivationTest, ZoneComesFromOurAddressOnTheNets)
{
    use_akas({"3:999/1", "2:280/1", "1:100/1"});
    HeaderFields h = plain();
    h.orig_net = GetParam().orig_net;
    h.dest_net = GetParam().dest_net;
    // None of our addresses is in zone 7, so a zone taken from the header would be noticed at
    // once.
    h.orig_zone = h.dest_zone = 7;
    write_file(path("1.msg"), header_bytes(h));
    // With false just the header is read, so the zone seen here owes nothing to a kludge.
    MsgPtr msg(read_msg_file(path("1.msg"), false), free_msg);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->orig_zone, GetParam().zone);
    EXPECT_EQ(msg->dest_zone, GetParam().zone);
}

// In the first case both nets are ours and would give different zones, 1 for net 100 and 2 for net
// 280; the origin wins. In the third neither is known, so the first address in the list, 3:999/1,
// decides.
INSTANTIATE_TEST_SUITE_P(Nets, ZoneDerivationTest,
                         testing::Values(ZoneCase{100, 280, 1},  // origin net first
                                         ZoneCase{555, 280, 2},  // then destination net
                                         ZoneCase{555, 666, 3},  // else the main address
                                         ZoneCase{280, 555, 2}));

TEST_F(MsgReadTest, UnterminatedNameFieldIsCutToItsWidth)
{
    std::string header = header_bytes(plain());
    // The sender's name fills all 36 bytes of its field and leaves no room for a NUL. The reader
    // keeps 35 characters and ends them itself; otherwise the name would run on into the
    // recipient's field, which starts at byte 36.
    header.replace(0, 36, std::string(36, 'A'));
    MsgPtr msg = read(header, "x\r");
    ASSERT_TRUE(msg);
    EXPECT_EQ(std::string(msg->from_name), std::string(35, 'A'));
    EXPECT_STREQ(msg->to_name, "FenMan");
}

TEST_F(MsgReadTest, ShortFileGivesNoMessageAndError7)
{
    // 189 bytes is one less than a whole header.
    write_file(path("1.msg"), header_bytes(plain()).substr(0, 189));
    FilePtr file(dos_fopen(path("1.msg"), "rb"));
    ASSERT_TRUE(file);
    EXPECT_EQ(read_msg_hdr(file.get()), nullptr);
    EXPECT_EQ(err, ERR_READ);
}

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class TextLinesTest : public MsgReadTest, public testing::WithParamInterface<LinesCase> {};

TEST_P(TextLinesTest, SplitsTheTextIntoLines)
{
    // The start value -1 is neither of the results checked in these tests, 0 and 1, so a result
    // that was never set shows up.
    int rc = -1;
    MsgPtr msg = read(header_bytes(plain()), GetParam().text, &rc);
    ASSERT_TRUE(msg);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(line_texts(*msg), GetParam().lines);
}

// A line holds at most 256 characters, so 300 become 256 and 44. After exactly 256 the piece is
// already complete, and the CR that follows ends an empty line. CR and LF each end a line, so CR
// LF gives an extra empty one. Text without a line end before the NUL or the end of the file is
// dropped. The literal with a NUL inside needs its length, 14, and the one with \x8D is split
// because the b would otherwise count as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLinesTest,
    testing::Values(
        LinesCase{"LongLineInPieces",
                  std::string(300, 'x') + "\r",
                  {std::string(256, 'x'), std::string(44, 'x')}},
        LinesCase{"Exactly256ThenCr", std::string(256, 'y') + "\r", {std::string(256, 'y'), ""}},
        LinesCase{"LastLineBeforeNulDropped", std::string("one\rtwo\0three\r", 14), {"one"}},
        LinesCase{"LastLineAtEndOfFileDropped", "one\rtwo", {"one"}},
        LinesCase{"CrLfGivesEmptyLines", "a\r\nb\r\n", {"a", "", "b", ""}},
        LinesCase{"LfAlone", "a\nb\n", {"a", "b"}},
        LinesCase{"SoftCrIsOrdinary",
                  "a\x8D"
                  "b\r",
                  {"a\x8D"
                   "b"}},
        LinesCase{"EmptyLinesKept", "\r\rz\r", {"", "", "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgReadTest, EmptyTextIsError7WithoutKludgeAnalysis)
{
    // The second text begins with a NUL, which ends the text before the INTL behind it is reached.
    for (const std::string& text : {std::string(), std::string("\0\x01INTL 2:5/6 1:7/8\r", 20)}) {
        // err is global and still holds the error of the previous turn, so it is cleared for each
        // text.
        err = ERR_NONE;
        int rc = -1;
        MsgPtr msg = read(header_bytes(plain()), text, &rc);
        ASSERT_TRUE(msg);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(err, ERR_READ);
        EXPECT_EQ(msg->lines, nullptr);
        EXPECT_EQ(msg->dest_zone, 2);
    }
}

TEST_F(MsgReadTest, ReadingTheTextAgainReplacesTheLines)
{
    write_file(path("1.msg"), header_bytes(plain()) + "a\rb\r");
    FilePtr file(dos_fopen(path("1.msg"), "rb"));
    MsgPtr msg(read_msg_hdr(file.get()), free_msg);
    ASSERT_TRUE(msg);
    ASSERT_EQ(read_msg_txt(msg.get(), file.get()), 1);
    // The file is not rewound in between, so the second call has to find the start of the text
    // itself. The lines must also not be added to the old ones, which would give a, b, a, b.
    ASSERT_EQ(read_msg_txt(msg.get(), file.get()), 1);
    EXPECT_EQ(line_texts(*msg), (std::vector<std::string>{"a", "b"}));
}

struct KludgeCase {
    const char* name;
    // FMPT is written after \001 in the cases because in \x01F the F would be taken as part of the
    // hex number.
    std::string text;
    const char* orig;  // zone:net/node.point after reading
    const char* dest;
    const char* domain;
};

class KludgeTest : public MsgReadTest, public testing::WithParamInterface<KludgeCase> {};

TEST_P(KludgeTest, KludgesSetAddressesAndLinesStay)
{
    use_akas({"2:280/1", "1:100/1"});
    const KludgeCase& c = GetParam();
    // The closing line keeps the text from being empty in the case without kludges, since an empty
    // text is an error, and shows that reading goes on past the kludges.
    std::string text = c.text + "body\r";
    MsgPtr msg = read(header_bytes(plain()), text);
    ASSERT_TRUE(msg);
    // INTL names the destination first. From "2:5/6 1:7/8" the destination becomes 2:5/6, but the
    // origin takes over only zone 1 and keeps its net and node, which gives 1:280/1.
    EXPECT_EQ(orig_of(*msg), c.orig);
    EXPECT_EQ(dest_of(*msg), c.dest);
    EXPECT_STREQ(msg->domain, c.domain);
    std::vector<std::string> lines = line_texts(*msg);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "body");
    // Putting the lines together again works because each line in the cases ends in a CR and is
    // shorter than 256 characters.
    std::string joined;
    for (const std::string& l : lines)
        joined += l + "\r";
    EXPECT_EQ(joined, text);  // kludge lines are kept unchanged
}

// MSGID sets the zone of both ends but not the point, and its domain ends at the first dot or
// after 11 characters. INTL goes before MSGID whichever comes first, and even an INTL without
// usable numbers keeps MSGID from being applied. An INTL with an incomplete address leaves the
// zones as they were.
INSTANTIATE_TEST_SUITE_P(
    Kludges, KludgeTest,
    testing::Values(
        KludgeCase{"NoKludges", "", "2:280/1.0", "2:280/5.0", ""},
        KludgeCase{"Intl", "\x01INTL 2:5/6 1:7/8\r", "1:280/1.0", "2:5/6.0", ""},
        KludgeCase{"MsgidBeforeIntl", "\x01MSGID: 4:1/1 1234abcd\r\x01INTL 2:5/6 1:7/8\r",
                   "1:280/1.0", "2:5/6.0", ""},
        KludgeCase{"MsgidAfterIntl", "\x01INTL 2:5/6 1:7/8\r\x01MSGID: 4:1/1 1234abcd\r",
                   "1:280/1.0", "2:5/6.0", ""},
        KludgeCase{"MsgidZoneAndDomainUpToDot", "\x01MSGID: 3:280/1.5@fido.net 1234abcd\r",
                   "3:280/1.0", "3:280/5.0", "fido"},
        KludgeCase{"MsgidDomainKeepsCase", "\x01MSGID: 3:280/1@FidoNet 1\r", "3:280/1.0",
                   "3:280/5.0", "FidoNet"},
        KludgeCase{"MsgidDomainCutTo11", "\x01MSGID: 3:280/1@abcdefghijklmnop 1\r", "3:280/1.0",
                   "3:280/5.0", "abcdefghijk"},
        KludgeCase{"MsgidWithoutAddress", "\x01MSGID: <abc@example.org> 1234\r", "2:280/1.0",
                   "2:280/5.0", ""},
        KludgeCase{"MsgidNoDomainAfterBlank", "\x01MSGID: 3:280/1 x@y\r", "3:280/1.0", "3:280/5.0",
                   ""},
        KludgeCase{"FmptAndTopt", "\001FMPT 7\r\x01TOPT   12\r", "2:280/1.7", "2:280/5.12", ""},
        KludgeCase{"FmptWithColonGivesZero", "\001FMPT:7\r", "2:280/1.0", "2:280/5.0", ""},
        KludgeCase{"NamesAreCaseSensitive",
                   "\x01intl 2:5/6 1:7/8\r\x01"
                   "fmpt 7\r",
                   "2:280/1.0", "2:280/5.0", ""},
        KludgeCase{"LongNameNeverMatches", "\x01INTLXXXXXXXX 2:5/6 1:7/8\r", "2:280/1.0",
                   "2:280/5.0", ""},
        KludgeCase{"IntlWithFewNumbersChangesNothing", "\x01INTL 2:5/6 1:7\r", "2:280/1.0",
                   "2:280/5.0", ""},
        KludgeCase{"IntlWithoutNumbersStillStopsMsgid", "\x01INTL junk\r\x01MSGID: 4:1/1 1\r",
                   "2:280/1.0", "2:280/5.0", ""},
        KludgeCase{"KludgeNotAtLineStartIgnored", "x\x01INTL 2:5/6 1:7/8\r", "2:280/1.0",
                   "2:280/5.0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgReadTest, AnalysisOfOneMessageDoesNotCarryOverToTheNext)
{
    MsgPtr first = read("\x01INTL 2:5/6 1:7/8\r");
    ASSERT_TRUE(first);
    MsgPtr second = read("\x01MSGID: 4:1/1 1\r");
    ASSERT_TRUE(second);
    // If the INTL of the first message were remembered, it would stop this MSGID, and the zone
    // would not become 4.
    EXPECT_EQ(second->orig_zone, 4);
    EXPECT_EQ(second->dest_zone, 4);
}

TEST(MsgReadLine, ReadsPiecesAndStopsAtNul)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    // The 257 letters are one more than a piece can hold, so a single a is left for the second
    // call. The last part needs its length, 3, because it starts with a NUL.
    std::string bytes = std::string(257, 'a') + "\rb\n" + std::string("\0c\r", 3);
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    EXPECT_EQ(msg_read_line(f), std::string(256, 'a'));
    EXPECT_EQ(msg_read_line(f), "a");
    EXPECT_EQ(msg_read_line(f), "b");
    // The NUL ends the text, so the c behind it is not returned.
    EXPECT_EQ(msg_read_line(f), std::nullopt);
    fclose(f);
}

}  // namespace
