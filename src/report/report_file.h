// The text of a report kept in the node directory until the packet that carries it is complete,
// so that a killed run loses no announcement and repeats none: fendo.rp0 to fendo.rp9, one per
// report definition. The file is a row of records, each appended in one write:
//   "SENT <tag> <total> <C or ->"  the first line only: what the messages sent last left, the
//                                  identity of their last file, the running total of the
//                                  sizes, and "C" when the next message continues a split one;
//   "ENTRY <tag> <total> <length>" and <length> bytes: one file's entry, with the header or
//                                  continuation section before it when it begins a message;
//                                  <tag> is the identity of the file's toss ("-": none);
//   "BREAK <length>" and bytes:    the break section that ends a message split off;
//   "PACKET <path>":               the messages above are complete in the packet <path>,
//                                  which is not named yet;
//   "UNSENT":                      that packet was not named; the messages wait still.
// A record cut short by a kill is cut off when the file is read. Once the packet is named, the
// file is replaced by its SENT line alone, so it never grows beyond what waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One message of a report text: its text, and whether it ended with a break (split off).
struct ReportMessage {
    std::string text;
    bool split = false;
};

// What the file of one report holds.
struct ReportText {
    std::string last_tag;    // the identity of the last file entered, "" for none
    int64_t total = 0;       // the sizes of the files entered since the report last went out whole
    bool continued = false;  // the last message was split off: the next begins with continuation
    std::vector<ReportMessage> messages;  // waiting for their packet, in order
    std::string packet;                   // the packet of the last PACKET record not undone
    bool exists = false;                  // the file exists

    // The last message is still open: it takes more entries.
    bool open_message() const { return !messages.empty() && !messages.back().split; }
};

// The file of report definition `i`: "fendo.rp<i>" in the node directory.
std::string report_file_path(int i);
// Reads the file of report `i` into `text` (empty when there is none) and cuts off a record
// that a kill cut short. Returns true, or false with errno when it cannot be read or cut.
bool load_report_file(int i, ReportText* text);
// Appends one file's entry `piece` (with the section that begins its message, if any) under the
// identity `tag` ("" for none), `total` the running total with its size, in one write, and
// enters it in `text`. Returns true, or false with errno (the file as it was).
bool append_report_entry(int i, ReportText* text, const std::string& tag, int64_t total,
                         const std::string& piece);
// Appends the break section `piece`, which ends the open message as split off. As above.
bool append_report_break(int i, ReportText* text, const std::string& piece);
// Appends the record that the messages are complete in the unnamed packet `path`. As above.
bool append_report_packet(int i, ReportText* text, const std::string& path);
// Appends the record that undoes the last PACKET record. As above.
bool append_report_unsent(int i, ReportText* text);
// Replaces the file by its SENT line once the messages went out: their identity and, with
// `continued` (a split), the running total and "C"; without, the total starts again at 0. The
// file is deleted when nothing is left to keep. Returns true, or false with errno.
bool replace_report_file(int i, ReportText* text, bool continued);
// Reads the records of a file's content `data` into `text`; returns the bytes of whole records.
std::size_t parse_report_file(const std::string& data, ReportText* text);
