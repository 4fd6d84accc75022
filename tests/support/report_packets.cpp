/*
 * Supplies report definitions and opens up a node's inbound in layers: packet names, parsed
 * packets, then one flat list of messages. report_text and area_line cut out of a single message
 * the parts that tests compare.
 */
#include "support/report_packets.h"

#include <algorithm>

TomlTable report_def(const TossNodeDir& node, const TomlTable& changes)
{
    TomlTable def = {
        {"dest", toml_str("2:280/99")},
        {"orig", toml_str("2:280/1@fidonet")},
        {"groups", toml_str("A")},
        {"template", toml_str(node.path("report.tpl"))},
        {"origin_text", toml_str("Our BBS")},
        {"area_tag", toml_str("FILEANN")},
        {"subject", toml_str("New files")},
        {"to_name", toml_str("All")},
        {"enabled", "true"},
    };
    for (const auto& [key, value] : changes)
        def[key] = value;
    return def;
}

std::vector<std::string> inbound_packets(const TossNodeDir& node)
{
    std::vector<std::string> packets;
    // The suffix test is case-sensitive, so a name ending in ".pkt" is not counted.
    for (const std::string& name : node.names_in("inbound"))
        if (name.ends_with(".PKT"))
            packets.push_back(name);
    return packets;
}

std::vector<ReadPacket> read_inbound_packets(const TossNodeDir& node)
{
    std::vector<ReadPacket> packets;
    for (const std::string& name : inbound_packets(node)) {
        packets.push_back(read_packet(read_file(node.path("inbound/" + name))));
        // The failure does not stop the loop: a damaged packet stays in the result with the
        // messages read before the damage.
        EXPECT_TRUE(packets.back().ok) << name << ": " << packets.back().error;
    }
    return packets;
}

std::vector<PackedMsg> inbound_messages(const TossNodeDir& node)
{
    std::vector<PackedMsg> messages;
    for (const ReadPacket& packet : read_inbound_packets(node))
        messages.insert(messages.end(), packet.messages.begin(), packet.messages.end());
    return messages;
}

std::string report_text(const PackedMsg& msg)
{
    std::size_t pid = msg.text.find("\x01PID: ");
    std::size_t start = pid == std::string::npos ? 0 : msg.text.find('\r', pid) + 1;
    // Searching from the end finds the last tear line, so a similar line within the report does
    // not cut it short.
    std::size_t end = msg.text.rfind("\r\r---\r");
    if (end == std::string::npos || end < start)
        return "(no tear line) " + msg.text;
    // The + 1 keeps the CR that ends the last report line: "A\r\r---\r" has `end` 1 and gives
    // "A\n".
    std::string text = msg.text.substr(start, end + 1 - start);
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

std::string area_line(const PackedMsg& msg)
{
    if (!msg.text.starts_with("AREA:"))
        return "";
    // 5 is the length of "AREA:", so "AREA:FILEANN\r" gives "FILEANN".
    return msg.text.substr(5, msg.text.find('\r') - 5);
}
