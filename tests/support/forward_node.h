// Whole runs that forward: a node (see toss_node.h) whose areas have downlinks, and what the
// run handed to the mailer read back (flow files, the TICs they name, attach messages).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "support/toss_node.h"

using Lines = std::vector<std::string>;

// The forwarding group of the test areas.
constexpr const char* FORWARD_GROUP = "A";

// `lines` joined as a TIC file: each followed by CR LF.
std::string tic_text(const Lines& lines);
// The standard incoming TIC from the uplink as lines, with `route` (Path and Seenby lines)
// before its Pw line; no Pw line when `pw` is empty.
Lines incoming_tic(const Lines& route, const std::string& pw = UPLINK_PW);
// `tic` with its File line naming `name` instead, and `name_lines` (Lfile, Size, ...) right
// after it.
Lines naming_file(Lines tic, const std::string& name, const Lines& name_lines = {});

// One stored netmail message read back.
struct StoredAttach {
    std::string subject;
    uint16_t attribute = 0;
    std::string flags;  // the words of its FLAGS kludge ("" when it has none)
};

class ForwardNode : public TossNode {
protected:
    // An area as add_area makes it, with forward group A, connected to `connected` (TOML
    // address strings, the uplink among them when wanted).
    void add_forward_area(const std::string& tag, const Lines& connected,
                          const TomlTable& changes = {});
    // A downlink in groups A, crash flavour, with password "PW<node number>" (downlink_pw).
    void add_downlink(const std::string& address, const TomlTable& changes = {});
    // The password add_downlink gives `address`.
    static std::string downlink_pw(const std::string& address);

    // Writes the standard file as inbound/<file> and the TIC `lines` as inbound/TEST.TIC and
    // tosses them as toss_inbound does.
    RunResult toss_tic(const Lines& lines, const std::string& file = "TEST.ZIP");
    // Tosses what the inbound holds, checking that the run ends with code 0 and takes every
    // file; `before` and `after` bracket the run.
    RunResult toss_inbound();

    // The names of the files in ticout.
    Lines tic_out_names() const { return names_in("ticout"); }
    // Every attach message of the netmail directory in number order, from 2.msg on.
    std::vector<StoredAttach> attach_messages() const;
    // Checks that `line` is our Path line for `aka` written during the last run.
    void expect_path_line(const std::string& line, const std::string& aka) const;

    std::time_t before = 0;
    std::time_t after = 0;
};

// `expected` with our Path line, checked on its own, taken from `sent` at `at`.
Lines with_our_path(Lines expected, const Lines& sent, std::size_t at);

// The UTC date of `when` as a Path line shows it, from tables of English names.
std::string english_utc_date(std::time_t when);
