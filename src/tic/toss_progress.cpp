#include "tic/toss_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "dosfs/record_file.h"
#include "tic/write_failure.h"

namespace {

RecordFile record;
std::unique_ptr<TossProgress> pending;
// The record's last entry describes the TIC being tossed: one started in this run, or the
// pending one.
bool active = false;
// The record holds something: it was found so, or this run wrote to it.
bool filled = false;
// What the record holds ends with a whole line (or is empty), so a new line starts afresh.
bool whole_lines = true;

// The line "KEY value\n"; a value never holds a line end (one would end the line early).
// Appends `value` in lower-case hex to `text`, padded with zeros to at least `width` digits.
void put_hex(std::string* text, unsigned long long value, std::size_t width)
{
    char digits[24];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::size_t size = static_cast<std::size_t>(end.ptr - digits);
    if (size < width)
        text->append(width - size, '0');
    text->append(digits, size);
}

// Appends the line "KEY value" to `text`, line breaks in the value made blanks.
void add_line(std::string* text, const char* key, std::initializer_list<std::string_view> value)
{
    text->append(key).push_back(' ');
    for (std::string_view part : value)
        for (char c : part)
            text->push_back(c == '\n' || c == '\r' ? ' ' : c);
    text->push_back('\n');
}

// Appends the list entry `entry`: its line as a LIST line, each continuation line under it as
// a MORE line; nothing for an entry that is "".
void add_entry_lines(std::string* text, const std::string& entry)
{
    const char* key = "LIST";
    for (std::size_t at = 0; at < entry.size();) {
        std::size_t end = std::min(entry.find('\n', at), entry.size());
        add_line(text, key, {std::string_view(entry).substr(at, end - at)});
        key = "MORE";
        at = end + 1;
    }
}

// The value of `text` after "KEY ", when `text` starts with it.
bool value_of(const std::string& text, const char* key, std::string* value)
{
    std::string prefix = std::string(key) + " ";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    *value = text.substr(prefix.size());
    return true;
}

// True when `word` has the form of a system's address: "zone:net/node", an optional ".point"
// and "@domain"; an area tag seldom has.
bool address_form(const std::string& word)
{
    std::size_t colon = word.find(':');
    std::size_t slash = word.find('/');
    if (colon == std::string::npos || colon == 0 || slash == std::string::npos || slash < colon + 2)
        return false;
    std::size_t end = word.find_first_of(".@", slash);
    if (end == std::string::npos)
        end = word.size();
    auto digits = [&](std::size_t from, std::size_t to) {
        if (from >= to)
            return false;
        for (std::size_t i = from; i < to; ++i)
            if (word[i] < '0' || word[i] > '9')
                return false;
        return true;
    };
    return digits(0, colon) && digits(colon + 1, slash) && digits(slash + 1, end);
}

// "address tic" of a TO line: the address holds no blank, the TIC's path is the rest.
void parse_to(const std::string& value, const std::string& area, ProgressSend* send)
{
    std::size_t blank = value.find(' ');
    send->area = area;
    send->address = value.substr(0, blank);
    send->tic = blank == std::string::npos ? "" : value.substr(blank + 1);
}

// "area address tic" of a SEND line, as earlier versions wrote it: the address is the first
// word after the tag's first one that has the form of an address, so a tag that holds blanks
// is read whole unless a word of it looks like an address; the TIC's path is the rest.
bool parse_send(const std::string& value, ProgressSend* send)
{
    std::size_t first = value.find(' ');
    if (first == std::string::npos)
        return false;
    std::size_t at = first;
    for (;;) {
        std::size_t next = value.find(' ', at + 1);
        std::string word = value.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        if (address_form(word) || next == std::string::npos) {
            // Without a word of that form the second word is taken, as those versions did.
            if (!address_form(word))
                at = first;
            break;
        }
        at = next;
    }
    send->area = value.substr(0, at);
    std::size_t end = value.find(' ', at + 1);
    if (end == std::string::npos) {
        send->address = value.substr(at + 1);
        return true;
    }
    send->address = value.substr(at + 1, end - at - 1);
    send->tic = value.substr(end + 1);
    return true;
}

bool parse_ra(const std::string& value, RaSizes* sizes)
{
    std::istringstream in(value);
    return static_cast<bool>(in >> sizes->hdr >> sizes->idx >> sizes->txt);
}

// The first line of an entry of this version: "TOSS <size> <CRC> <TIC name>".
bool parse_toss_line(const std::string& value, TossProgress* toss)
{
    std::size_t first = value.find(' ');
    std::size_t second = first == std::string::npos ? first : value.find(' ', first + 1);
    if (second == std::string::npos)
        return false;
    char* end = nullptr;
    std::string size(value, 0, first);
    std::string crc(value, first + 1, second - first - 1);
    toss->tic_size = std::strtoull(size.c_str(), &end, 10);
    if (size.empty() || *end)
        return false;
    toss->tic_crc = static_cast<uint32_t>(std::strtoul(crc.c_str(), &end, 16));
    if (crc.empty() || *end)
        return false;
    toss->tic_name = value.substr(second + 1);
    return !toss->tic_name.empty();
}

// Where the last entry of `text` begins: its "TIC" or "TOSS" line; npos without one. Only
// whole lines count.
std::size_t last_entry(const std::string& text)
{
    std::size_t found = std::string::npos;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        if (text.compare(at, 4, "TIC ") == 0 || text.compare(at, 5, "TOSS ") == 0)
            found = at;
    return found;
}

// Notes a system of a line after the END line: a new name of a planned system, or a system
// the entry did not plan.
void add_reached(TossProgress* toss, const ProgressSend& send)
{
    for (ProgressSend& planned : toss->sends)
        if (planned.area == send.area && planned.address == send.address) {
            planned.tic = send.tic;
            planned.reached = true;
            return;
        }
    toss->sends.push_back(send);
    toss->sends.back().reached = true;
}

// What the record alone says of the systems of a planned entry: every system before the last
// one reached is done, that one is served again, the others are not known to be served.
void sent_by_record(TossProgress* toss)
{
    std::size_t last = toss->sends.size();
    for (std::size_t i = 0; i < toss->sends.size(); ++i)
        if (toss->sends[i].reached)
            last = i;
    for (std::size_t i = 0; i < toss->sends.size(); ++i)
        toss->sends[i].sent = last == toss->sends.size() || i > last ? ProgressSent::not_yet
                              : i < last                             ? ProgressSent::done
                                                                     : ProgressSent::again;
}

}  // namespace

