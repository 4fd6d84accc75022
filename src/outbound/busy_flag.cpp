// Waiting for a node's busy flag and taking it.
#include "outbound/busy_flag.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "dosfs/dos_path.h"
#include "log/log.h"
#include "outbound/held_flags.h"
#include "outbound/outbound_dir.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "system/time_slice.h"

namespace {

// Time slices given away between two tests of a busy flag (about a second).
constexpr uint16_t BUSY_WAIT_SLICES = 100;

// The waiting pop-up: bright white on red, a yellow on red frame, a black shadow.
constexpr uint16_t WAIT_TEXT_ATTR = 0x4F;
constexpr uint16_t WAIT_FRAME_ATTR = 0x4E;
constexpr uint16_t WAIT_SHADOW_ATTR = 0x00;

// Takes the flag `path`, waiting in the pop-up window while another program holds it.
FlagTake wait_and_take(const Address* address, const char* path)
{
    FlagTake result = take_busy_flag(path);
    if (result != FlagTake::busy)
        return result;
    Window* window = node_waiting_wind(address);
    while ((result = take_busy_flag(path)) == FlagTake::busy)
        tmlSleep(BUSY_WAIT_SLICES);
    if (window) {
        int saved = errno;
        winClose();
        errno = saved;
    }
    return result;
}

}  // namespace

int free_node(const Address* address)
{
    if (!cf.wait_busy || cf.outbound_type != OUTBOUND_FLOW_FILES)
        return 1;
    NodeFiles files;
    if (!find_node_files(address, &files))
        return 0;
    char flag[OUTBOUND_PATH_MAX];
    node_file_path(flag, files.dir, files.high, files.low, ".bsy");
    if (wait_and_take(address, flag) == FlagTake::taken)
        return 1;
    // A directory that does not exist holds no flow file to guard: the append then reports
    // the missing outbound as it does without busy flags.
    if (errno == ENOENT || errno == ENOTDIR)
        return 1;
    const char* reason = std::strerror(errno);
    winPrintf("Error : Unable to create busy flag : %s (%s)\n", shown_path(flag).c_str(), reason);
    char line[OUTBOUND_PATH_MAX + 64];
    std::snprintf(line, sizeof line, "Unable to create busy flag %s", shown_path(flag).c_str());
    log_print(line, LOG_ERROR);
    return 0;
}

Window* node_waiting_wind(const Address* address)
{
    char text[64];
    addr2str(text, address, 1);
    Window* window = winOpen(10, 13, 10, 70, ' ', WAIT_TEXT_ATTR, WIN_FRAME_DOUBLE_HORIZONTAL,
                             WAIT_FRAME_ATTR, WIN_SHADOW_BELOW_RIGHT, WAIT_SHADOW_ATTR, nullptr);
    // No line end: it would scroll the window's one interior row and leave it blank.
    if (window)
        winPrintf(" Waiting for %s...  ", text);
    return window;
}

NodeHold::~NodeHold()
{
    if (ok_)
        release_busy_flags();
}
