// Holding a node while its flow file changes, by the Binkley-style busy-flag convention that
// binkd keeps: whoever changes a node's flow files holds its ".bsy" flag meanwhile.
#pragma once

#include "core/address.h"
#include "screen/window_stack.h"

// With wait_busy on and flow-file outbound: waits (waiting window, tmlSleep(100) between
// tests, no time limit) while the busy flag "%04x%04x.bsy" of `address` exists, then takes it
// (see held_flags.h). Returns 1 when the node may be written (flag taken, or no flag used
// because wait_busy is off, the outbound is netmail, or the zone outbound that
// find_out_direct names does not exist), 0 when the outbound or point directory is not found
// or the flag cannot be created (printed and logged). Not for a node already held.
int free_node(const Address* address);
// Opens the busy-wait pop-up window and prints " Waiting for <address>...  " into it; it stays
// open until the caller closes it with winClose. Returns the window, or null (TM_ERR set) when
// it could not be opened.
Window* node_waiting_wind(const Address* address);

// Holds a node for the lifetime of the object: free_node on construction, the flag released
// (release_busy_flags) on destruction.
class NodeHold {
public:
    explicit NodeHold(const Address* address) : ok_(free_node(address) != 0) {}
    ~NodeHold();
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

    // True when free_node succeeded: the node may be written.
    bool ok() const { return ok_; }

private:
    bool ok_;
};