std::unique_ptr<TossProgress> parse_progress(const std::string& text)
{
    std::size_t at = last_entry(text);
    if (at == std::string::npos)
        return nullptr;
    auto toss = std::make_unique<TossProgress>();
    // The area of the TO lines that follow a FOR line.
    std::string area;
    // An entry of this version is whole once its END line is there; lines after it are of
    // systems reached later.
    bool ended = false;
    // Only whole lines count: a write cut short leaves no line end.
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string entry(text, at, end - at);
        std::string value;
        ProgressSend send;
        if (value_of(entry, "TOSS", &value))
            toss->planned = parse_toss_line(value, toss.get());
        else if (entry == "END")
            ended = true;
        else if (value_of(entry, "FOR", &value))
            area = value;
        else if (value_of(entry, "TO", &value)) {
            parse_to(value, area, &send);
            if (ended)
                add_reached(toss.get(), send);
            else
                toss->sends.push_back(send);
        } else if (value_of(entry, "ID", &value))
            toss->id = value;
        else if (value_of(entry, "TIC", &value))
            toss->tic_name = value;
        else if (value_of(entry, "DEST", &value))
            toss->dest = value;
        else if (value_of(entry, "LIST", &value))
            toss->entry = value;
        else if (value_of(entry, "MORE", &value))
            toss->entry += "\n" + value;
        else if (value_of(entry, "RA", &value))
            toss->has_ra = parse_ra(value, &toss->ra);
        else if (value_of(entry, "SEND", &value) && parse_send(value, &send))
            toss->sends.push_back(send);
    }
    if (toss->tic_name.empty() || toss->dest.empty() || (toss->planned && !ended))
        return nullptr;
    if (toss->planned)
        sent_by_record(toss.get());
    return toss;
}

int progress_open()
{
    if (!record.open(PROGRESS_FILE)) {
        toss_write_failed(std::string("Unable to open ") + PROGRESS_FILE, errno);
        return 0;
    }
    const std::string& held = record.held();
    pending = parse_progress(held);
    active = pending != nullptr;
    filled = !held.empty();
    whole_lines = held.empty() || held.back() == '\n';
    return 1;
}

std::string new_toss_id()
{
    static unsigned count = 0;
    static const pid_t pid = getpid();  // a run does not fork
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // "seconds.microseconds.pid.count" in hex, the microseconds in six digits.
    std::string id;
    id.reserve(40);
    put_hex(&id, static_cast<unsigned long long>(now.tv_sec), 1);
    id.push_back('.');
    put_hex(&id, static_cast<unsigned long long>(now.tv_nsec / 1000), 6);
    id.push_back('.');
    put_hex(&id, static_cast<unsigned>(pid), 1);
    id.push_back('.');
    put_hex(&id, ++count, 1);
    return id;
}

