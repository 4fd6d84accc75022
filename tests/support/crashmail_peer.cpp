/*
 * Lets a test exchange mail with the installed crashmail program. The constructor makes the
 * directories and writes a settings file; toss_from and add_echo_area change the settings kept in
 * the object and write the file anew, so the next run sees them. A test puts packets, which
 * type2_packet can build, into the inbound directory, calls run, and then reads what crashmail
 * wrote with outbound_files. Without the program on PATH the object can still be made, but run has
 * nothing to start.
 */
#include "support/crashmail_peer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/run.h"
#include "support/temp_dir.h"

namespace {

constexpr int CRASHMAIL_TIMEOUT = 30;

// Low byte first, whatever the host's byte order: 0x1234 becomes 0x34, 0x12.
void put_word(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Nothing is escaped, so the text must not contain a quote itself.
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}  // namespace

std::string find_crashmail()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/crashmail";
        // Empty PATH entries are skipped, not taken as the current directory.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

std::string type2_packet(const PacketMsg& m)
{
    std::string p;
    // Twelve words make 24 bytes; with 2, 8, 4 and 20 more the header reaches 58. The casts give
    // the list one element type, which the loop needs.
    for (uint16_t w :
         {m.orig_node, m.dest_node, uint16_t(2026), uint16_t(11), uint16_t(22), uint16_t(3),
          uint16_t(4), uint16_t(5), uint16_t(0), uint16_t(2), m.orig_net, m.dest_net})
        put_word(p, w);
    p += std::string(2, '\0');  // product code, serial
    p += std::string(8, '\0');  // password
    put_word(p, m.orig_zone);
    put_word(p, m.dest_zone);
    p += std::string(20, '\0');
    for (uint16_t w : {uint16_t(2), m.orig_node, m.dest_node, m.orig_net, m.dest_net,
                       uint16_t(0x0001), uint16_t(0)})
        put_word(p, w);
    // The NUL is added as a char so that it becomes part of the string; inside the literal it
    // would end it.
    p += std::string("22 Dec 26  03:04:05") + '\0';
    p += m.to + '\0' + m.from + '\0' + m.subject + '\0' + m.text + '\0';
    return p + std::string(2, '\0');
}

// path() reads dir_, so dir_ must stay declared before inbound_ in the class.
CrashmailPeer::CrashmailPeer(const std::string& dir, const std::string& aka,
                             const std::string& link, const std::string& netmail_dir,
                             bool kill_sent)
    : dir_(dir),
      program_(find_crashmail()),
      aka_(aka),
      link_(link),
      netmail_dir_(netmail_dir),
      inbound_(path("inbound")),
      kill_sent_(kill_sent)
{
    for (const char* sub : {"inbound", "outbound", "tmp", "packets", "bad"})
        std::filesystem::create_directories(path(sub));
    std::filesystem::create_directories(netmail_dir);
    write_prefs();
}

void CrashmailPeer::toss_from(const std::string& inbound)
{
    inbound_ = inbound;
    write_prefs();
}

void CrashmailPeer::add_echo_area(const std::string& tag, const std::string& area_dir,
                                  const std::vector<std::string>& links)
{
    std::filesystem::create_directories(area_dir);
    echo_areas_.push_back({tag, area_dir, links});
    write_prefs();
}

void CrashmailPeer::write_prefs() const
{
    bool echomail = !echo_areas_.empty();
    std::string prefs = "SYSOP \"Test Sysop\"\nLOGLEVEL 6\nDEFAULTZONE 2\n";
    prefs += echomail ? "DUPEMODE BAD\nIMPORTSEENBY\n" : "DUPEMODE IGNORE\n";
    prefs += "LOGFILE " + quoted(path("crashmail.log")) + "\n";
    prefs += "DUPEFILE " + quoted(path("dupes")) + " 200\n";
    prefs += "INBOUND " + quoted(inbound_) + "\n";
    prefs += "OUTBOUND " + quoted(path("outbound")) + "\n";
    prefs += "TEMPDIR " + quoted(path("tmp")) + "\n";
    prefs += "CREATEPKTDIR " + quoted(path("tmp")) + "\n";
    prefs += "PACKETDIR " + quoted(path("packets")) + "\n";
    prefs += "STATSFILE " + quoted(path("stats")) + "\n";
    prefs += "AKA " + aka_ + "\nDOMAIN \"FidoNet\"\n";
    if (kill_sent_)
        prefs += "ALLOWKILLSENT\n";
    // An area's link may be link_ or shared with another area; it gets one NODE line all the same.
    std::vector<std::string> nodes = {link_};
    for (const EchoArea& area : echo_areas_)
        for (const std::string& link : area.links)
            if (std::find(nodes.begin(), nodes.end(), link) == nodes.end())
                nodes.push_back(link);
    for (const std::string& node : nodes)
        prefs += "NODE " + node + " \"\" \"\"\n";
    prefs += "ROUTE \"*:*/*.*\" " + quoted(link_) + " " + aka_ + "\n";
    prefs += "NETMAIL \"NETMAIL\" " + aka_ + " MSG " + quoted(netmail_dir_) + "\n";
    prefs += "AREA \"BAD\" " + aka_ + " MSG " + quoted(path("bad")) + "\n";
    for (const EchoArea& area : echo_areas_) {
        prefs += "AREA " + quoted(area.tag) + " " + aka_ + " MSG " + quoted(area.dir) + "\nEXPORT";
        for (const std::string& link : area.links)
            prefs += " " + link;
        prefs += "\n";
    }
    write_file(path("crashmail.prefs"), prefs);
}

std::string CrashmailPeer::run(const std::string& command) const
{
    RunResult r = run_program(program_, {"SETTINGS", path("crashmail.prefs"), command}, dir_, "",
                              CRASHMAIL_TIMEOUT);
    // EXPECT records the failure and goes on, so the log is still examined and the output
    // returned.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string all = r.out + r.err + read_file(path("crashmail.log"));
    std::string lower;
    // Lower case lets one search find Error and ERROR; the cast is needed because tolower is
    // undefined for negative char values.
    for (char c : all)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("error"), std::string::npos) << all;
    EXPECT_EQ(lower.find("fail"), std::string::npos) << all;
    return r.out;
}

std::vector<std::pair<std::string, std::string>> CrashmailPeer::outbound_files() const
{
    std::vector<std::pair<std::string, std::string>> files;
    // Walks the whole directory and matches by prefix, so files in a sibling such as outbound.002
    // count too. The order is unspecified, so callers should not rely on it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
        std::string rel = std::filesystem::relative(e.path(), dir_).string();
        if (e.is_regular_file() && (rel.starts_with("outbound") || rel.starts_with("packets")))
            files.emplace_back(rel, read_file(e.path().string()));
    }
    return files;
}
