// File-attach netmail: the messages attach and double_attach store in the netmail directory.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "netmail/msg.h"
#include "outbound/attach.h"
#include "outbound_fixture.h"
#include "system/fixed_field.h"

namespace {

// A stored message read back from its bytes.
struct StoredMsg {
    MsgHeader header;
    std::string text;  // the bytes after the header
};

// Each test here runs with cf.outbound_type 2 and calls attach or double_attach first. Then
// messages() reads the stored .msg files back, so that header fields and text can be compared
// separately.
class NetmailAttachTest : public OutboundTest {
protected:
    void SetUp() override
    {
        OutboundTest::SetUp();
        // Set after the fixture's SetUp, because config_defaults runs in there and would come
        // after an earlier setting.
        cf.outbound_type = 2;
    }

    // The messages in the netmail directory in the order of their numbers, from 2.msg on.
    std::vector<StoredMsg> messages() const
    {
        std::vector<StoredMsg> found;
        // The fixture resets next_msg_number to 0, and the first message is expected as 2.msg. The
        // scan ends at the first missing number.
        for (int n = 2; file_exists(path("netmail/" + std::to_string(n) + ".msg")); ++n) {
            std::string bytes = read_file(path("netmail/" + std::to_string(n) + ".msg"));
            StoredMsg m{};
            EXPECT_GE(bytes.size(), sizeof(MsgHeader));
            // EXPECT_GE records a failure but goes on, so this break keeps memcpy from reading
            // past the end of a short file.
            if (bytes.size() < sizeof(MsgHeader))
                break;
            std::memcpy(&m.header, bytes.data(), sizeof(MsgHeader));
            m.text = bytes.substr(sizeof(MsgHeader));
            found.push_back(m);
        }
        // The directory is counted independently of the scan: a message behind a gap in the
        // numbers, a short one or a foreign file makes the two counts differ.
        EXPECT_EQ(names_in("netmail").size(), found.size());
        return found;
    }
};

std::string path_of_length(std::size_t length, char fill)
{
    std::string p = "/f/";
    // Pads or cuts to the exact length: 5 with 'a' gives "/f/aa", 30 gives the prefix and 27 fill
    // characters. A length below 3 would cut the prefix itself.
    p.resize(length, fill);
    return p;
}

struct FlagCase {
    uint16_t flags;
    uint16_t attribute;      // as stored: Private and Local added
    const char* flags_line;  // "" when there is none
};

class AttachMessageTest : public NetmailAttachTest,
                          public ::testing::WithParamInterface<FlagCase> {};

TEST_P(AttachMessageTest, StoresOneFileAttachMessage)
{
    const FlagCase& c = GetParam();
    Address to = addr_of("2:123/456");
    ASSERT_EQ(attach(&to, "/files/test.zip", c.flags), 1);
    std::vector<StoredMsg> stored = messages();
    ASSERT_EQ(stored.size(), 1u);
    const MsgHeader& h = stored[0].header;
    EXPECT_STREQ(h.to_name, "Sysop");
    EXPECT_STREQ(h.from_name, "Fendo");
    EXPECT_STREQ(h.subject, "/files/test.zip");
    EXPECT_EQ(h.attribute, c.attribute);
    EXPECT_EQ(h.dest_zone, 2);
    EXPECT_EQ(h.dest_net, 123);
    EXPECT_EQ(h.dest_node, 456);
    EXPECT_EQ(h.orig_zone, 2);
    EXPECT_EQ(h.orig_net, 280);
    EXPECT_EQ(h.orig_node, 1);
    // The closing carriage return makes the match reach the end of the line, so an unexpected flag
    // after the listed ones fails too.
    std::string flags_kludge = std::string("\001FLAGS") + c.flags_line + "\r";
    // Both sides are truth values: the FLAGS line must be present exactly when the case lists
    // flags, so the cases with "" check that it is absent.
    EXPECT_EQ(stored[0].text.find("\001FLAGS") != std::string::npos, *c.flags_line != '\0');
    if (*c.flags_line) {
        EXPECT_NE(stored[0].text.find(flags_kludge), std::string::npos) << stored[0].text;
    }
    EXPECT_TRUE(names_in("out").empty());
}

// Without flags the attribute is 0x0191. Hold adds 0x0200 (0x0391), crash adds 0x0002 (0x0193) and
// direct adds 0x0400 (0x0591). KFS and TFS change no attribute bit and show only in the FLAGS
// line, where KFS comes before TFS although the last case names ATT_TFS first.
INSTANTIATE_TEST_SUITE_P(Flags, AttachMessageTest,
                         ::testing::Values(FlagCase{0, 0x0191, ""}, FlagCase{ATT_HOLD, 0x0391, ""},
                                           FlagCase{ATT_CRASH, 0x0193, ""},
                                           FlagCase{ATT_DIRECT | ATT_KFS, 0x0591, " DIR KFS"},
                                           FlagCase{ATT_TFS, 0x0191, " TFS"},
                                           FlagCase{ATT_TFS | ATT_KFS | ATT_HOLD, 0x0391,
                                                    " KFS TFS"}));

TEST_F(NetmailAttachTest, OriginIsOurAddressInTheDestinationZone)
{
    // The fixture gives us 2:280/1 and 3:633/1. A destination in zone 3 must select the second,
    // although 2:280/1 was added first.
    Address to = addr_of("3:633/2");
    ASSERT_EQ(attach(&to, "/f", 0), 1);
    std::vector<StoredMsg> stored = messages();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].header.orig_zone, 3);
    EXPECT_EQ(stored[0].header.orig_net, 633);
    EXPECT_EQ(stored[0].header.orig_node, 1);
}