const TossProgress* progress_pending()
{
    return pending.get();
}

void progress_forget()
{
    pending.reset();
    active = false;
}

namespace {

// Appends `text` to the record, after a line end when what it holds does not end with one.
bool append(const std::string& text)
{
    filled = true;
    if (record.append(whole_lines ? text : "\n" + text)) {
        whole_lines = true;
        return true;
    }
    whole_lines = false;
    return false;
}

// Appends the lines of one system to `text`.
void add_send_lines(std::string* text, const std::string& area, const std::string& address,
                    const std::string& tic)
{
    // The tag may hold blanks, so it has a line of its own.
    add_line(text, "FOR", {area});
    if (tic.empty())
        add_line(text, "TO", {address});
    else
        add_line(text, "TO", {address, " ", tic});
}

}  // namespace

int progress_start(const TossProgress& toss)
{
    char identity[48];
    std::snprintf(identity, sizeof identity, "%llu %08lX ",
                  static_cast<unsigned long long>(toss.tic_size),
                  static_cast<unsigned long>(toss.tic_crc));
    std::string text;
    text.reserve(256);
    add_line(&text, "TOSS", {identity, toss.tic_name});
    if (!toss.id.empty())
        add_line(&text, "ID", {toss.id});
    add_line(&text, "DEST", {toss.dest});
    add_entry_lines(&text, toss.entry);
    if (toss.has_ra)
        add_line(&text, "RA",
                 {std::to_string(toss.ra.hdr), " ", std::to_string(toss.ra.idx), " ",
                  std::to_string(toss.ra.txt)});
    for (const ProgressSend& send : toss.sends)
        add_send_lines(&text, send.area, send.address, send.tic);
    text += "END\n";
    if (append(text)) {
        active = true;
        return 1;
    }
    int error = errno;
    // Entries before it are of finished TICs: nothing of them is needed.
    if (record.clear()) {
        filled = false;
        whole_lines = true;
    }
    active = false;
    toss_write_failed(std::string("Unable to write ") + PROGRESS_FILE, error);
    return 0;
}

int progress_send(const std::string& area, const std::string& address, const std::string& tic)
{
    if (!active)
        return 1;
    // Both lines go out in one write.
    std::string text;
    add_send_lines(&text, area, address, tic);
    if (append(text))
        return 1;
    toss_write_failed(std::string("Unable to write ") + PROGRESS_FILE, errno);
    return 0;
}

ProgressSent progress_sent(const std::string& area, const std::string& address, std::string* tic)
{
    if (!pending)
        return ProgressSent::not_yet;
    const std::vector<ProgressSend>& sends = pending->sends;
    for (std::size_t i = sends.size(); i-- > 0;) {
        if (sends[i].area != area || sends[i].address != address)
            continue;
        *tic = sends[i].tic;
        if (pending->planned)
            return sends[i].sent;
        // An earlier version noted each system as it came to it; a system has more than one
        // line when a TIC name it was given was taken meanwhile by another file: its last
        // line counts.
        return i + 1 < sends.size() ? ProgressSent::done : ProgressSent::again;
    }
    return ProgressSent::not_yet;
}

const ProgressSend* progress_recorded(const std::string& area, const std::string& address)
{
    if (!pending)
        return nullptr;
    for (std::size_t i = pending->sends.size(); i-- > 0;)
        if (pending->sends[i].area == area && pending->sends[i].address == address)
            return &pending->sends[i];
    return nullptr;
}

void progress_judge(const std::function<SendSigns(const ProgressSend&)>& signs)
{
    if (!pending || !pending->planned)
        return;
    std::vector<ProgressSend>& sends = pending->sends;
    std::vector<SendSigns> seen;
    std::size_t last = sends.size();
    for (std::size_t i = 0; i < sends.size(); ++i) {
        seen.push_back(signs(sends[i]));
        if (seen[i].begun || seen[i].attached || sends[i].reached)
            last = i;
    }
    for (std::size_t i = 0; i < sends.size(); ++i) {
        if (last == sends.size() || i > last)
            sends[i].sent = ProgressSent::not_yet;
        else if (i < last || seen[i].attached)
            sends[i].sent = ProgressSent::done;
        else
            sends[i].sent = ProgressSent::again;
    }
}

int progress_end_tic(bool failed)
{
    bool written = active;
    progress_forget();
    if (!failed || !written)
        return 1;
    return progress_clear();
}

int progress_clear()
{
    progress_forget();
    if (!filled)
        return 1;
    if (record.clear()) {
        filled = false;
        whole_lines = true;
        return 1;
    }
    toss_write_failed(std::string("Unable to empty ") + PROGRESS_FILE, errno);
    return 0;
}
