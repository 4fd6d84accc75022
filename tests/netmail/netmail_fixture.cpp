#include "netmail/netmail_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/address_list.h"
#include "core/config.h"
#include "dosfs/dos_open.h"
#include "log/error.h"
#include "netmail/msg_read.h"
#include "netmail/msg_write.h"
#include "system/fixed_field.h"

namespace {

// The working directory before the test: each test runs in its temporary directory, the node
// directory where the MSGID serial file goes.
std::filesystem::path working_dir;

}  // namespace

void NetmailFixture::SetUp()
{
    working_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    config_defaults(&cf);
    std::filesystem::create_directory(dir / "netmail");
    set_field(cf.netmail_dir, dir / "netmail");
    use_akas({"2:280/1"});
    msgid_serial = 0;
    next_msg_number = 0;
    err = ERR_NONE;
}

void NetmailFixture::TearDown()
{
    std::filesystem::current_path(working_dir);
    free_config_lists(&cf);
    msgid_serial = 0;
    next_msg_number = 0;
    err = ERR_NONE;
}

void NetmailFixture::use_akas(const std::vector<const char*>& akas)
{
    // The old list is freed before it is replaced, so a test may call this again after SetUp. A
    // failed ASSERT leaves only this function, and the test itself goes on.
    del_addr_list(cf.akas);
    cf.akas = create_addr_list();
    for (const char* text : akas) {
        Address a = addr(text);
        ASSERT_EQ(add_node_to_list(cf.akas, &a, 0), 1) << text;
    }
}

std::vector<std::string> NetmailFixture::netmail_files() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "netmail"))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. The sort is by text, so "10.msg" would come before
    // "2.msg".
    std::sort(names.begin(), names.end());
    return names;
}

Address addr(const char* text)
{
    Address a{};
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(str2addr(text, &a), nullptr) << text;
    return a;
}

std::string dest_of(const Msg& msg)
{
    return std::to_string(msg.dest_zone) + ":" + std::to_string(msg.dest_net) + "/" +
           std::to_string(msg.dest_node) + "." + std::to_string(msg.dest_point);
}

std::string orig_of(const Msg& msg)
{
    return std::to_string(msg.orig_zone) + ":" + std::to_string(msg.orig_net) + "/" +
           std::to_string(msg.orig_node) + "." + std::to_string(msg.orig_point);
}

std::string header_bytes(const HeaderFields& fields)
{
    // Starts from zeros and is returned as its raw memory, so the layout of MsgHeader is the
    // layout of the bytes.
    MsgHeader h{};
    set_field(h.from_name, fields.from);
    set_field(h.to_name, fields.to);
    set_field(h.subject, fields.subject);
    set_field(h.date_time, "01 Jan 95  12:00:00");
    h.orig_net = fields.orig_net;
    h.orig_node = fields.orig_node;
    h.dest_net = fields.dest_net;
    h.dest_node = fields.dest_node;
    h.orig_zone = fields.orig_zone;
    h.dest_zone = fields.dest_zone;
    h.orig_point = fields.orig_point;
    h.dest_point = fields.dest_point;
    h.attribute = fields.attribute;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

uint16_t word_at(const std::string& bytes, std::size_t offset)
{
    if (offset + 2 > bytes.size()) {
        ADD_FAILURE() << "no word at " << offset << " in " << bytes.size() << " bytes";
        return 0;
    }
    // Low byte first: 0x18 and 0x01 give 0x0118, which is 280. The casts to unsigned char stop
    // bytes above 0x7F from being extended with sign bits.
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                 static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

Msg* read_msg_file(const std::string& path, bool with_text, int* text_rc)
{
    // The file is closed on return, but the message belongs to the caller, who frees it with
    // free_msg.
    FilePtr file(dos_fopen(path, "rb"));
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return nullptr;
    }
    Msg* msg = read_msg_hdr(file.get());
    if (msg && with_text) {
        // `text_rc` is written only when the text is read, so it keeps its old value if the header
        // fails or no text was asked for.
        int rc = read_msg_txt(msg, file.get());
        if (text_rc)
            *text_rc = rc;
    }
    return msg;
}

std::vector<std::string> line_texts(const Msg& msg)
{
    std::vector<std::string> texts;
    for (const MsgLine* line = msg.lines; line; line = line->next)
        texts.push_back(line->text);
    return texts;
}
