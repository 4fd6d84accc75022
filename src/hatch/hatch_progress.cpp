#include "hatch/hatch_progress.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "dosfs/record_file.h"
#include "log/log.h"
#include "screen/window_output.h"
#include "tic/toss_progress.h"

namespace {

RecordFile record;
HatchIdentity this_hatch;
std::string this_id;                // the identity of this run's hatch, once the record holds it
std::unique_ptr<HatchRecord> held;  // what the record held when opened, null for no hatch
bool resumed = false;               // it held this run's hatch

// `value` with '%', control characters and DEL as %XX, so that a line holds it whole; with
// `blank` blanks too, so that a blank can separate it from the next value.
std::string escaped(const std::string& value, bool blank = false)
{
    std::string out;
    for (unsigned char c : value) {
        if (c == '%' || c < 0x20 || c == 0x7F || (blank && c == ' ')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value that `escaped` wrote as `text`; false when `text` is no such value.
bool unescaped(const std::string& text, std::string* value)
{
    value->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *value += text[i];
            continue;
        }
        int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low < 0)
            return false;
        *value += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string line(const char* key, const std::string& value)
{
    return std::string(key) + " " + escaped(value) + "\n";
}

// The value of `text` after "KEY ", when `text` starts with it and holds a value escaped.
bool value_of(const std::string& text, const char* key, std::string* value)
{
    std::string prefix = std::string(key) + " ";
    return text.compare(0, prefix.size(), prefix) == 0 &&
           unescaped(text.substr(prefix.size()), value);
}

// "address tic" of a TIC line, each escaped with its blanks.
bool parse_tic(const std::string& text, HatchTic* tic)
{
    std::size_t blank = text.find(' ');
    return blank != std::string::npos && unescaped(text.substr(0, blank), &tic->address) &&
           unescaped(text.substr(blank + 1), &tic->tic);
}

bool parse_file_data(const std::string& value, HatchIdentity* hatch)
{
    std::istringstream in(value);
    return static_cast<bool>(in >> hatch->size >> std::hex >> hatch->crc) && in.eof();
}

// Shows and logs a failed use of the record.
void record_failed(const char* what, int error)
{
    std::string text = std::string("Unable to ") + what + " " + HATCH_PROGRESS_FILE + " (" +
                       std::strerror(error) + ")";
    winPrintf(" Error : %s\n", text.c_str());
    log_print(("ERROR : " + text).c_str(), LOG_ERROR);
}

}  // namespace

std::string hatch_record_head(const HatchIdentity& hatch, const std::string& id)
{
    char data[48];
    std::snprintf(data, sizeof data, "%lld %lX", static_cast<long long>(hatch.size),
                  static_cast<unsigned long>(hatch.crc));
    std::string text = line("ID", id) + line("AREA", hatch.area) + line("FILE", hatch.file) +
                       line("DATA", data) + line("DESC", hatch.desc);
    for (const std::string& long_desc : hatch.long_desc)
        text += line("LDESC", long_desc);
    // The head's last line: a head cut before it is no hatch.
    return text + line("REPLACES", hatch.replaces);
}

std::string hatch_record_tic(const std::string& address, const std::string& tic)
{
    return "TIC " + escaped(address, true) + " " + escaped(tic, true) + "\n";
}

std::string hatch_record_served(const std::string& address)
{
    return line("SENT", address);
}

std::unique_ptr<HatchRecord> parse_hatch_record(const std::string& text)
{
    auto parsed = std::make_unique<HatchRecord>();
    // Each line of the head, once seen.
    bool id = false, area = false, file = false, data = false, desc = false, replaces = false;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string entry(text, at, end - at);
        std::string value;
        HatchTic tic;
        HatchIdentity& hatch = parsed->hatch;
        if (value_of(entry, "ID", &parsed->id))
            id = true;
        else if (value_of(entry, "AREA", &hatch.area))
            area = true;
        else if (value_of(entry, "FILE", &hatch.file))
            file = true;
        else if (value_of(entry, "DATA", &value))
            data = parse_file_data(value, &hatch);
        else if (value_of(entry, "DESC", &hatch.desc))
            desc = true;
        else if (value_of(entry, "LDESC", &value))
            hatch.long_desc.push_back(value);
        else if (value_of(entry, "REPLACES", &hatch.replaces))
            replaces = true;
        else if (value_of(entry, "SENT", &value))
            parsed->served.push_back(value);
        else if (entry.starts_with("TIC ") && parse_tic(entry.substr(4), &tic))
            parsed->tics.push_back(tic);
    }
    if (!(id && area && file && data && desc && replaces))
        return nullptr;
    return parsed;
}

int hatch_progress_open(const HatchIdentity& hatch)
{
    this_hatch = hatch;
    if (!record.open(HATCH_PROGRESS_FILE)) {
        record_failed("read", errno);
        return 0;
    }
    held = parse_hatch_record(record.held());
    resumed = held && held->hatch == hatch;
    this_id = resumed ? held->id : "";
    return 1;
}

bool hatch_progress_resumed()
{
    return resumed;
}

bool hatch_progress_served(const std::string& address)
{
    if (!resumed)
        return false;
    for (const std::string& served : held->served)
        if (served == address)
            return true;
    return false;
}

int hatch_progress_start()
{
    if (resumed)
        return 1;
    this_id = new_toss_id();
    // Another hatch's systems are forgotten first: a cut write must not leave them to this one.
    if ((!record.held().empty() && !record.clear()) ||
        !record.append(hatch_record_head(this_hatch, this_id))) {
        record_failed("write", errno);
        return 0;
    }
    return 1;
}

int hatch_progress_tic(const std::string& address, const std::string& tic)
{
    if (record.append(hatch_record_tic(address, tic)))
        return 1;
    record_failed("write", errno);
    return 0;
}

std::vector<std::string> hatch_progress_tics(const std::string& address)
{
    std::vector<std::string> tics;
    if (!resumed)
        return tics;
    for (const HatchTic& tic : held->tics)
        if (tic.address == address)
            tics.push_back(tic.tic);
    return tics;
}

int hatch_progress_note(const std::string& address)
{
    if (record.append(hatch_record_served(address)))
        return 1;
    record_failed("write", errno);
    return 0;
}

int hatch_progress_clear()
{
    held.reset();
    resumed = false;
    if (record.clear())
        return 1;
    record_failed("empty", errno);
    return 0;
}

const std::string& hatch_progress_id()
{
    return this_id;
}
