// What the announcement reports hold while a run goes on, one slot per report definition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report/report_file.h"

// Report definitions in the configuration.
constexpr int REPORT_COUNT = 10;
// A report whose current message holds more text than this is split before its next entry.
constexpr int32_t REPORT_SPLIT_SIZE = 10240;

// The run-time state of one definition.
struct ReportStream {
    ReportText text;       // its file in the node directory, as read and written since
    bool dropped = false;  // its file could not be read or written: the report is off for this run
    bool tmpl_read = false;
    // Its template, read when the run first needs it; nothing when it cannot be read.
    std::optional<std::string> tmpl;
};

extern ReportStream report_streams[REPORT_COUNT];

// The template of report `i`, read the first time the run asks; null when it cannot be read.
const std::string* report_template(int i);
