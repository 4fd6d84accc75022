/*
 * Turns the counters of a toss into its closing line: summary_line joins the counts and the time,
 * and size_text gives it the bytes in a fitting unit.
 */
#include "tic/toss_summary.h"

#include <cstdio>

#include "system/counted.h"

std::string size_text(long long bytes)
{
    if (bytes < 1024)
        return counted(bytes, "byte");
    static const char* const units[] = {"KB", "MB", "GB"};
    double size = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // The unit is chosen so that the figure, rounded to one decimal, stays below 1024.
    while (unit < 2 && size >= 1023.95) {
        // 1048525 bytes are 1023.9502 KB, which would print as 1024.0 KB; one more division makes
        // it 1.0 MB. GB is the last unit, so larger sizes stay there.
        size /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
    return text;
}

std::string summary_line(const TossSummary& summary, double seconds)
{
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    // A `retossed` of 0 still prints "0 retossed, "; only an unset one leaves it out.
    return "Tossed " + counted(summary.tossed, "file") + " (" + size_text(summary.bytes) + ") in " +
           counted(static_cast<long long>(summary.areas.size()), "area") + ", sent to " +
           counted(static_cast<long long>(summary.systems.size()), "system") + "; " +
           (summary.retossed ? std::to_string(*summary.retossed) + " retossed, " : "") +
           std::to_string(summary.bad) + " bad, " + std::to_string(summary.waiting) + " waiting; " +
           time;
}
