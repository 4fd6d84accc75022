// The packet writer: the bytes of the header, of a packed message and of the terminator, the
// packet names, and that a packet shows up under its name only when it is complete.
#include "outbound/packet.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/config.h"
#include "outbound_fixture.h"
#include "support/file_size_limit.h"
#include "system/fixed_field.h"

namespace {

// 21 March 1995, 14:30:05.
std::tm march_21_1995()
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 95 and 2 mean March 1995.
    t.tm_year = 95;
    t.tm_mon = 2;
    t.tm_mday = 21;
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_sec = 5;
    return t;
}

std::string word(int value)
{
    // Two bytes, low one first: 1995 is 0x07CB and becomes CB 07.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// What `write` puts into a stream.
template <typename Write>
std::string written_bytes(const Write& write)
{
    FILE* f = std::tmpfile();
    write(f);
    // The stream starts empty, so the position after writing is the number of bytes, provided that
    // `write` leaves it at the end.
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

// Adds the inbound directory, where packets are written and named. cf.inbound_dir is set after the
// base SetUp has reset cf.
class PacketTest : public OutboundTest {
protected:
    void SetUp() override
    {
        OutboundTest::SetUp();
        make_dir("inbound");
        set_field(cf.inbound_dir, path("inbound"));
    }
};

}  // namespace

TEST_F(PacketTest, HeaderHoldsAddressesDateAndType2PlusCapability)
{
    // Every number of the two addresses differs, so that none can stand for the other's.
    Address dest = addr_of("3:281/2");
    Address orig = addr_of("2:280/1.7");
    std::string header =
        written_bytes([&](FILE* f) { create_pkt_hdr(f, &dest, &orig, march_21_1995()); });

    // The month is stored as tm_mon has it, 2 for March. Strings with zero bytes are given an
    // explicit length, because a std::string made from a plain literal would end at the first
    // zero. The parts add up to 58 bytes.
    std::string expected = word(1) + word(2) + word(1995) + word(2) + word(21) + word(14) +
                           word(30) + word(5) + word(0) + word(2) + word(280) + word(281) +
                           std::string(2, '\0') + std::string(8, '\0') + word(2) + word(3) +
                           word(0) + std::string("\x00\x01", 2) + std::string(2, '\0') + word(1) +
                           word(2) + word(3) + word(7) + word(0) + std::string(4, '\0');
    ASSERT_EQ(header.size(), PKT_HEADER_SIZE);
    EXPECT_EQ(header, expected);
    // The capability word 1 stands twice: high byte first at offset 40 and low byte first at
    // offset 44.
    EXPECT_EQ(header.substr(40, 6), std::string("\x00\x01\x00\x00\x01\x00", 6));
}

TEST_F(PacketTest, PackedMessageHeaderHasTheDateFieldThenTheThreeStrings)
{
    Address dest = addr_of("2:281/2");
    Address orig = addr_of("2:280/1");
    std::string msg = written_bytes([&](FILE* f) {
        write_pkt_msg(f, "All", "Fendo", "New files", &dest, &orig, march_21_1995());
    });
    // Seven words make 14 bytes, then comes the date with 19 characters and its zero byte. The
    // three strings take 4 + 6 + 10 = 20 bytes, each with its own zero byte and no padding.
    std::string expected = word(2) + word(1) + word(2) + word(280) + word(281) + word(0) + word(0) +
                           std::string("21 Mar 95  14:30:05\0", PKT_DATE_SIZE) +
                           std::string("All\0Fendo\0New files\0", 20);
    EXPECT_EQ(msg, expected);
}

TEST_F(PacketTest, DateFieldIsEnglishWhateverTheLocale)
{
    std::tm t = march_21_1995();
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_hour = 4;
    Address a = addr_of("2:280/1");
    std::string msg = written_bytes([&](FILE* f) { write_pkt_msg(f, "", "", "", &a, &a, t); });
    // Offset 14 skips the seven words before the date. Day 3 and hour 4 must be padded to two
    // digits, and tm_mon 11 is December.
    EXPECT_EQ(msg.substr(14, PKT_DATE_SIZE), std::string("03 Dec 95  04:30:05\0", 20));
}

TEST_F(PacketTest, StringsAndTerminator)
{
    // Nine characters and the zero byte that ends them. An empty string still writes that byte, so
    // a reader finds every field.
    EXPECT_EQ(written_bytes([](FILE* f) { pk_str("AREA:TEST", f); }),
              std::string("AREA:TEST\0", 10));
    EXPECT_EQ(written_bytes([](FILE* f) { pk_str("", f); }), std::string(1, '\0'));
    EXPECT_EQ(written_bytes([](FILE* f) { close_pkt(f); }), std::string(2, '\0'));
}

TEST_F(PacketTest, NameIsDayHourMinuteSecondInLowerCaseHex)
{
    // Each part becomes two hex digits: day 21 is 15, hour 14 is 0e, minute 30 is 1e and second 5
    // is 05.
    EXPECT_EQ(pkt_file_name(pkt_name_value(march_21_1995())), "150e1e05.PKT");
    std::tm t = march_21_1995();
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    // The largest ordinary values still fit two digits each: 31 is 1f, 23 is 17 and 59 is 3b.
    EXPECT_EQ(pkt_file_name(pkt_name_value(t)), "1f173b3b.PKT");
}

TEST_F(PacketTest, CompletePacketAppearsUnderItsNameOnlyWhenNamed)
{
    PacketFile packet = open_pkt();
    ASSERT_TRUE(packet);
    Address a = addr_of("2:280/1");
    create_pkt_hdr(packet->get(), &a, &a, march_21_1995());
    close_pkt(packet->get());
    // While it is written, no name that a tosser takes is there.
    for (const std::string& name : names_in("inbound"))
        EXPECT_FALSE(name.ends_with(".PKT") || name.ends_with(".pkt")) << name;

    std::string at;
    // Naming comes last, once header and terminator are written. From here on the temporary name
    // must be gone, as the list of names below shows.
    ASSERT_EQ(create_pkt_name(packet.get(), march_21_1995(), &at), 1);
    EXPECT_EQ(at, path("inbound/150e1e05.PKT"));
    EXPECT_EQ(names_in("inbound"), std::vector<std::string>{"150e1e05.PKT"});
    // `packet` is still in scope here, so create_pkt_name itself must have brought the buffered
    // bytes into the file.
    EXPECT_EQ(read_file(at).size(), PKT_HEADER_SIZE + PKT_TERMINATOR_SIZE);
}

TEST_F(PacketTest, TakenNamesInAnyCaseGiveTheNextOneAtOnce)
{
    write_file(path("inbound/150e1e05.PKT"), "older packet");
    // On a file system that tells case apart, this file would not collide with 150e1e06.PKT. The
    // name must still count as taken, so the search goes from 05 past 06 to 07.
    write_file(path("inbound/150E1E06.pkt"), "packet of another program");
    PacketFile packet = open_pkt();
    ASSERT_TRUE(packet);
    std::fputs("new", packet->get());
    std::string at;
    ASSERT_EQ(create_pkt_name(packet.get(), march_21_1995(), &at), 1);
    EXPECT_EQ(at, path("inbound/150e1e07.PKT"));
    EXPECT_EQ(read_file(path("inbound/150e1e05.PKT")), "older packet");
    EXPECT_EQ(read_file(path("inbound/150E1E06.pkt")), "packet of another program");
    EXPECT_EQ(read_file(at), "new");
}

TEST_F(PacketTest, PacketCutShortByAFullDiskLeavesNoFile)
{
    PacketFile packet = open_pkt();
    ASSERT_TRUE(packet);
    // Files cannot grow beyond 4 KiB: writing fails as on a full disk.
    std::string at;
    int named;
    {
        // The block limits the lifetime of the size limit. Naming belongs inside it, because
        // buffered bytes may reach the file only then, and the write error with them.
        FileSizeLimit full_disk(4096);
        std::string text(10000, 'x');
        pk_str(text.c_str(), packet->get());
        named = create_pkt_name(packet.get(), march_21_1995(), &at);
    }

    EXPECT_EQ(named, 0);
    EXPECT_NE(errno, EEXIST);  // a write error, not a name that was taken
    // The packet object still exists at this point, so the failed naming has already removed the
    // temporary file.
    EXPECT_EQ(names_in("inbound"), std::vector<std::string>{});
}

TEST_F(PacketTest, LeftoversOfAKilledRunAreRemoved)
{
    write_file(path("inbound/1234abcd.PKT"), "a packet");
    // Empties the stdio buffers before the fork; otherwise the child would hold a copy of pending
    // output and could write it a second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        PacketFile packet = open_pkt();
        // _exit runs no destructors, so PacketFile cannot clean up. The exit status tells the
        // parent whether the packet was opened.
        _exit(packet ? 0 : 1);  // killed while the packet is written: its file stays
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes sure the leftover really exists beside the finished packet, so that the count of 1
    // below stands for the leftover alone.
    ASSERT_EQ(names_in("inbound").size(), 2u);
    EXPECT_EQ(remove_pkt_leftovers(), 1);
    EXPECT_EQ(names_in("inbound"), std::vector<std::string>{"1234abcd.PKT"});
}
