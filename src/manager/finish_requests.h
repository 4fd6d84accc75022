// Removing the answered manager requests once their changes are safe on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A request that the robot has answered: its file and its attribute word as read.
struct AnsweredRequest {
    std::string path;
    uint16_t attribute = 0;
};

// When the area list has changed, writes it to fendo.are (keeping it in memory and clearing
// areas_changed); then deletes each request, or marks it Received when cf.mgr_kill_requests
// is off. When the list cannot be written the requests stay as they are, to be answered again
// next run; that, and a request that cannot be deleted or marked, is logged, shown and ends the
// run with a failure.
void finish_requests(const std::vector<AnsweredRequest>& answered);
