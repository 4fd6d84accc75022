// Finishing the answered manager requests: replies stored and requests removed only once their
// changes are safe in fendo.are, in steps that a killed run's successor completes.
#pragma once

#include <string>
#include <vector>

#include "manager/request_record.h"

// Records the answered requests and their held `replies` in fendo.mgr, writes the paused flags
// to fendo.nod when a request changed one and the changed area list to fendo.are (keeping it in
// memory and clearing areas_changed), then stores the replies and deletes each request, or
// marks it Received when cf.mgr_kill_requests is off, and deletes the record. When the record,
// fendo.nod or the area list cannot be written, no reply is stored and the requests stay as
// they are, to be answered again next run; their area changes are then left out of fendo.are
// (areas_changed is cleared). Each failure is logged, shown and ends the run with
// a failure.
void finish_requests(std::vector<AnsweredRequest> answered, std::vector<std::string> replies);
