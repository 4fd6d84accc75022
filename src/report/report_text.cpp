#include "report/report_text.h"

#include <cerrno>
#include <string>

#include "core/config.h"
#include "report/report_packet.h"
#include "report/report_state.h"
#include "report/report_template.h"

namespace {

// Writes the section `marker` of report `i`'s template into its text. Returns the characters
// written, or -1 when the template could not be read.
int add_section(int i, const char* marker, const TicFile* tic, const AreaRecord* area)
{
    ReportStream& stream = report_streams[i];
    if (!stream.tmpl)
        return -1;
    return tmplt_trans(*stream.tmpl, marker, SECTION_END, tic, area, stream.text.get());
}

// Sends the text of report `i` as one message in a packet of its own and closes the text.
void send_split_message(int i)
{
    const ReportDef& def = cf.reports[i];
    std::tm now = report_time();
    FilePtr text = std::move(report_streams[i].text);
    PacketFile packet = new_report_packet(def, now);
    if (packet && write_report_msg(packet->get(), def, text.get(), now))
        finish_report_packet(std::move(packet), now);
}

}  // namespace

int open_report(int i, const TicFile* tic, const AreaRecord* area, bool first)
{
    ReportStream& stream = report_streams[i];
    stream.text.reset(dos_tmpfile());
    if (!stream.text) {
        report_write_failed("Unable to create the text of report " + std::to_string(i), errno);
        stream.dropped = true;
        return -1;
    }
    if (first)
        stream.tmpl = read_template(cf.reports[i]);
    int written = add_section(i, first ? SECTION_HEADER : SECTION_CONTINUATION, tic, area);
    return written < 0 ? 0 : written;
}

int report_file(int i, const TicFile* tic, const AreaRecord* area)
{
    int written = add_section(i, SECTION_FILE, tic, area);
    return written < 0 ? 0 : written;
}

int break_report(int i, const TicFile* tic, const AreaRecord* area)
{
    if (add_section(i, SECTION_BREAK, tic, area) < 0)
        return 0;
    send_split_message(i);
    int written = open_report(i, tic, area, false);
    return written < 0 ? 0 : written;
}
