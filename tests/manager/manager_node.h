// A node for whole runs of the area manager: a downlink that may use FenMan, areas of several
// groups, reply templates, requests stored in the netmail directory and the replies read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/stored_msg.h"
#include "support/toss_node.h"

// The downlink that manages its areas: 2:280/5, password PASSWD, group A, crash flavour.
constexpr const char* DOWNLINK = "2:280/5";
constexpr int16_t DOWNLINK_NODE = 5;
constexpr const char* DOWNLINK_PW = "PASSWD";

// Markers of the log levels: -2 errors, -1 always, 9 manager actions.
constexpr char ERROR_MARK = '*';
constexpr char ALWAYS_MARK = '+';
constexpr char MANAGER_MARK = '&';

class ManagerNode : public TossNode {
protected:
    // Areas FILES (group A, the uplink connected), NEWS (group B, forward group F), OLDAREA
    // (group A, uplink and downlink connected), PRIVATE (group Z); the downlink; the three
    // reply templates.
    void SetUp() override;

    // A request from the downlink to FenMan at our address with the right password; `lines`
    // replace its text.
    static StoredMsgText request(const std::vector<std::string>& lines);
    // The same request from node 2:280/`node` with `password` as its subject.
    static StoredMsgText request_from(int16_t node, const std::string& password,
                                      const std::vector<std::string>& lines);
    // Stores `msg` as netmail/<name>.
    void put_msg(const std::string& name, const StoredMsgText& msg);
    // Builds the databases and runs fendo; fails the test unless it ends with `exit_code`.
    RunResult run(int exit_code = 0);
    // Runs fendo again on the databases as the last run left them.
    RunResult run_again(int exit_code = 0);

    // The messages of the netmail directory that put_msg did not store, by number.
    std::vector<StoredMsg> replies() const;
    // The connected systems of each area of fendo.are, "TAG: 2:280/2 2:280/5", in file order.
    std::vector<std::string> area_file() const;

    std::set<std::string> requests_;  // the names put_msg stored
};

// The text lines of a reply between its kludge lines and its end.
std::vector<std::string> body(const StoredMsg& msg);
// The offset in the bytes `nod` of a node file of the paused byte of the record of 2:280/`node`;
// npos when no record is of that node.
std::size_t paused_byte_at(const std::string& nod, int16_t node);
// True when some log line of `node` holds `text` anywhere.
bool log_holds(const TossNodeDir& node, const std::string& text);
