/*
 * Offers files to the configured reports and hands the collected texts over for sending. The state
 * of each report lives in report_streams, which init_reports must fill from disk before the other
 * functions are used. From there report() adds entries, and close_reports gathers the reports with
 * text into groups that share a packet. The same closing step serves texts left by an earlier run,
 * because loading puts them in the same place as new ones.
 */
#include "report/report.h"

#include <cerrno>
#include <string>

#include "core/config.h"
#include "dosfs/replacement_file.h"
#include "report/report_file.h"
#include "report/report_packet.h"
#include "report/report_state.h"
#include "report/report_template.h"
#include "report/report_text.h"
#include "system/fixed_field.h"

// Indexed like cf.reports: stream i belongs to definition i.
ReportStream report_streams[REPORT_COUNT];

namespace {

// True when definition `i` takes a file of `area` offered with `type`.
bool report_takes(int i, const AreaRecord* area, int type)
{
    const ReportDef& def = cf.reports[i];
    // A report dropped by init_reports takes nothing for the rest of the run.
    if (!def.enabled || report_streams[i].dropped)
        return false;
    if (!compare_security(field_text(def.groups), area->group))
        return false;
    return type == REPORT_TOSSED || (type == REPORT_HATCHED && def.include_hatched);
}

}  // namespace

const std::string* report_template(int i)
{
    ReportStream& stream = report_streams[i];
    // The flag is separate from the result, so a template that could not be read is remembered as
    // null and not read again.
    if (!stream.tmpl_read) {
        stream.tmpl = read_template(cf.reports[i]);
        stream.tmpl_read = true;
    }
    return stream.tmpl ? &*stream.tmpl : nullptr;
}

void init_reports()
{
    for (int i = 0; i < REPORT_COUNT; ++i) {
        report_streams[i] = ReportStream();
        // A replacement of the text that a kill cut short leaves its temporary file.
        remove_replacement_leftovers(report_file_path(i), Replacing::name);
        if (!load_report_file(i, &report_streams[i].text)) {
            report_write_failed("Unable to read " + report_file_path(i) + ", the text of report " +
                                    std::to_string(i),
                                errno);
            // Loading can fail after the text was parsed, when cutting off a broken tail fails;
            // emptying it keeps close_reports from sending it.
            report_streams[i].text = ReportText();
            report_streams[i].dropped = true;
        }
    }
    settle_report_packets();
    if (cf.inbound_dir[0])
        remove_pkt_leftovers();
}

void report(const TicFile* tic, const AreaRecord* area, int type, const std::string& tag)
{
    // Each report is checked against its own last tag. If a toss was cut short after reports 0 and
    // 1 had entered the file, the repeat skips those two and still adds it to report 2.
    for (int i = 0; i < REPORT_COUNT; ++i) {
        if (!report_takes(i, area, type))
            continue;
        // A toss cut short after it had entered the file here.
        if (!tag.empty() && report_streams[i].text.last_tag == tag)
            continue;
        add_report_entry(i, tic, area, tag);
    }
}

void close_reports()
{
    // Marks reports already placed in an earlier group. If 0, 2 and 5 share both addresses, the
    // pass for 0 collects all three and the passes for 2 and 5 skip them.
    bool grouped[REPORT_COUNT] = {};
    for (int i = 0; i < REPORT_COUNT; ++i) {
        const ReportDef& def = cf.reports[i];
        if (grouped[i] || !def.enabled || report_streams[i].text.messages.empty())
            continue;
        std::vector<int> group{i};
        for (int j = i + 1; j < REPORT_COUNT; ++j) {
            const ReportDef& later = cf.reports[j];
            if (!grouped[j] && later.enabled && !report_streams[j].text.messages.empty() &&
                addr_compare(&later.dest, &def.dest) && addr_compare(&later.orig, &def.orig)) {
                group.push_back(j);
                grouped[j] = true;
            }
        }
        send_reports(group, true);
    }
}

void finish_pending_reports()
{
    close_reports();
}
