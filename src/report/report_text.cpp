/*
 * Collects the entries of announced files in the report texts and moves waiting messages into
 * packets. add_report_entry calls send_reports itself when a message must be split; a closing call
 * sends the rest with the trailer. They share report_streams, whose texts change together with
 * their files through the append and replace calls. settle_report_packets works on the PACKET
 * records in texts already loaded, so it must run before new sends add records of their own.
 */
#include "report/report_text.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <string>

#include "core/config.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "log/log.h"
#include "report/report_file.h"
#include "report/report_packet.h"
#include "report/report_state.h"
#include "report/report_template.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/shown_text.h"

namespace {

void text_failed(int i, int error)
{
    report_write_failed(
        "Unable to write " + report_file_path(i) + ", the text of report " + std::to_string(i),
        error);
}

// Says that report `i` has no template it can read; the report is not written.
void template_missing(int i)
{
    std::string line = "Report template " + shown_path(field_text(cf.reports[i].template_path)) +
                       " not found, report " + std::to_string(i) + " is not written";
    winPrintf(" Error : %s\n", shown_text(line).c_str());
    log_print(("ERROR : " + line).c_str(), LOG_ERROR);
}

// Undoes the PACKET records of the reports `marked`: their packet was not named.
void undo_marks(const std::vector<int>& marked)
{
    for (int i : marked)
        if (!append_report_unsent(i, &report_streams[i].text))
            text_failed(i, errno);
}

}  // namespace

void add_report_entry(int i, const TicFile* tic, const AreaRecord* area, const std::string& tag)
{
    ReportStream& stream = report_streams[i];
    ReportText& text = stream.text;
    const std::string* tmpl = report_template(i);
    // The size is tested before the new entry is made: a message of 10240 bytes takes another
    // entry, one of 10241 is split off first. So a message can pass the limit by its last entry.
    if (tmpl && text.open_message() &&
        text.messages.back().text.size() > static_cast<std::size_t>(REPORT_SPLIT_SIZE)) {
        if (!append_report_break(i, &text,
                                 section_text(*tmpl, SECTION_BREAK, SECTION_END, tic, area))) {
            text_failed(i, errno);
            stream.dropped = true;
            return;
        }
        send_reports({i}, false);
    }
    // Without a template the piece stays empty, but the entry is still recorded, which keeps the
    // tag and the running total.
    std::string piece;
    if (tmpl && !text.open_message())
        piece = section_text(*tmpl, text.continued ? SECTION_CONTINUATION : SECTION_HEADER,
                             SECTION_END, tic, area);
    if (tmpl)
        piece += section_text(*tmpl, SECTION_FILE, SECTION_END, tic, area);
    if (!append_report_entry(i, &text, tag, text.total + tic->file_size, piece)) {
        text_failed(i, errno);
        stream.dropped = true;
    }
}

// Without `closing`, the last message must already have been ended by a break: the whole text is
// replaced at the end, and an open message would be lost with it.
void send_reports(const std::vector<int>& defs, bool closing)
{
    std::vector<int> sending;
    for (int i : defs) {
        ReportText& text = report_streams[i].text;
        if (text.messages.empty())
            continue;
        if (closing && !report_template(i)) {
            template_missing(i);
            if (!replace_report_file(i, &text, false))
                text_failed(i, errno);
            continue;
        }
        sending.push_back(i);
    }
    if (sending.empty())
        return;
    std::tm now = report_time();
    PacketFile packet = new_report_packet(cf.reports[sending[0]], now);
    if (!packet)
        return;
    for (int i : sending) {
        const ReportText& text = report_streams[i].text;
        for (const ReportMessage& message : text.messages) {
            if (!closing && !message.split)
                continue;
            std::string body = message.text;
            // Only a closing call gets here, and it has already left out the reports without a
            // template, so the pointer is not null.
            if (!message.split)
                body += trailer_text(*report_template(i), text.total);
            write_report_msg(packet->get(), cf.reports[i], body, now);
        }
    }
    if (!complete_report_packet(packet->get()))
        return;
    // Read before the packet is moved away below. The records come before the naming: without
    // them, a kill just after it would make the next run send the messages again.
    std::string temp = packet->temp_path();
    std::vector<int> marked;
    for (int i : sending) {
        if (!append_report_packet(i, &report_streams[i].text, temp)) {
            text_failed(i, errno);
            undo_marks(marked);
            return;
        }
        marked.push_back(i);
    }
    if (!name_report_packet(std::move(packet), now)) {
        undo_marks(marked);
        return;
    }
    // After a split the total goes on, so the trailer covers the whole report: 9000 bytes before
    // the split and 500 after it give 9500.
    for (int i : sending)
        if (!replace_report_file(i, &report_streams[i].text, !closing))
            text_failed(i, errno);
}

void settle_report_packets()
{
    // Whether each packet named by a record was named: looked at once, before any text changes.
    std::map<std::string, bool> named;
    std::map<std::string, bool> settled;
    for (const ReportStream& stream : report_streams) {
        const std::string& packet = stream.text.packet;
        if (packet.empty() || named.contains(packet))
            continue;
        struct stat st;
        bool there = dos_lookup(packet, &st).exists;
        named[packet] = !there || st.st_nlink > 1;
    }
    for (int i = 0; i < REPORT_COUNT; ++i) {
        ReportText& text = report_streams[i].text;
        if (text.packet.empty())
            continue;
        // Stands in for the `closing` of the killed run: a last message ended by a break means
        // that the report continues and keeps its total.
        bool split = !text.messages.empty() && text.messages.back().split;
        bool done = named[text.packet] ? replace_report_file(i, &text, split)
                                       : append_report_unsent(i, &text);
        if (!done) {
            text_failed(i, errno);
            // Being in the map is what counts, not the value: a record still names this packet, so
            // its file must stay. Once deleted, it would pass for named in the next run, and
            // messages still waiting would be dropped as sent.
            settled[text.packet] = false;
        }
    }
    // Only once no record names it: a kill before this leaves it to the next run.
    for (const auto& [packet, was_named] : named)
        if (!settled.contains(packet) && dos_exists(packet) && dos_remove(packet) != 0)
            report_write_failed("Unable to delete the report packet " + shown_path(packet), errno,
                                true);
}
