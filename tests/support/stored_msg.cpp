/*
 * Turns message fields into the bytes of a *.MSG file and back. Writing fills a MsgHeader, copies
 * its memory out and appends the lines; reading copies the bytes into the same structure and
 * splits the text behind it, so both rely on its layout being that of the file. read_stored_msgs
 * picks the messages of a directory by name and passes each to read_stored_msg.
 */
#include "support/stored_msg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "netmail/msg.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

std::string StoredMsgText::bytes() const
{
    // Zeroed first, so header fields not set below are written as zeros.
    MsgHeader h{};
    set_field(h.from_name, from_name);
    set_field(h.to_name, to_name);
    set_field(h.subject, subject);
    set_field(h.date_time, "01 Jan 24  12:00:00");
    h.orig_net = orig_net;
    h.orig_node = orig_node;
    h.dest_net = dest_net;
    h.dest_node = dest_node;
    h.attribute = attribute;
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    for (const std::string& line : lines)
        out += line + "\r";
    // A plain "\0" literal would append nothing, since it reads as an empty C string.
    return out + std::string(1, '\0');
}

std::string StoredMsg::msgid() const
{
    const std::string kludge = "\x01MSGID: ";
    for (const std::string& line : lines)
        if (line.starts_with(kludge))
            return line.substr(kludge.size());
    return "";
}

StoredMsg read_stored_msg(const std::string& path)
{
    std::string bytes = read_file(path);
    StoredMsg msg;
    // Must precede the memcpy, which would otherwise read past the end of a short file.
    if (bytes.size() < sizeof(MsgHeader)) {
        ADD_FAILURE() << path << " holds no whole message header";
        return msg;
    }
    MsgHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    msg.from_name = field_text(h.from_name);
    msg.to_name = field_text(h.to_name);
    msg.subject = field_text(h.subject);
    msg.date_time = field_text(h.date_time);
    msg.orig_net = h.orig_net;
    msg.orig_node = h.orig_node;
    msg.dest_net = h.dest_net;
    msg.dest_node = h.dest_node;
    msg.attribute = h.attribute;
    std::string text = bytes.substr(sizeof h);
    // Without a NUL, find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    // "a\r\n" gives "a" here and leaves `start` at 2, so the "\n" is added below as the last
    // piece. Two CRs in a row give an empty line.
    for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        msg.lines.push_back(text.substr(start, cr - start));
    if (start < text.size())
        msg.lines.push_back(text.substr(start));
    return msg;
}

std::vector<StoredMsg> read_stored_msgs(const std::string& dir)
{
    static const std::regex msg_name("([0-9]+)\\.msg", std::regex::icase);
    // Numeric keys put 2.msg before 10.msg, which sorting by name would not. Names with the same
    // number, such as 2.msg and 02.msg, share one entry.
    std::map<unsigned long, std::string> by_number;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        std::smatch m;
        if (std::regex_match(name, m, msg_name))
            by_number[std::stoul(m[1])] = entry.path().string();
    }
    std::vector<StoredMsg> msgs;
    for (const auto& [number, path] : by_number)
        msgs.push_back(read_stored_msg(path));
    return msgs;
}
