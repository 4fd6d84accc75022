// The real crashmail tosser as a test peer: its settings and directories in a directory of
// the test, type-2 packets for its inbound, and the packets it writes read back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The crashmail program on PATH, or "" when it is not installed.
std::string find_crashmail();

// A netmail inside a packet: addresses (without points), names, subject and text.
struct PacketMsg {
    uint16_t orig_zone, orig_net, orig_node;
    uint16_t dest_zone, dest_net, dest_node;
    std::string from, to, subject, text;
};

// A type-2 packet holding one packed message: the 58-byte header, the message, two NULs.
std::string type2_packet(const PacketMsg& m);

// crashmail with the address `aka` (zone 2 by default) and the one link `link`, through which
// all netmail is routed. Its settings and its directories (inbound, outbound, tmp, packets,
// bad) lie in `dir`; the netmail area and the BAD area are stored as *.msg in `netmail_dir`
// and in path("bad"). With `kill_sent` it deletes the Kill/Sent netmail it has exported;
// otherwise it only marks it Sent. It has no echomail area and no dupe checking until
// add_echo_area adds them.
class CrashmailPeer {
public:
    CrashmailPeer(const std::string& dir, const std::string& aka, const std::string& link,
                  const std::string& netmail_dir, bool kill_sent = false);

    // Makes TOSS take the packets of `inbound` instead of those of its own inbound directory.
    void toss_from(const std::string& inbound);
    // Adds the echomail area `tag`, stored as *.msg in `area_dir` (created), which takes
    // echomail from each of `links` (each made a node of crashmail). From then on tossing
    // checks dupes (a dupe goes to the BAD area) and keeps the SEEN-BY lines it imports.
    void add_echo_area(const std::string& tag, const std::string& area_dir,
                       const std::vector<std::string>& links);

    // True when crashmail is installed.
    bool installed() const { return !program_.empty(); }
    // The path of `rel` in crashmail's directory.
    std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
    // Runs crashmail with `command` (TOSS or SCAN); fails the test unless it ends with 0 and
    // neither its output nor its log reports an error. Returns its output.
    std::string run(const std::string& command) const;
    // Every file below the outbound directories and the packet directory (relative name,
    // content).
    std::vector<std::pair<std::string, std::string>> outbound_files() const;

private:
    struct EchoArea {
        std::string tag, dir;
        std::vector<std::string> links;
    };
    // Writes crashmail.prefs from the settings so far.
    void write_prefs() const;

    std::string dir_;
    std::string program_;
    std::string aka_, link_, netmail_dir_, inbound_;
    bool kill_sent_;
    std::vector<EchoArea> echo_areas_;
};
