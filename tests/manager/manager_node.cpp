/*
 * Lays out a node on disk, stores requests in it, runs fendo there and reads back what it left.
 * Areas, nodes and settings go in before run builds the databases, while run_again reuses them
 * with whatever earlier runs changed. The names put_msg records in requests_ let replies tell the
 * robot's messages from the test's own, and body then cuts a reply down to its text.
 */
#include "manager/manager_node.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/area_file.h"
#include "core/node.h"
#include "support/area_connections.h"

void ManagerNode::SetUp()
{
    add_area("FILES");
    add_area("NEWS", {{"group", toml_str("B")}, {"forward_group", toml_str("F")}});
    add_area("OLDAREA", {{"connected", "[" + toml_str(UPLINK) + ", " + toml_str(DOWNLINK) + "]"}});
    add_area("PRIVATE", {{"group", toml_str("Z")}});
    add_node(DOWNLINK, DOWNLINK_PW, "A",
             {{"forward_groups", toml_str("F")},
              {"autoadd_groups", toml_str("AB")},
              {"mgr_allowed", "true"},
              {"flavour", toml_str("C")}});
    // The semicolon line must not reach a reply, and %address% in small letters is expected to be
    // filled in like the names in capitals.
    put("FENUNKN.TXT", "; not shown\r\nHello %NAME%, %address% is not known here.\r\n");
    put("FENPASS.TXT", "Dear %FIRSTNAME%, %PASSFAILED% is not your password.\r\n");
    put("FENHELP.TXT", "Help for %LASTNAME%\r\n");
    config("unknown_reply_file", toml_str(path("FENUNKN.TXT")));
    config("password_reply_file", toml_str(path("FENPASS.TXT")));
    config("help_reply_file", toml_str(path("FENHELP.TXT")));
}

StoredMsgText ManagerNode::request(const std::vector<std::string>& lines)
{
    StoredMsgText msg;
    msg.subject = "passwd";  // the password in another letter case
    msg.orig_net = 280;
    msg.orig_node = DOWNLINK_NODE;
    msg.dest_net = 280;
    msg.dest_node = 1;
    msg.lines = lines;
    return msg;
}

StoredMsgText ManagerNode::request_from(int16_t node, const std::string& password,
                                        const std::vector<std::string>& lines)
{
    StoredMsgText msg = request(lines);
    msg.orig_node = node;
    msg.subject = password;
    return msg;
}

void ManagerNode::put_msg(const std::string& name, const StoredMsgText& msg)
{
    put("netmail/" + name, msg.bytes());
    // The name stays listed after the file is deleted, so a reply stored later under the same name
    // would be missed by replies.
    requests_.insert(name);
}

RunResult ManagerNode::run(int exit_code)
{
    build_databases();
    return run_again(exit_code);
}

RunResult ManagerNode::run_again(int exit_code)
{
    RunResult result = run_fendo({}, dir.path());
    EXPECT_EQ(result.exit_code, exit_code) << result.out << result.err;
    return result;
}

std::vector<StoredMsg> ManagerNode::replies() const
{
    std::vector<std::string> names;
    for (const std::string& name : names_in("netmail"))
        if (!requests_.count(name))
            names.push_back(name);
    // Compared as numbers, atoi stopping at the dot: as text, "10.msg" would come before "9.msg"
    // and the last reply would not be the one with the highest number.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::atoi(a.c_str()) < std::atoi(b.c_str());
    });
    std::vector<StoredMsg> msgs;
    for (const std::string& name : names)
        msgs.push_back(read_stored_msg(path("netmail/" + name)));
    return msgs;
}

std::vector<std::string> ManagerNode::area_file() const
{
    return area_connections(path(AREA_FILE));
}

std::vector<std::string> body(const StoredMsg& msg)
{
    std::vector<std::string> lines;
    auto line = msg.lines.begin();
    // Only the leading run of kludge lines is skipped; one further down would be returned as text.
    while (line != msg.lines.end() && line->starts_with('\x01'))
        ++line;
    for (; line != msg.lines.end() && *line != "\n"; ++line)
        lines.push_back(*line);
    return lines;
}

std::size_t paused_byte_at(const std::string& nod, int16_t node)
{
    // The bound leaves out a partial record at the end, so the copy below never reads past the
    // bytes.
    for (std::size_t at = 0; at + sizeof(NodeFileRecord) <= nod.size();
         at += sizeof(NodeFileRecord)) {
        NodeFileRecord record;
        std::memcpy(&record, nod.data() + at, sizeof record);
        // Net and zone are not compared: the first record with this node number wins, so a test's
        // nodes need different numbers.
        if (record.address.node == node)
            return at + offsetof(NodeFileRecord, paused);
    }
    return std::string::npos;
}

bool log_holds(const TossNodeDir& node, const std::string& text)
{
    for (const std::string& line : node.log_lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
