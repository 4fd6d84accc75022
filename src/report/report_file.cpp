/*
 * Keeps each report's text as a journal of records and rebuilds the in-memory ReportText by
 * replaying it. The append functions write a record first and change the memory only when that
 * succeeded, using the same enter_ helpers as the replay for entries and breaks, so both end in
 * the same state. Loading cuts off an incomplete tail before anything is appended. Once its
 * content is no longer needed, replace_report_file shrinks the journal to a single SENT record or
 * removes it.
 */
#include "report/report_file.h"

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "dosfs/dos_append.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"

namespace {

// A tag as a record holds it: "-" for none.
std::string tag_word(const std::string& tag)
{
    // Records are read word by word, so an empty tag would make the total be read as the tag. For
    // the same reason a tag must not contain white space.
    return tag.empty() ? "-" : tag;
}

std::string tag_of(const std::string& word)
{
    return word == "-" ? "" : word;
}

bool append(int i, const std::string& record)
{
    return dos_append(report_file_path(i), record.data(), record.size()) == 0;
}

// Takes the `length` bytes after the record line ending at `end` into `piece`; false when the
// file ends before them.
bool take_bytes(const std::string& data, std::size_t* at, long long length, std::string* piece)
{
    // Comparing with the bytes left, rather than adding to the position, cannot overflow on a huge
    // length; a negative one is refused before the cast.
    if (length < 0 || static_cast<unsigned long long>(length) > data.size() - *at)
        return false;
    *piece = data.substr(*at, static_cast<std::size_t>(length));
    *at += static_cast<std::size_t>(length);
    return true;
}

void enter_entry(ReportText* text, const std::string& tag, int64_t total, const std::string& piece)
{
    if (!text->open_message())
        text->messages.push_back({});
    text->messages.back().text += piece;
    text->last_tag = tag;
    // The total in a record is the new running value, not an amount to add.
    text->total = total;
    text->continued = false;
}

void enter_break(ReportText* text, const std::string& piece)
{
    if (!text->open_message())
        text->messages.push_back({});
    text->messages.back().text += piece;
    // The split closes this message, and `continued` stays set until the next entry is entered.
    text->messages.back().split = true;
    text->continued = true;
}

}  // namespace

std::string report_file_path(int i)
{
    return "fendo.rp" + std::to_string(i);
}

std::size_t parse_report_file(const std::string& data, ReportText* text)
{
    *text = ReportText();
    text->exists = true;
    std::size_t at = 0;
    std::size_t valid = 0;
    // `valid` moves up only when a record was taken whole, since a break skips the loop's last
    // step. With "UNSENT\n" followed by "ENTRY a 5 10\nabc", the second record lacks 7 of its 10
    // bytes, so 7 is returned, the length of the first.
    for (std::size_t end; (end = data.find('\n', at)) != std::string::npos; valid = at) {
        std::istringstream line(data.substr(at, end - at));
        at = end + 1;
        std::string key;
        line >> key;
        std::string tag;
        std::string piece;
        long long total = 0;
        long long length = 0;
        // SENT sets the starting state and is accepted only as the first record; later it ends the
        // parse like an unknown key.
        if (key == "SENT" && valid == 0) {
            std::string more;
            if (!(line >> tag >> total >> more))
                break;
            text->last_tag = tag_of(tag);
            text->total = total;
            text->continued = more == "C";
        } else if (key == "ENTRY") {
            if (!(line >> tag >> total >> length) || !take_bytes(data, &at, length, &piece))
                break;
            enter_entry(text, tag_of(tag), total, piece);
        } else if (key == "BREAK") {
            if (!(line >> length) || !take_bytes(data, &at, length, &piece))
                break;
            enter_break(text, piece);
        } else if (key == "PACKET") {
            // Cut from the raw line instead of the word stream, so that a path with spaces
            // survives; 7 is the length of "PACKET ".
            std::string record = data.substr(valid, end - valid);
            if (record.size() <= 7)
                break;
            text->packet = record.substr(7);
        } else if (key == "UNSENT") {
            text->packet.clear();
        } else {
            break;
        }
    }
    return valid;
}

bool load_report_file(int i, ReportText* text)
{
    *text = ReportText();
    std::string path = report_file_path(i);
    // A report without a file is not an error: its text is simply empty.
    if (!dos_exists(path))
        return true;
    DosFileType type;
    std::optional<std::string> data = dos_read_regular(path, &type);
    if (!data) {
        // For a regular file the errno of the failed read is kept.
        if (type != DosFileType::regular)
            errno = EINVAL;
        return false;
    }
    std::size_t valid = parse_report_file(*data, text);
    // Without the cut, later records would land behind the broken one and the next parse would
    // stop before reaching them.
    return valid == data->size() || dos_truncate(path, static_cast<long long>(valid)) == 0;
}

bool append_report_entry(int i, ReportText* text, const std::string& tag, int64_t total,
                         const std::string& piece)
{
    // The byte count lets the piece hold line ends of its own: no tag, total 1500 and "abc\n" give
    // "ENTRY - 1500 4\nabc\n".
    std::string record = "ENTRY " + tag_word(tag) + " " + std::to_string(total) + " " +
                         std::to_string(piece.size()) + "\n" + piece;
    if (!append(i, record))
        return false;
    text->exists = true;
    enter_entry(text, tag, total, piece);
    return true;
}

bool append_report_break(int i, ReportText* text, const std::string& piece)
{
    if (!append(i, "BREAK " + std::to_string(piece.size()) + "\n" + piece))
        return false;
    enter_break(text, piece);
    return true;
}

bool append_report_packet(int i, ReportText* text, const std::string& path)
{
    // A path with a line end could not be read back; such a packet is never named.
    if (path.find('\n') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    if (!append(i, "PACKET " + path + "\n"))
        return false;
    text->packet = path;
    return true;
}

bool append_report_unsent(int i, ReportText* text)
{
    if (!append(i, "UNSENT\n"))
        return false;
    text->packet.clear();
    return true;
}

bool replace_report_file(int i, ReportText* text, bool continued)
{
    // The memory is reset before the file is touched, so the messages are gone from `text` even
    // when false is returned.
    text->messages.clear();
    text->packet.clear();
    text->continued = continued;
    if (!continued)
        text->total = 0;
    std::string path = report_file_path(i);
    // With no tag to recognise a repeated toss by and no split to continue, there is nothing to
    // remember and the file can go.
    if (text->last_tag.empty() && !continued) {
        text->exists = false;
        return !dos_exists(path) || dos_remove(path) == 0;
    }
    ReplacementFile file(path, "wb", Replacing::name);
    if (!file.ok())
        return false;
    std::fprintf(file.get(), "SENT %s %lld %s\n", tag_word(text->last_tag).c_str(),
                 static_cast<long long>(text->total), continued ? "C" : "-");
    return file.commit() == 1;
}
