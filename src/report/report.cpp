#include "report/report.h"

#include <string>

#include "core/config.h"
#include "dosfs/dos_path.h"
#include "log/log.h"
#include "report/report_packet.h"
#include "report/report_state.h"
#include "report/report_template.h"
#include "report/report_text.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/shown_text.h"

ReportStream report_streams[REPORT_COUNT];
int32_t report_offsets[REPORT_COUNT];
int64_t file_sizes[REPORT_COUNT];

namespace {

// True when definition `i` takes a file of `area` offered with `type`.
bool report_takes(int i, const AreaRecord* area, int type)
{
    const ReportDef& def = cf.reports[i];
    if (!def.enabled || report_streams[i].dropped)
        return false;
    if (!compare_security(field_text(def.groups), area->group))
        return false;
    return type == REPORT_TOSSED || (type == REPORT_HATCHED && def.include_hatched);
}

// Adds the trailer to the text of report `i`. False when its template could not be read: the
// report is then dropped, and the sysop told why.
bool add_trailer(int i)
{
    ReportStream& stream = report_streams[i];
    if (!stream.tmpl) {
        std::string line = "Report template " +
                           shown_path(field_text(cf.reports[i].template_path)) +
                           " not found, report " + std::to_string(i) + " is not written";
        winPrintf(" Error : %s\n", shown_text(line).c_str());
        log_print(("ERROR : " + line).c_str(), LOG_ERROR);
        return false;
    }
    trailer_trans(*stream.tmpl, file_sizes[i], stream.text.get());
    return true;
}

// The first definition before `i` from and to the same addresses whose packet is open.
ReportStream* shared_packet(int i)
{
    const ReportDef& def = cf.reports[i];
    for (int j = 0; j < i; ++j) {
        const ReportDef& earlier = cf.reports[j];
        if (earlier.enabled && report_streams[j].packet && addr_compare(&earlier.dest, &def.dest) &&
            addr_compare(&earlier.orig, &def.orig))
            return &report_streams[j];
    }
    return nullptr;
}

// Puts the finished message of report `i` into the packet it shares with an earlier report,
// or into a new packet of its own that stays open.
void pack_report(int i, const std::tm& now)
{
    ReportStream& stream = report_streams[i];
    FilePtr text = std::move(stream.text);
    if (ReportStream* shared = shared_packet(i)) {
        write_report_msg(shared->packet->get(), cf.reports[i], text.get(), now);
        return;
    }
    PacketFile packet = new_report_packet(cf.reports[i], now);
    if (packet && write_report_msg(packet->get(), cf.reports[i], text.get(), now))
        stream.packet = std::move(packet);
}

}  // namespace

void init_reports()
{
    for (int i = 0; i < REPORT_COUNT; ++i) {
        report_streams[i] = ReportStream();
        report_offsets[i] = 0;
        file_sizes[i] = 0;
    }
    if (cf.inbound_dir[0])
        remove_pkt_leftovers();
}

void report(const TicFile* tic, const AreaRecord* area, int type)
{
    for (int i = 0; i < REPORT_COUNT; ++i) {
        if (!report_takes(i, area, type))
            continue;
        file_sizes[i] += tic->file_size;
        if (!report_streams[i].text && open_report(i, tic, area, true) < 0)
            continue;
        if (report_offsets[i] > REPORT_SPLIT_SIZE) {
            report_offsets[i] = break_report(i, tic, area);
            if (!report_streams[i].text)
                continue;
        }
        report_offsets[i] += report_file(i, tic, area);
    }
}

void close_reports()
{
    std::tm now = report_time();
    for (int i = 0; i < REPORT_COUNT; ++i) {
        if (!report_streams[i].text || !cf.reports[i].enabled)
            continue;
        if (add_trailer(i))
            pack_report(i, now);
        report_streams[i].text.reset();
    }
    for (ReportStream& stream : report_streams)
        if (stream.packet)
            finish_report_packet(std::move(stream.packet), now);
}
