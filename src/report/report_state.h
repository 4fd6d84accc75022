// What the announcement reports hold while a run goes on, one slot per report definition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dosfs/dos_file.h"
#include "outbound/packet.h"

// Report definitions in the configuration.
constexpr int REPORT_COUNT = 10;
// A report whose current message holds more text than this is split before its next entry.
constexpr int32_t REPORT_SPLIT_SIZE = 10240;

// The run-time stream of one definition.
struct ReportStream {
    FilePtr text;          // the text of its current message, a temporary file; null: none yet
    PacketFile packet;     // at the end of the run: the packet its message went into, still open
    bool dropped = false;  // its text could not be created: the report is off for this run
    // Its template, read when the report takes its first file; nothing when it cannot be read.
    std::optional<std::string> tmpl;
};

extern ReportStream report_streams[REPORT_COUNT];
// Text bytes in the current message of each report, which decide its split.
extern int32_t report_offsets[REPORT_COUNT];
// Sum of the sizes of every file each report took this run, for its trailer.
extern int64_t file_sizes[REPORT_COUNT];
