// The record of the requests a run has answered, kept in the node directory (fendo.mgr) from
// before fendo.are is saved with their changes until every reply is stored and every request
// removed. It holds the replies themselves, what each changed area and system looks like
// afterwards, and each request with what becomes of it. A run killed in between leaves it: the
// next run stores the replies and removes the requests when fendo.are and fendo.nod hold the
// changes, or drops the record when they do not (the requests are then answered again), so a
// request is answered once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/address.h"

constexpr const char* REQUEST_RECORD_FILE = "fendo.mgr";

// A request that the robot has answered: its file as it was read and its attribute word.
struct AnsweredRequest {
    std::string path;
    uint16_t attribute = 0;
    ino_t inode = 0;  // identifies the file, so that a later message of that name is kept
    off_t size = 0;
};

// What an area changed by the robot looks like once fendo.are holds the changes.
struct AreaState {
    std::string tag;
    bool gone = false;      // deleted
    std::string connected;  // the connected systems, each address with its domain, blank-separated
};

// What a system whose files the robot paused or resumed looks like once fendo.nod holds it.
struct NodeState {
    std::string address;  // with domain
    bool paused = false;
};

struct RequestRecord {
    std::vector<AreaState> areas;
    std::vector<NodeState> nodes;
    std::vector<std::string> replies;  // the bytes of each message to store, in order
    std::vector<AnsweredRequest> requests;
};

// Notes that the robot changed the area `tag` (its connected list, or deleted it).
void note_changed_area(const std::string& tag);
// Notes that the robot paused or resumed the files of the system at `address`.
void note_changed_node(const Address* address);
// The record of `requests` and `replies` with the state of every area and node noted as changed
// since the last call, taken from the lists in memory (the notes are cleared).
RequestRecord make_request_record(std::vector<AnsweredRequest> requests,
                                  std::vector<std::string> replies);
// Writes `record` to fendo.mgr as a whole. False (errno set) when it could not be written.
bool write_request_record(const RequestRecord& record);
// Stores each reply of `record` under the next free number (with `resumed`, one that a stored
// message already holds is not stored again), then deletes each request or marks it Received
// (cf.mgr_kill_requests), and deletes fendo.mgr. A reply that cannot be stored is reported
// and ends the step with fendo.mgr kept, to be finished by the next run; a request that cannot
// be removed is reported. False when the step is not finished.
bool complete_request_record(const RequestRecord& record, bool resumed);
// Deletes fendo.mgr (its leftovers too); false (reported) when it stays.
bool drop_request_record();
// The start of a normal run: finishes or drops the step that fendo.mgr records, and clears the
// temporary files that killed runs left beside it and in the netmail directory.
void finish_cut_requests();
// True when a step recorded in fendo.mgr could not be finished: the robot then takes no request
// this run, since the requests it holds are answered already.
bool requests_still_recorded();
