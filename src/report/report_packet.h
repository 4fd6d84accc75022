// Report messages in packets: the body of a packed message and the packets that carry them.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "core/address.h"
#include "core/config.h"
#include "outbound/packet.h"

// Sender name of every report message.
constexpr const char* REPORT_FROM_NAME = "Fendo";

// Writes the body of a packed message to `packet`: the AREA line (unless `area_tag` is
// empty), the MSGID and PID kludges, the text of `text` from its start with each LF turned
// into CR, an empty line, the tear line, the Origin, SEEN-BY and PATH lines, and the NUL.
void write_report_txt(FILE* packet, const std::string& text, const char* area_tag,
                      const char* origin_text, const Address* orig);
// Writes the whole message of report `def` with the text `text` into `packet`, dated `now`.
void write_report_msg(FILE* packet, const ReportDef& def, const std::string& text,
                      const std::tm& now);
// Opens a new packet from def.orig to def.dest and writes its header, dated `now`. Returns it;
// null when it cannot be created (reported).
PacketFile new_report_packet(const ReportDef& def, const std::tm& now);
// Ends `packet` with its terminator and writes out what it holds, still under its temporary
// name. Returns 1; 0 when it could not be written (reported with report_packet_failed).
int complete_report_packet(FILE* packet);
// Gives the complete packet its name. Returns 1; 0 when it could not be written or named
// (reported with report_packet_failed, and the packet removed).
int name_report_packet(PacketFile packet, const std::tm& now);
// Shows and logs that a report packet could not be written (`error` says why), its report kept
// for the next run; the run's exit code becomes EXIT_REPORT_LOST.
void report_packet_failed(int error);
// Shows and logs that a report's output could not be written: `kept`, its report is kept for
// the next run; otherwise its files are not announced. The run's exit code becomes
// EXIT_REPORT_LOST.
void report_write_failed(const std::string& text, int error, bool kept = false);
// The local time now, for a packet and its messages.
std::tm report_time();
