#include "manager/pause_commands.h"

#include "log/log.h"
#include "manager/reply.h"
#include "manager/request_record.h"

void mgr_set_paused(Msg* reply, NodeRecord* node, bool paused)
{
    // A flag already set keeps its stored value, so fendo.nod changes only when the state does.
    if ((node->paused != 0) != paused) {
        node->paused = paused ? 1 : 0;
        note_changed_node(&node->address);
    }
    add_result(reply, paused ? "Your files are paused" : "Your files are sent again", LOG_MANAGER);
}
