// Announcement reports in whole runs: report definitions for a test node, and the messages of
// the packets a run left in the node's inbound.
#pragma once

#include <string>
#include <vector>

#include "support/packet_reader.h"
#include "support/toss_node.h"

// The template of most report tests: a header line, one line per file, a trailer line.
constexpr const char* REPORT_TEMPLATE =
    "Lines before the first marker are not written\n"
    "\\header\n"
    "New files at our node\n"
    "\\file\n"
    "%12NAME% %FILE_SIZE% %DESC% (%AREA%)\n"
    "\\trailer\n"
    "Total: %TOTAL_SIZE% bytes%NAME%%AREA%\n";

// A report definition from 2:280/1@fidonet to 2:280/99, groups "A", template report.tpl in
// the node directory, area FILEANN, to All, subject "New files", origin text "Our BBS",
// enabled; `changes` override or add keys.
TomlTable report_def(const TossNodeDir& node, const TomlTable& changes = {});

// The names of the packets (*.PKT) in the node's inbound, sorted.
std::vector<std::string> inbound_packets(const TossNodeDir& node);
// Every packet in the node's inbound read back, in name order; fails the test for a file that
// is not a whole packet.
std::vector<ReadPacket> read_inbound_packets(const TossNodeDir& node);
// The messages of all those packets, in order.
std::vector<PackedMsg> inbound_messages(const TossNodeDir& node);

// The report text of a message: the lines after its PID kludge up to the empty line before
// the tear line, each CR as LF.
std::string report_text(const PackedMsg& msg);
// The value of the AREA line of a message, or "" when it has none.
std::string area_line(const PackedMsg& msg);
