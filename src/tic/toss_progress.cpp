#include "tic/toss_progress.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "dosfs/record_file.h"
#include "tic/write_failure.h"

namespace {

RecordFile record;
std::unique_ptr<TossProgress> pending;
// The record describes a toss: one started in this run, or the pending one.
bool active = false;

// The line "KEY value\n"; a value never holds a line end (one would end the line early).
std::string line(const char* key, const std::string& value)
{
    std::string text = std::string(key) + " " + value;
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text + "\n";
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

}  // namespace

std::unique_ptr<TossProgress> parse_progress(const std::string& text)
{
    auto toss = std::make_unique<TossProgress>();
    std::size_t at = 0;
    // The area of the TO lines that follow a FOR line.
    std::string area;
    // Only whole lines count: a write cut short leaves no line end.
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string entry(text, at, end - at);
        std::string value;
        ProgressSend send;
        if (value_of(entry, "FOR", &value))
            area = value;
        else if (value_of(entry, "TO", &value)) {
            parse_to(value, area, &send);
            toss->sends.push_back(send);
        } else if (value_of(entry, "ID", &value))
            toss->id = value;
        else if (value_of(entry, "TIC", &value))
            toss->tic_name = value;
        else if (value_of(entry, "DEST", &value))
            toss->dest = value;
        else if (value_of(entry, "LIST", &value))
            toss->entry = value;
        else if (value_of(entry, "RA", &value))
            toss->has_ra = parse_ra(value, &toss->ra);
        else if (value_of(entry, "SEND", &value) && parse_send(value, &send))
            toss->sends.push_back(send);
    }
    if (toss->tic_name.empty() || toss->dest.empty())
        return nullptr;
    return toss;
}

int progress_open()
{
    if (!record.open(PROGRESS_FILE)) {
        toss_write_failed(std::string("Unable to open ") + PROGRESS_FILE, errno);
        return 0;
    }
    pending = parse_progress(record.held());
    active = pending != nullptr;
    if (!pending && !record.held().empty() && !record.clear()) {
        toss_write_failed(std::string("Unable to empty ") + PROGRESS_FILE, errno);
        return 0;
    }
    return 1;
}

std::string new_toss_id()
{
    static unsigned count = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char id[64];
    std::snprintf(id, sizeof id, "%llx.%06lx.%x.%x", static_cast<unsigned long long>(now.tv_sec),
                  static_cast<unsigned long>(now.tv_nsec / 1000), static_cast<unsigned>(getpid()),
                  ++count);
    return id;
}

const TossProgress* progress_pending()
{
    return pending.get();
}

int progress_start(const TossProgress& toss)
{
    std::string text = line("TIC", toss.tic_name);
    if (!toss.id.empty())
        text += line("ID", toss.id);
    text += line("DEST", toss.dest);
    if (!toss.entry.empty())
        text += line("LIST", toss.entry);
    if (toss.has_ra)
        text += line("RA", std::to_string(toss.ra.hdr) + " " + std::to_string(toss.ra.idx) + " " +
                               std::to_string(toss.ra.txt));
    if (record.append(text)) {
        active = true;
        return 1;
    }
    int error = errno;
    record.clear();
    toss_write_failed(std::string("Unable to write ") + PROGRESS_FILE, error);
    return 0;
}

int progress_send(const std::string& area, const std::string& address, const std::string& tic)
{
    if (!active)
        return 1;
    // The tag may hold blanks, so it has a line of its own; both go out in one write.
    std::string value = address + (tic.empty() ? "" : " " + tic);
    if (record.append(line("FOR", area) + line("TO", value)))
        return 1;
    toss_write_failed(std::string("Unable to write ") + PROGRESS_FILE, errno);
    return 0;
}

ProgressSent progress_sent(const std::string& area, const std::string& address, std::string* tic)
{
    if (!pending)
        return ProgressSent::not_yet;
    // A system has more than one line when a TIC name it was given was taken meanwhile by
    // another file; its last line counts.
    const std::vector<ProgressSend>& sends = pending->sends;
    for (std::size_t i = sends.size(); i-- > 0;) {
        if (sends[i].area != area || sends[i].address != address)
            continue;
        if (i + 1 < sends.size())
            return ProgressSent::done;
        *tic = sends[i].tic;
        return ProgressSent::again;
    }
    return ProgressSent::not_yet;
}

int progress_clear()
{
    pending.reset();
    if (!active)
        return 1;
    active = false;
    if (record.clear())
        return 1;
    toss_write_failed(std::string("Unable to empty ") + PROGRESS_FILE, errno);
    return 0;
}
