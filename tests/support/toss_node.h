// A node directory for whole runs of fendo: databases built with fendocfg from a TOML
// description, an inbound with TICs and files, file areas, and the results read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/temp_dir.h"

// The systems of every test: we are 2:280/1, the uplink 2:280/2 sends with password SECRET.
constexpr const char* OUR_AKA = "2:280/1";
constexpr const char* UPLINK = "2:280/2";
constexpr const char* UPLINK_PW = "SECRET";
// The area of most tests, in areas/TESTFILE, group A, connected to the uplink.
constexpr const char* AREA = "TESTFILE";
// The standard content of the announced file.
constexpr const char* FILE_CONTENT = "PK\x03\x04 some archive bytes\n";

// TOML key/value pairs of one table; values are TOML text ("\"text\"", "1", "[...]").
using TomlTable = std::map<std::string, std::string>;
// A TOML string value.
std::string toml_str(const std::string& text);

// crc32_reference of `data` in upper-case hexadecimal, as a Crc line writes it.
std::string crc_hex(const std::string& data);

// One TIC as a peer sends it; to_text() writes its lines with CR LF.
struct TicText {
    std::string area = AREA;  // "" = no Area line
    std::string file = "TEST.ZIP";
    std::string desc = "A test file";
    std::string from = UPLINK;
    std::string pw = UPLINK_PW;
    std::string crc = crc_hex(FILE_CONTENT);  // "" = no Crc line
    std::string replaces;                     // "" = no Replaces line
    std::string to_text() const;
};

// One node directory with its description; several can live side by side (two linked nodes).
class TossNodeDir {
public:
    TossNodeDir();

    // The absolute path of `rel` inside the node directory.
    std::string path(const std::string& rel) const { return dir / rel; }

    // Sets a key of the [config] table (overriding the standard value).
    void config(const std::string& key, const std::string& value) { config_[key] = value; }
    // Adds an area with the standard settings (directory areas/<tag>, created here; group A;
    // connected to the uplink), changed by `changes`.
    void add_area(const std::string& tag, const TomlTable& changes = {});
    // Adds a node record, with further fields (TOML values, as in add_area) in `changes`.
    void add_node(const std::string& address, const std::string& password,
                  const std::string& groups, const TomlTable& changes = {});

    // Adds a report definition (TOML values) after the ones added before: the first added is
    // definition 0.
    void add_report(const TomlTable& fields) { reports_.push_back(fields); }

    // Writes `content` into the node directory as `rel`.
    void put(const std::string& rel, const std::string& content) const;
    // Writes the standard file as inbound/TEST.ZIP and `tic` as inbound/<tic_name>.
    void put_file_and_tic(const TicText& tic = {}, const std::string& tic_name = "TEST.TIC") const;
    // Writes `tic` as inbound/<tic_name>.
    void put_tic(const TicText& tic, const std::string& tic_name = "TEST.TIC") const;

    // Builds the databases with fendocfg and runs fendo in the node directory.
    RunResult toss();
    // Builds the databases with fendocfg (fails the test when that fails).
    void build_databases();

    // The lines of the log, without line ends.
    std::vector<std::string> log_lines() const;
    // True when a log line is `marker`, a blank, a time stamp "dd Mon hh:mm:ss FENDO", a blank
    // and exactly `text`.
    bool logged(char marker, const std::string& text) const;
    // The text of the last summary line of a toss ("Tossed ...") in the log, its time masked
    // as run_time_masked does; "" when the log has none.
    std::string logged_summary() const;
    // The names in the directory `rel` of the node directory, sorted.
    std::vector<std::string> names_in(const std::string& rel) const;
    // The lines of the flow file `rel` (LF line ends); empty when it does not exist.
    std::vector<std::string> flow_lines(const std::string& rel) const;
    // The TICs named by the "^" lines of the flow file `rel`, each as its lines.
    std::vector<std::vector<std::string>> sent_tics(const std::string& rel) const;

    TempDir dir;

private:
    TomlTable config_;
    std::vector<TomlTable> areas_;
    std::vector<TomlTable> nodes_;
    std::vector<TomlTable> reports_;
};

// `line` with the time at the end of a toss's summary line ("; 0.4 s") written as "; T s", for
// tests that compare whole lines; any other line as it is.
std::string run_time_masked(const std::string& line);

// The fixture of whole runs: one node directory per test.
class TossNode : public ::testing::Test, public TossNodeDir {};
