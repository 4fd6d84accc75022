// Appending attach lines to flow files.
#include "outbound/flow_file.h"

#include <cstdio>
#include <string>

#include "dosfs/dos_append.h"
#include "dosfs/dos_path.h"
#include "log/log.h"
#include "outbound/attach.h"
#include "outbound/outbound_dir.h"
#include "screen/window_output.h"

namespace {

// The flow-file extension of the flavour in `flags`: crash before direct before hold.
const char* flow_extension(uint16_t flags)
{
    if (flags & ATT_CRASH)
        return ".clo";
    if (flags & ATT_DIRECT)
        return ".dlo";
    if (flags & ATT_HOLD)
        return ".hlo";
    return ".flo";
}

// The line prefix of the send-time action in `flags`: truncate before delete; 0 for none.
char flow_prefix(uint16_t flags)
{
    if (flags & ATT_TFS)
        return '#';
    if (flags & ATT_KFS)
        return '^';
    return 0;
}

// Reports a flow file that could not be opened or written.
void report_failure(const char* what, const char* flow)
{
    winPrintf("Error : Unable to %s : %s\n", what, shown_path(flow).c_str());
    log_print("Unable to create OMMM attach", LOG_ERROR);
}

// Appends the lines to the flow file "%04x%04x" of `high` and `low` in `directory`; as
// create_attach.
int append_lines(uint16_t high, uint16_t low, const char* directory, const FlowLine* lines,
                 std::size_t count)
{
    char flow[OUTBOUND_PATH_MAX];
    node_file_path(flow, directory, high, low, flow_extension(lines[0].flags));
    // The lines go out in one write, so that a reader never sees part of them.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (char prefix = flow_prefix(lines[i].flags))
            text += prefix;
        text += lines[i].path;
        text += '\n';
    }
    int failed = dos_append(flow, text.data(), text.size());
    if (failed) {
        report_failure(failed == DOS_APPEND_OPEN_FAILED ? "open" : "write", flow);
        return 0;
    }
    return 1;
}

}  // namespace

int ommm_att(const Address* address, const char* path, uint16_t flags)
{
    const FlowLine line{path, flags};
    return ommm_att_lines(address, &line, 1);
}

int ommm_att_lines(const Address* address, const FlowLine* lines, std::size_t count)
{
    NodeFiles files;
    if (!find_node_files(address, &files))
        return 0;
    return append_lines(files.high, files.low, files.dir, lines, count);
}

int create_attach(uint16_t high, uint16_t low, const char* directory, const char* path,
                  uint16_t flags)
{
    const FlowLine line{path, flags};
    return append_lines(high, low, directory, &line, 1);
}
