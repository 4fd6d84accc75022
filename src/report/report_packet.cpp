/*
 * Builds report messages and writes them to packet files through stdio. new_report_packet opens
 * the packet, write_report_msg adds one message per call, complete_report_packet ends and flushes
 * it, and name_report_packet comes last and takes over the handle. Single writes are not checked;
 * the stream's error flag is read once, at completion. Failures end in report_write_failed, which
 * tells the window, the log and the run result.
 */
#include "report/report_packet.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "dosfs/dos_path.h"
#include "log/log.h"
#include "netmail/msg_write.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/local_time.h"
#include "system/run_result.h"
#include "system/shown_text.h"
#include "version.h"

namespace {

void put_line(FILE* packet, const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), packet);
    std::fputc('\r', packet);
}

std::string net_node(const Address* addr)
{
    return std::to_string(addr->net) + "/" + std::to_string(addr->node);
}

// Copies the report text, each LF as CR.
void copy_report_text(FILE* packet, const std::string& text)
{
    std::string copy = text;
    for (char& c : copy)
        if (c == '\n')
            c = '\r';
    std::fwrite(copy.data(), 1, copy.size(), packet);
}

}  // namespace

void write_report_txt(FILE* packet, const std::string& text, const char* area_tag,
                      const char* origin_text, const Address* orig)
{
    char address[64];
    if (area_tag[0])
        put_line(packet, std::string("AREA:") + area_tag);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%lx", static_cast<unsigned long>(next_msgid_serial()));
    // The escape \x01 stops at the first character that is not a hex digit, here the M; a kludge
    // name beginning with A to F would need a split literal. The address is copied into the line
    // at once, so the Origin line can reuse the buffer.
    put_line(packet, std::string("\x01MSGID: ") + addr2str(address, orig, 1) + " " + serial);
    put_line(packet, "\x01PID: Fendo " FENDO_VERSION);
    copy_report_text(packet, text);
    // Gives an empty line only when the text ends with a line end; otherwise it just ends the last
    // line: "ab" becomes "ab\r---\r".
    put_line(packet, "");
    put_line(packet, "---");
    put_line(packet,
             std::string(" * Origin: ") + origin_text + " (" + addr2str(address, orig, 0) + ")");
    put_line(packet, "SEEN-BY: " + net_node(orig));
    put_line(packet, "\x01PATH: " + net_node(orig));
    std::fputc('\0', packet);
}

void write_report_msg(FILE* packet, const ReportDef& def, const std::string& text,
                      const std::tm& now)
{
    // The fields are copied into strings because the writers take C strings and need the
    // terminating NUL.
    std::string to_name(field_text(def.to_name));
    std::string subject(field_text(def.subject));
    std::string area_tag(field_text(def.area_tag));
    std::string origin_text(field_text(def.origin_text));
    write_pkt_msg(packet, to_name.c_str(), REPORT_FROM_NAME, subject.c_str(), &def.dest, &def.orig,
                  now);
    write_report_txt(packet, text, area_tag.c_str(), origin_text.c_str(), &def.orig);
}

PacketFile new_report_packet(const ReportDef& def, const std::tm& now)
{
    PacketFile packet = open_pkt();
    if (!packet) {
        report_write_failed("Unable to create a report packet in " + shown_path(cf.inbound_dir),
                            errno, true);
        return nullptr;
    }
    create_pkt_hdr(packet->get(), &def.dest, &def.orig, now);
    return packet;
}

int complete_report_packet(FILE* packet)
{
    close_pkt(packet);
    // ferror also catches an earlier write that failed while the packet was being filled. errno
    // may be 0 by then, so EIO stands in to give the message a cause.
    if (std::fflush(packet) == 0 && !std::ferror(packet))
        return 1;
    report_packet_failed(errno ? errno : EIO);
    return 0;
}

int name_report_packet(PacketFile packet, const std::tm& now)
{
    std::string path;
    if (create_pkt_name(packet.get(), now, &path))
        return 1;
    report_packet_failed(errno);
    return 0;
}

void report_packet_failed(int error)
{
    report_write_failed("Unable to write a report packet in " + shown_path(cf.inbound_dir), error,
                        true);
}

void report_write_failed(const std::string& text, int error, bool kept)
{
    std::string line = text + " (" + std::strerror(error) + ")";
    const char* shown =
        kept ? "The report is kept for the next run" : "The files of that report are not announced";
    const char* fate = kept ? "its report is kept for the next run" : "its files are not announced";
    winPrintf(" Error : %s\n %s\n", shown_text(line).c_str(), shown);
    log_print(("ERROR : " + line + "; " + fate).c_str(), LOG_ERROR);
    note_run_failure(EXIT_REPORT_LOST, line);
}

std::tm report_time()
{
    std::tm now;
    local_time(std::time(nullptr), &now);
    return now;
}
