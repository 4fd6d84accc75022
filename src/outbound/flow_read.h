// Reading back the flow files of the Binkley-style outbound: which attached files the mailer
// still has to send.
#pragma once

#include <string>
#include <vector>

// The attached files still to be sent, from every flow file ("*.?lo") of the outbound of each
// domain record, of its zone outbounds ("<outbound>.*") and of the point directories
// ("*.pnt") in them.
struct PendingFlowLines {
    std::vector<std::string> paths;       // the path of each line not yet marked sent
    std::vector<std::string> unreadable;  // flow files that could not be read to their end
};

// The path a flow-file line attaches, without its send-time prefix ('#' truncate, '^' or '-'
// delete, '@' leave), or "" for an empty line and for one the mailer marked sent ('~').
std::string pending_flow_path(std::string line);

// Reads every flow file of the outbound once (cf.domains; none without domain records).
PendingFlowLines read_pending_flow_lines();
