// attach and double_attach: a file for a system as a flow-file line or a file-attach netmail.
#include "outbound/attach.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/best_fit.h"
#include "core/config.h"
#include "dosfs/dos_path.h"
#include "log/log.h"
#include "netmail/msg_store.h"
#include "netmail/msg_write.h"
#include "outbound/busy_flag.h"
#include "outbound/flow_file.h"
#include "screen/window_output.h"

namespace {

// Two paths whose lengths add up to this or more go in one message each.
constexpr std::size_t DOUBLE_ATTACH_SPLIT = 70;

bool flow_file_outbound()
{
    return cf.outbound_type == OUTBOUND_FLOW_FILES;
}

// Netmail attribute bits of the flavour in `flags`, on top of file-attached and kill-sent.
uint16_t attach_attribute(uint16_t flags)
{
    uint16_t attribute = MSG_ATTR_FILE_ATTACHED | MSG_ATTR_KILL_SENT;
    if (flags & ATT_HOLD)
        attribute |= MSG_ATTR_HOLD;
    if (flags & ATT_DIRECT)
        attribute |= MSG_ATTR_DIRECT;
    if (flags & ATT_CRASH)
        attribute |= MSG_ATTR_CRASH;
    return attribute;
}

// FLAGS kludge words of the send-time action in `flags`.
uint16_t attach_kludge_flags(uint16_t flags)
{
    uint16_t kludges = 0;
    if (flags & ATT_TFS)
        kludges |= KLF_TFS;
    if (flags & ATT_KFS)
        kludges |= KLF_KFS;
    return kludges;
}

// Stores one file-attach message to `address` with `subject` naming the file(s). Returns 1,
// or 0 when the subject does not fit (reported here with both lengths, errno ENAMETOOLONG) or
// the message could not be stored.
int netmail_attach(const Address* address, const char* subject, uint16_t flags)
{
    std::size_t length = std::strlen(subject);
    if (length > ATTACH_SUBJECT_MAX) {
        std::string line = "Path too long to attach : " + shown_path(subject) + " (" +
                           std::to_string(length) + " characters, a file-attach subject holds " +
                           std::to_string(ATTACH_SUBJECT_MAX) + ")";
        winPrintf("Error : %s\n", line.c_str());
        log_print(line.c_str(), LOG_ERROR);
        errno = ENAMETOOLONG;
        return 0;
    }
    Msg* msg = create_msg(address, best_fit_addr(address), attach_attribute(flags),
                          attach_kludge_flags(flags), "Sysop", "Fendo", subject);
    if (!msg)
        return 0;
    int stored = send_msg(msg);
    free_msg(msg);
    return stored;
}

}  // namespace

int attach(const Address* address, const char* path, uint16_t flags)
{
    if (!flow_file_outbound())
        return netmail_attach(address, path, flags);
    NodeHold hold(address);
    return hold.ok() ? ommm_att(address, path, flags) : 0;
}

int double_attach(const Address* address, const char* path1, const char* path2, uint16_t flags)
{
    if (flow_file_outbound()) {
        NodeHold hold(address);
        return hold.ok() && ommm_att(address, path1, flags) && ommm_att(address, path2, flags);
    }
    if (std::strlen(path1) + std::strlen(path2) >= DOUBLE_ATTACH_SPLIT)
        return attach(address, path1, flags) && attach(address, path2, flags);
    std::string subject = std::string(path1) + " " + path2;
    return attach(address, subject.c_str(), flags);
}

int attach_with_tic(const Address* address, const char* file, const char* tic, uint16_t flags)
{
    if (!flow_file_outbound())
        return attach(address, file, flags) && attach(address, tic, flags | ATT_KFS);
    NodeHold hold(address);
    const FlowLine lines[] = {{file, flags}, {tic, static_cast<uint16_t>(flags | ATT_KFS)}};
    return hold.ok() ? ommm_att_lines(address, lines, 2) : 0;
}
