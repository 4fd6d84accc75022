// Storing messages: msg_out, the numbering of send_msg, held messages, leftovers and new_atts.
#include "netmail/msg_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "log/error.h"
#include "netmail/msg_read.h"
#include "netmail/msg_write.h"
#include "netmail/netmail_fixture.h"
#include "system/fixed_field.h"
#include "version.h"

namespace {

// The mask can only be read by setting another one, so it is set to 0 and put back at once. A file
// made by another thread between the two calls would get its mode without the mask.
mode_t current_umask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

using MsgPtr = std::unique_ptr<Msg, decltype(&free_msg)>;

class MsgStoreTest : public NetmailFixture {
protected:
    MsgPtr make(const char* subject = "Subject")
    {
        Address to = addr("2:280/5");
        Address from = addr("2:280/1");
        MsgPtr msg(create_msg(&to, &from, 0, 0, "Sysop", "Fendo", subject), free_msg);
        // The function returns a value, so ASSERT_TRUE, which leaves with a plain return, cannot
        // be used here.
        EXPECT_TRUE(msg);
        return msg;
    }
    // The subject stored in the netmail file `name`.
    std::string subject_of(const std::string& name)
    {
        std::string bytes = read_file(netmail(name));
        // A stored header takes 190 bytes, and anything shorter is no message. The subject starts
        // at byte 72, after two name fields of 36 bytes each, and c_str() ends it at its NUL.
        return bytes.size() < 190 ? "<none>" : std::string(bytes.c_str() + 72);
    }
};

TEST_F(MsgStoreTest, MsgOutReplacesAnExistingFile)
{
    // The old file is longer than the new message and has its name in upper case, which tests both
    // that the rest of it is cut off and that it is found under x.msg.
    write_file(path("X.MSG"), std::string(1000, 'z'));
    MsgPtr msg = make();
    ASSERT_EQ(msg_out(msg.get(), path("x.msg").c_str()), 1);
    std::string bytes = read_file(path("X.MSG"));
    EXPECT_LT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.back(), '\0');
    // Writing a second file beside X.MSG would leave two messages whose names differ only in case.
    EXPECT_FALSE(file_exists(path("x.msg")));
}

TEST_F(MsgStoreTest, MsgOutIntoMissingDirectoryFails)
{
    MsgPtr msg = make();
    EXPECT_EQ(msg_out(msg.get(), path("none/1.msg").c_str()), 0);
    EXPECT_EQ(err, ERR_OPEN);
}

TEST_F(MsgStoreTest, StoredMessageReadsBack)
{
    MsgPtr msg = make();
    msg_new_line(msg.get(), "Hello\r");
    ASSERT_EQ(send_msg(msg.get()), 1);
    MsgPtr back(read_msg_file(netmail("2.msg")), free_msg);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->subject, "Subject");
    EXPECT_EQ(dest_of(*back), "2:280/5.0");
    EXPECT_EQ(orig_of(*back), "2:280/1.0");
    std::vector<std::string> lines = line_texts(*back);
    // The LF after the text and the CR before the tear line each end an empty line.
    EXPECT_EQ(lines, (std::vector<std::string>{"\x01INTL 2:280/5 2:280/1", lines[1], "Hello", "",
                                               "", "--- Fendo V" FENDO_VERSION}));
    // The serial after the address is not known beforehand, so the comparison above takes this
    // line from the result itself, and only its fixed start is checked here.
    EXPECT_TRUE(lines[1].starts_with("\x01MSGID: 2:280/1 "));
}

struct NumberingCase {
    const char* name;
    std::vector<std::string> existing;
    std::vector<std::string> written;  // the two files send_msg writes, in order
};

class NumberingTest : public MsgStoreTest, public testing::WithParamInterface<NumberingCase> {};

