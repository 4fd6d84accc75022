// A generated node for the crash and full-disk tests: areas of every kind (plain, with a
// files-only downlink, pass-through, the head of a secondary-area chain) with downlinks in a
// flow-file outbound, an inbound of many TICs, a report that announces every file (long
// enough to be split), FenMan requests in the netmail directory when asked for, and the check of
// every rule that a finished run keeps however often it was cut short.
#pragma once

#include <string>
#include <vector>

#include "support/stored_msg.h"
#include "support/toss_node.h"

// One downlink: its address, flavour and the flow file that flavour writes.
struct Downlink {
    const char* address;
    const char* flavour;
    bool files_only;
    const char* flow;  // relative to the node directory
};

// One area: the downlinks it forwards to and the next area of its secondary chain ("" none).
// An area that is only a link of a chain gets no TICs of its own.
struct AreaPlan {
    const char* tag;
    bool passthru;
    const char* secondary;
    std::vector<const char*> downlinks;
    bool chain_only;
};

// A FenMan request of the node, and the one result line its reply must hold.
struct CrashRequest {
    std::string name;  // its file in the netmail directory
    StoredMsgText msg;
    std::string result;
};

// One file of the inbound with its TIC.
struct InboundFile {
    std::string tic_name;  // T0000.TIC, ...
    std::string name;      // F0000.ZIP, ..., every tenth a long name (crash_node.cpp)
    std::string area;      // the tag of its TIC
    std::string content;
};

class CrashNode : public TossNodeDir {
public:
    // The node with the areas and downlinks below and `tic_count` TICs, each for the next area
    // of AREAS that gets TICs, in turn, with a payload of 1 to 4 KiB (every tenth file, from the
    // second on, with a name longer than 12 characters), and between them two TICs
    // whose files never come. With `requests`, the netmail directory also holds two requests of
    // 2:280/6 to FenMan, one to connect PLAIN and one to leave DUO. Builds the databases.
    explicit CrashNode(int tic_count, bool requests = false);

    static const std::vector<Downlink> DOWNLINKS;
    static const std::vector<AreaPlan> AREAS;

    // Empties everything a run writes (inbound, areas, holding, dupes, ticout, outbound, netmail,
    // the progress record, the report texts, FenMan's record and the log), writes every inbound
    // file and TIC anew, the requests when the node has them, and fendo.are as it was built.
    void reset() const;
    // The rules a finished toss keeps, each broken one as a line: every file placed exactly once
    // (its area, or holding for pass-through), listed once, recorded once in its area's dupe
    // file, forwarded to every downlink of its area chain with a TIC naming it, announced once
    // in the report packets of the inbound, nothing else left in the inbound but the waiting
    // TICs as they were written, no TK*.TIC empty or named by no flow file, no progress and no
    // report text left to send; with requests, each one answered by exactly one reply that
    // holds its result, no request or FenMan record left, and fendo.are holding each change.
    // At most `allowed_repeats` (downlink, file) pairs may have a
    // flow-file line more than once: each cut can repeat the forward that it cut.
    std::vector<std::string> broken_rules(int allowed_repeats) const;

    const std::vector<InboundFile>& files() const { return files_; }
    // The TICs among them whose files have not come: they wait in the inbound untouched.
    const std::vector<InboundFile>& waiting() const { return waiting_; }
    // Where a toss places `file`, relative to the node directory: in its area, or in holding
    // for a pass-through area.
    static std::string placement(const InboundFile& file);

private:
    static TicText tic_of(const InboundFile& file);
    // Adds a broken rule for each file not announced exactly once, and for a report text that
    // still holds messages to send.
    void check_announcements(std::vector<std::string>* broken) const;
    // Adds a broken rule for each netmail message that is no reply to a request, each request
    // not answered exactly once, and each request's change that fendo.are lacks.
    void check_requests(std::vector<std::string>* broken) const;

    std::vector<InboundFile> files_;
    std::vector<InboundFile> waiting_;
    std::vector<CrashRequest> requests_;
    std::string built_areas_;  // fendo.are as built
};

// The broken rules as one text for a failure message (the first `limit` of them).
std::string rules_text(const std::vector<std::string>& broken, std::size_t limit = 12);