struct PairCase {
    std::size_t length1;
    std::size_t length2;
    int messages;  // one with both paths, or one per path
};

class DoubleAttachTest : public NetmailAttachTest,
                         public ::testing::WithParamInterface<PairCase> {};

TEST_P(DoubleAttachTest, BothPathsInOneSubjectWhileTheyFit)
{
    const PairCase& c = GetParam();
    std::string p1 = path_of_length(c.length1, 'a');
    std::string p2 = path_of_length(c.length2, 'b');
    Address to = addr_of("2:123/456");
    ASSERT_EQ(double_attach(&to, p1.c_str(), p2.c_str(), ATT_KFS), 1);
    std::vector<StoredMsg> stored = messages();
    // Fatal on a mismatch, because the branches below index stored[0] and stored[1].
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(c.messages));
    if (c.messages == 1) {
        EXPECT_EQ(std::string(stored[0].header.subject), p1 + " " + p2);
    } else {
        EXPECT_EQ(std::string(stored[0].header.subject), p1);
        EXPECT_EQ(std::string(stored[1].header.subject), p2);
    }
}

// The joining space counts: 30 + 1 + 39 is 70 and stays one message, while 30 + 1 + 40 is 71 and
// is split in two. In the last case the first path fills a subject by itself and still goes out,
// followed by the second.
INSTANTIATE_TEST_SUITE_P(SeventyCharacterRule, DoubleAttachTest,
                         ::testing::Values(PairCase{30, 39, 1}, PairCase{30, 40, 2},
                                           PairCase{5, 5, 1}, PairCase{71, 10, 2}));

TEST_F(NetmailAttachTest, PathOfSeventyOneCharactersFits)
{
    std::string p = path_of_length(71, 'x');
    Address to = addr_of("2:123/456");
    ASSERT_EQ(attach(&to, p.c_str(), 0), 1);
    std::vector<StoredMsg> stored = messages();
    ASSERT_EQ(stored.size(), 1u);
    // A single path may have 71 characters, one more than a joined pair. Reading the subject as a
    // C string also requires a terminator right after them.
    EXPECT_EQ(std::string(stored[0].header.subject), p);
}

TEST_F(NetmailAttachTest, PathTooLongForTheSubjectIsReportedNotSent)
{
    std::string p = path_of_length(72, 'x');
    Address to = addr_of("2:123/456");
    errno = ENOENT;
    EXPECT_EQ(attach(&to, p.c_str(), 0), 0);
    // The reason for the caller's message, not one left from an earlier call.
    EXPECT_EQ(errno, ENAMETOOLONG);
    // Comes after the errno check, since the file lookups in messages() may change errno.
    EXPECT_TRUE(messages().empty());
    const std::string reason =
        "Path too long to attach : " + p + " (72 characters, a file-attach subject holds 71)";
    EXPECT_EQ(screen(), "Error : " + reason + "\n");
    EXPECT_EQ(log_texts().back(), "* " + reason);
}

TEST_F(NetmailAttachTest, DoubleAttachStopsAfterAFailedFirstAttach)
{
    // With 80 characters the first path cannot be attached, but the second is short enough to be.
    // An empty netmail directory therefore shows that the second was not stored on its own.
    std::string p1 = path_of_length(80, 'x');
    Address to = addr_of("2:123/456");
    EXPECT_EQ(double_attach(&to, p1.c_str(), "/tics/TK000001.TIC", 0), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(NetmailAttachTest, MessageThatCannotBeStoredFails)
{
    // Replaces the directory that SetUp had created with one that does not exist, so the path
    // itself is fine and only storing the message can fail.
    set_field(cf.netmail_dir, path("no-such-dir"));
    Address to = addr_of("2:123/456");
    EXPECT_EQ(attach(&to, "/f", 0), 0);
}

}  // namespace