TEST_P(NumberingTest, NumbersFollowTheLargest)
{
    for (const std::string& name : GetParam().existing)
        write_file(netmail(name), "old");
    MsgPtr first = make("first");
    MsgPtr second = make("second");
    ASSERT_EQ(send_msg(first.get()), 1);
    ASSERT_EQ(send_msg(second.get()), 1);
    EXPECT_EQ(subject_of(GetParam().written[0]), "first");
    EXPECT_EQ(subject_of(GetParam().written[1]), "second");
    for (const std::string& name : GetParam().existing)
        EXPECT_EQ(read_file(netmail(name)), "old") << name;
}

// Gaps are not filled: with 1, 7 and 12 the next number is 13. A name counts when only digits
// stand before the extension, in either case, so 20.MSG leads to 21 and 099.msg counts as 99,
// while 4x.msg and 5.txt are passed over.
INSTANTIATE_TEST_SUITE_P(
    Directories, NumberingTest,
    // crashmail keeps 1.msg as its high-water mark and never sends it: numbers start at 2.
    testing::Values(NumberingCase{"EmptyStartsAtTwo", {}, {"2.msg", "3.msg"}},
                    NumberingCase{"OnlyOne", {"1.msg"}, {"2.msg", "3.msg"}},
                    NumberingCase{"OnlyFive", {"5.msg"}, {"6.msg", "7.msg"}},
                    NumberingCase{"NoNumberedMessage", {"abc.msg", "7.txt"}, {"2.msg", "3.msg"}},
                    NumberingCase{
                        "OneSevenTwelve", {"1.msg", "7.msg", "12.msg"}, {"13.msg", "14.msg"}},
                    NumberingCase{"UpperCaseNamesCount", {"3.msg", "20.MSG"}, {"21.msg", "22.msg"}},
                    NumberingCase{"OtherNamesIgnored",
                                  {"abc.msg", "5.txt", "4x.msg", "099.msg"},
                                  {"100.msg", "101.msg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgStoreTest, DirectoryIsScannedOnce)
{
    MsgPtr msg = make();
    ASSERT_EQ(send_msg(msg.get()), 1);
    write_file(netmail("100.msg"), "other");
    // The second message gets 3 and not 101, because the number after the first was remembered and
    // the directory was not looked through again.
    ASSERT_EQ(send_msg(msg.get()), 1);
    EXPECT_EQ(netmail_files(), (std::vector<std::string>{"100.msg", "2.msg", "3.msg"}));
}

TEST_F(MsgStoreTest, FileWrittenMeanwhileIsNeverOverwritten)
{
    for (const char* name : {"1.msg", "7.msg", "12.msg"})
        write_file(netmail(name), "old");
    MsgPtr first = make("first");
    ASSERT_EQ(send_msg(first.get()), 1);
    EXPECT_EQ(subject_of("13.msg"), "first");
    // Another program stores 14 and 15 (one in upper case) after our scan.
    write_file(netmail("14.msg"), "theirs");
    write_file(netmail("15.MSG"), "theirs too");
    // The remembered number is 14. It is taken, 15 is taken as well because case does not matter,
    // and 16 is the first that can be used.
    MsgPtr second = make("second");
    ASSERT_EQ(send_msg(second.get()), 1);
    EXPECT_EQ(read_file(netmail("14.msg")), "theirs");
    EXPECT_EQ(read_file(netmail("15.MSG")), "theirs too");
    EXPECT_EQ(subject_of("16.msg"), "second");
    EXPECT_EQ(next_msg_number, 17);
}

TEST_F(MsgStoreTest, FailedWriteLeavesNothingAndTakesNoNumber)
{
    // This has to be a copy, as the next line overwrites the field it comes from.
    std::string netmail_dir = cf.netmail_dir;
    set_field(cf.netmail_dir, path("missing"));
    MsgPtr msg = make();
    EXPECT_EQ(send_msg(msg.get()), 0);
    EXPECT_EQ(err, ERR_OPEN);
    // The reason is the system's own text for a missing directory.
    EXPECT_EQ(msg_store_failure(), "No such file or directory");
    set_field(cf.netmail_dir, netmail_dir);
    EXPECT_EQ(send_msg(msg.get()), 1);
    // The message gets 2.msg, so the failed attempt before it did not use up that number.
    EXPECT_EQ(netmail_files(), std::vector<std::string>{"2.msg"});
}

TEST_F(MsgStoreTest, TakenTopNumberGivesTheFreeNumbersFromTwoOn)
{
    // There is nothing after 32767, so the search goes up from 2: 2 is taken, 3 is free, 4 is
    // taken as 4.MSG, and the second message goes to 5.
    for (const char* name : {"2.msg", "4.MSG", "32767.msg"})
        write_file(netmail(name), "old");
    MsgPtr msg = make();
    EXPECT_EQ(send_msg(msg.get()), 1);
    EXPECT_EQ(send_msg(msg.get()), 1);
    EXPECT_EQ(netmail_files(),
              (std::vector<std::string>{"2.msg", "3.msg", "32767.msg", "4.MSG", "5.msg"}));
    for (const char* name : {"2.msg", "4.MSG", "32767.msg"})
        EXPECT_EQ(read_file(netmail(name)), "old") << name;
}

TEST_F(MsgStoreTest, LastNumberIsFollowedByTheLowestFree)
{
    // One number is left above the largest. The first message takes 32767, and the second has to
    // go back to the lowest free one, 2.
    write_file(netmail("32766.msg"), "old");
    MsgPtr msg = make();
    EXPECT_EQ(send_msg(msg.get()), 1);
    EXPECT_EQ(send_msg(msg.get()), 1);
    EXPECT_EQ(netmail_files(), (std::vector<std::string>{"2.msg", "32766.msg", "32767.msg"}));
}

TEST_F(MsgStoreTest, TopNumberTakenMeanwhileGivesTheLowestFree)
{
    write_file(netmail("32765.msg"), "old");
    MsgPtr first = make("first");
    ASSERT_EQ(send_msg(first.get()), 1);
    EXPECT_EQ(subject_of("32766.msg"), "first");
    // 32767 is the number next in turn, and it is lost to another program after the scan. The
    // second message must then start again from the bottom instead of failing or overwriting the
    // file.
    write_file(netmail("32767.msg"), "theirs");
    MsgPtr second = make("second");
    ASSERT_EQ(send_msg(second.get()), 1);
    EXPECT_EQ(subject_of("2.msg"), "second");
    EXPECT_EQ(read_file(netmail("32767.msg")), "theirs");
}

TEST_F(MsgStoreTest, NoNumberLeftFailsAndSaysSo)
{
    write_file(netmail("taken"), "old");
    // Hard links to one small file fill all the numbers without writing 32766 separate files.
    for (int n = 2; n <= 32767; ++n)
        ASSERT_EQ(link(netmail("taken").c_str(), netmail(std::to_string(n) + ".msg").c_str()), 0);
    // The helper name has to go, or it would be counted with the messages at the end.
    ASSERT_EQ(unlink(netmail("taken").c_str()), 0);
    MsgPtr msg = make();
    EXPECT_EQ(send_msg(msg.get()), 0);
    EXPECT_EQ(err, ERR_OPEN);
    EXPECT_EQ(msg_store_failure(), "no message number from 2 to 32767 is free");
    // After the failure no next number is remembered.
    EXPECT_EQ(next_msg_number, -1);
    // From 2 to 32767 there are 32766 numbers, so one file more would be a temporary one.
    EXPECT_EQ(netmail_files().size(), 32766u) << "a temporary file was left";
}

TEST_F(MsgStoreTest, MessageIsWrittenUnderATemporaryNameThenLinkedWithMode0640)
{
    MsgPtr msg = make();
    ASSERT_EQ(send_msg(msg.get()), 1);
    struct stat st;
    ASSERT_EQ(stat(netmail("2.msg").c_str(), &st), 0);
    // The mask of the process still applies: with 022 the mode stays 0640, with 077 it becomes
    // 0600.
    EXPECT_EQ(st.st_mode & 0777, 0640u & ~current_umask());
    // A link gives the file a second name, so the count is back at 1 only when the temporary name
    // has been removed.
    EXPECT_EQ(st.st_nlink, 1u) << "the temporary name was kept";
    // A killed run leaves its temporary file; the next run clears it.
    write_file(netmail("fendo-msg.~abc123"), "cut");
    // The result is the number of files removed, and the finished 2.msg is not among them.
    EXPECT_EQ(remove_msg_leftovers(), 1);
    EXPECT_EQ(netmail_files(), std::vector<std::string>{"2.msg"});
}

TEST_F(MsgStoreTest, HeldMessagesAreKeptUntilTaken)
{
    MsgPtr first = make("first");
    MsgPtr second = make("second");
    // From here on send_msg still reports success but writes nothing to the directory.
    hold_msgs();
    ASSERT_EQ(send_msg(first.get()), 1);
    ASSERT_EQ(send_msg(second.get()), 1);
    EXPECT_TRUE(netmail_files().empty());
    // The messages come back in the order they were sent, as the very bytes that would be stored.
    // Taking them also ends the holding.
    std::vector<std::string> held = take_held_msgs();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0], msg_bytes(first.get()));
    EXPECT_EQ(held[1], msg_bytes(second.get()));
    EXPECT_FALSE(msg_already_stored(held[1]));
    // A number is given when a message is stored and not when it is sent, so the second message,
    // stored first, becomes 2.msg.
    ASSERT_EQ(store_msg_bytes(held[1]), 1);
    EXPECT_EQ(read_file(netmail("2.msg")), held[1]);
    // The check goes by content: the bytes just stored are found, and those of the other message
    // are not.
    EXPECT_TRUE(msg_already_stored(held[1]));
    EXPECT_FALSE(msg_already_stored(held[0]));
    // Holding has ended: the next message is stored at once.
    ASSERT_EQ(send_msg(first.get()), 1);
    EXPECT_EQ(read_file(netmail("3.msg")), held[0]);
}

TEST_F(MsgStoreTest, NewAttsRewritesOnlyTheAttributeWord)
{
    MsgPtr msg = make();
    msg_new_line(msg.get(), "text\r");
    ASSERT_EQ(send_msg(msg.get()), 1);
    std::string before = read_file(netmail("2.msg"));
    ASSERT_EQ(word_at(before, 186), 0x0101);
    // The file is 2.msg, so the name must be found regardless of case. The new value adds the bit
    // 0x0004 to 0x0101.
    EXPECT_EQ(new_atts(netmail("2.MSG").c_str(), 0x0105), 1);
    std::string after = read_file(netmail("2.msg"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(word_at(after, 186), 0x0105);
    EXPECT_EQ(static_cast<unsigned char>(after[186]), 0x05);  // little-endian
    // With the two old bytes put back at offset 186 the file must equal the earlier one, which
    // shows that no other byte was changed.
    after.replace(186, 2, before.substr(186, 2));
    EXPECT_EQ(after, before);
}

TEST_F(MsgStoreTest, NewAttsOnMissingFileDoesNothing)
{
    testing::internal::CaptureStdout();
    // A missing file gives 0 without a warning, and it must not be created by the attempt.
    EXPECT_EQ(new_atts(netmail("9.msg").c_str(), 0x0105), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(netmail_files().empty());
}

TEST_F(MsgStoreTest, NewAttsWarnsWhenTheWordCannotBeWritten)
{
    testing::internal::CaptureStdout();
    // On Linux /dev/full can be opened, but every write to it fails as on a full disk. So this
    // reaches the failure after opening, which, unlike a missing file, is reported.
    EXPECT_EQ(new_atts("/dev/full", 0x0105), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning : Error marking /dev/full as read\n");
}

}  // namespace
