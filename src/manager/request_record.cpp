/*
 * Keeps answered requests, their replies and the resulting area and node states in one file, so
 * that a run cut short can be completed or undone as a unit. While commands run, the changed tags
 * and addresses are only noted; make_request_record then turns the notes into states,
 * write_request_record puts them on disk, and complete_request_record stores the replies before it
 * touches a request. At the next start finish_cut_requests parses the file and compares its states
 * with the lists in memory, so those lists must be loaded first.
 */
#include "manager/request_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/address_list.h"
#include "core/area.h"
#include "core/config.h"
#include "core/lookup.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "log/log.h"
#include "netmail/msg.h"
#include "netmail/msg_store.h"
#include "screen/window_output.h"
#include "system/run_result.h"

namespace {

// The first line of the record: the file and its format.
constexpr std::string_view RECORD_HEAD = "FENDO REQUESTS 1\n";
// The last thing written; a record without it is refused as not whole.
constexpr std::string_view RECORD_END = "END\n";
// The record holds passwords in its replies.
constexpr mode_t RECORD_PERMS = 0640;

// Only the names are noted, each once; what became of them is looked up when the record is made.
std::vector<std::string> changed_tags;
std::vector<std::string> changed_nodes;  // their addresses with domain
// Set by finish_cut_requests when the record outlives it, and read through
// requests_still_recorded.
bool still_recorded = false;

// Logs and shows `line` as an error and ends the run with `code`.
void report_failure(const std::string& line, int code)
{
    log_print(("ERROR : " + line).c_str(), LOG_ERROR);
    winPrintf("    Error : %s\n", line.c_str());
    note_run_failure(code, line);
}

// The connected systems of `area` as AreaState holds them.
std::string connected_text(AreaRecord* area)
{
    // The text follows the order of the connected list, and databases_hold compares it as plain
    // text, so the same systems in another order count as a different state.
    std::string text;
    Address a;
    for (Address* p = first_addr_in_list(area->connected, &a); p;
         p = next_addr_in_list(area->connected, &a)) {
        char address[64];
        text += (text.empty() ? "" : " ") + std::string(addr2str(address, p, 1));
    }
    return text;
}

// `text` as the record holds a string: its length, a blank, the bytes.
std::string counted(const std::string& text)
{
    // "NEWS" becomes "4 NEWS". With the length in front, the bytes themselves may hold blanks,
    // line ends or NULs, as message replies do.
    return std::to_string(text.size()) + " " + text;
}

// Reads the record's fields from the front of its text; every take fails once one has.
class RecordReader {
public:
    // The reader keeps only a view, so the text must outlive it.
    explicit RecordReader(std::string_view text) : text_(text) {}

    bool ok() const { return ok_; }
    bool at(std::string_view word) const { return ok_ && text_.starts_with(word); }
    // Takes `word` and the blank or line end after it.
    bool take(std::string_view word)
    {
        // The size must be greater than the word's, not equal, because the separator is removed
        // along with it.
        ok_ = ok_ && text_.starts_with(word) && text_.size() > word.size();
        if (ok_)
            text_.remove_prefix(word.size() + 1);
        return ok_;
    }
    // A decimal number and the blank or line end after it.
    unsigned long long number()
    {
        std::size_t end = text_.find_first_of(" \n");
        // The order of the tests matters: end is used as an offset only after npos is ruled out.
        // An empty number fails too.
        ok_ = ok_ && end != 0 && end != std::string_view::npos &&
              std::all_of(text_.begin(), text_.begin() + static_cast<long>(end),
                          [](char c) { return c >= '0' && c <= '9'; });
        if (!ok_)
            return 0;
        unsigned long long n = std::stoull(std::string(text_.substr(0, end)));
        text_.remove_prefix(end + 1);
        return n;
    }
    // A counted string and the blank or line end after it.
    std::string string()
    {
        unsigned long long size = number();
        // A size equal to what is left fails, since the separator after the string would be
        // missing. This also stops a damaged length from reaching past the text.
        ok_ = ok_ && size < text_.size();
        if (!ok_)
            return "";
        std::string s(text_.substr(0, size));
        text_.remove_prefix(size + 1);
        return s;
    }

private:
    std::string_view text_;
    bool ok_ = true;
};

// The record as read from its text; nothing when the text is not a whole record.
std::optional<RequestRecord> parse_record(std::string_view text)
{
    RecordReader in(text);
    RequestRecord record;
    // The head is passed without its line end because take removes that byte itself.
    in.take(RECORD_HEAD.substr(0, RECORD_HEAD.size() - 1));
    // A failed take makes ok() false and so ends the loop; the check after it then rejects the
    // record.
    while (in.ok() && !in.at("END")) {
        if (in.at("AREA ")) {
            in.take("AREA");
            AreaState state;
            state.tag = in.string();
            state.connected = in.string();
            record.areas.push_back(state);
        } else if (in.at("GONE ")) {
            in.take("GONE");
            // The tag alone is stored for a deleted area, so its connected text stays empty.
            record.areas.push_back({in.string(), true, ""});
        } else if (in.at("NODE ")) {
            in.take("NODE");
            NodeState state;
            state.address = in.string();
            state.paused = in.number() != 0;
            record.nodes.push_back(state);
        } else if (in.at("REPLY ")) {
            in.take("REPLY");
            record.replies.push_back(in.string());
        } else if (in.at("REQUEST ")) {
            in.take("REQUEST");
            AnsweredRequest request;
            // The fields must be read in the order write_request_record puts them: attribute,
            // inode, size, path.
            request.attribute = static_cast<uint16_t>(in.number());
            request.inode = static_cast<ino_t>(in.number());
            request.size = static_cast<off_t>(in.number());
            request.path = in.string();
            record.requests.push_back(request);
        } else {
            return std::nullopt;
        }
    }
    // take also wants the byte after END, so a record that lost its final line end is refused.
    if (!in.take("END") || !in.ok())
        return std::nullopt;
    return record;
}

// The node of `address` (with domain) in the node list, or null.
NodeRecord* node_at(const std::string& address)
{
    Address parsed;
    return str2addr(address.c_str(), &parsed) ? find_connected_system(&parsed) : nullptr;
}

// True when the area and node lists hold every state of `record`: fendo.are and fendo.nod
// were saved with them.
bool databases_hold(const RequestRecord& record)
{
    for (const AreaState& state : record.areas) {
        AreaRecord* area = find_area(state.tag.c_str());
        // A deleted area must be absent; any other must exist with exactly the recorded connected
        // text. One mismatch is enough to treat the whole record as not saved.
        if (state.gone ? area != nullptr : !area || connected_text(area) != state.connected)
            return false;
    }
    for (const NodeState& state : record.nodes) {
        const NodeRecord* node = node_at(state.address);
        // A node that has left the list counts as a mismatch, even if it was recorded as not
        // paused.
        if (!node || (node->paused != 0) != state.paused)
            return false;
    }
    return true;
}

// True when `path` is still the request as it was read (not another message of that name).
bool same_request(const AnsweredRequest& request)
{
    struct stat st;
    DosPath found = dos_lookup(request.path, &st);
    // The name alone is not enough, because a later message can take over the name of a deleted
    // one.
    return found.exists && st.st_ino == request.inode && st.st_size == request.size;
}

// Deletes the request, or marks it Received; a failure is reported.
void remove_request(const AnsweredRequest& request)
{
    // A request that is already gone is passed over without a report, so a resumed run can go
    // through the full list again.
    if (!same_request(request))
        return;
    const char* path = request.path.c_str();
    if (cf.mgr_kill_requests) {
        if (dos_remove(request.path) != 0)
            report_failure("Unable to delete " + shown_path(path) + " (" + std::strerror(errno) +
                               "), it will be answered again",
                           EXIT_REQUEST_KEPT);
    } else if (!new_atts(path, static_cast<uint16_t>(request.attribute | MSG_ATTR_RECEIVED))) {
        report_failure(
            "Unable to mark " + shown_path(path) + " as received, it will be answered again",
            EXIT_REQUEST_KEPT);
    }
}

// The subject of the stored message `bytes`, for the messages that name it.
std::string subject_of(const std::string& bytes)
{
    std::size_t at = offsetof(MsgHeader, subject);
    // Bytes shorter than a header have no whole subject field to read.
    if (bytes.size() < sizeof(MsgHeader))
        return "";
    std::string subject = bytes.substr(at, sizeof MsgHeader::subject);
    // A subject that fills its field without a NUL is kept whole, as find then gives npos.
    return subject.substr(0, subject.find('\0'));
}

}  // namespace

void note_changed_area(const std::string& tag)
{
    // An area changed by several commands is noted once, so the record gets one state for it.
    if (std::find(changed_tags.begin(), changed_tags.end(), tag) == changed_tags.end())
        changed_tags.push_back(tag);
}

void note_changed_node(const Address* address)
{
    // The text form with the domain is kept rather than the pointer, so the note does not depend
    // on how long the caller's address lives.
    char text[64];
    std::string noted = addr2str(text, address, 1);
    if (std::find(changed_nodes.begin(), changed_nodes.end(), noted) == changed_nodes.end())
        changed_nodes.push_back(noted);
}

RequestRecord make_request_record(std::vector<AnsweredRequest> requests,
                                  std::vector<std::string> replies)
{
    RequestRecord record;
    for (const std::string& tag : changed_tags) {
        // The state is taken now, after all commands: a tag connected and later deleted in the
        // same run yields a single GONE state.
        AreaRecord* area = find_area(tag.c_str());
        record.areas.push_back({tag, area == nullptr, area ? connected_text(area) : ""});
    }
    // Cleared so that a later record does not repeat these changes.
    changed_tags.clear();
    for (const std::string& address : changed_nodes) {
        const NodeRecord* node = node_at(address);
        record.nodes.push_back({address, node && node->paused});
    }
    changed_nodes.clear();
    record.requests = std::move(requests);
    record.replies = std::move(replies);
    return record;
}

bool write_request_record(const RequestRecord& record)
{
    ReplacementFile out(REQUEST_RECORD_FILE, "wb", Replacing::name, RECORD_PERMS);
    if (!out.ok())
        return false;
    std::string text(RECORD_HEAD);
    // An area NEWS with no connected system gives "AREA 4 NEWS 0 " and a line end; the empty
    // string still has its length and blank, which the reader relies on.
    for (const AreaState& state : record.areas)
        text += state.gone ? "GONE " + counted(state.tag) + "\n"
                           : "AREA " + counted(state.tag) + " " + counted(state.connected) + "\n";
    for (const NodeState& state : record.nodes)
        text += "NODE " + counted(state.address) + " " + (state.paused ? "1" : "0") + "\n";
    // For example "REQUEST 1 77 340 10 /net/5.msg": attribute, inode, size, then the path with its
    // length of 10.
    for (const AnsweredRequest& request : record.requests)
        text += "REQUEST " + std::to_string(request.attribute) + " " +
                std::to_string(request.inode) + " " + std::to_string(request.size) + " " +
                counted(request.path) + "\n";
    FILE* file = out.get();
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // Replies go straight to the file instead of being copied into text first.
    for (const std::string& reply : record.replies) {
        std::string head = "REPLY " + std::to_string(reply.size()) + " ";
        written = written && fwrite(head.data(), 1, head.size(), file) == head.size() &&
                  fwrite(reply.data(), 1, reply.size(), file) == reply.size() &&
                  fputc('\n', file) != EOF;
    }
    written = written && fwrite(RECORD_END.data(), 1, RECORD_END.size(), file) == RECORD_END.size();
    // commit is reached only when every write was complete.
    return written && out.commit();
}

bool complete_request_record(const RequestRecord& record, bool resumed)
{
    for (const std::string& reply : record.replies) {
        // Only a resumed step can meet replies that the earlier run had stored before it was cut,
        // so a first pass does not look for them.
        if (resumed && msg_already_stored(reply))
            continue;
        if (!store_msg_bytes(reply)) {
            report_failure("Unable to store the reply \"" + subject_of(reply) + "\" (" +
                               msg_store_failure() + "); it is kept in " + REQUEST_RECORD_FILE +
                               " for the next run",
                           EXIT_REQUEST_KEPT);
            // Leaves before any request is removed and with the record still there, so the next
            // run can take up the remaining replies.
            return false;
        }
    }
    // Reached only once every reply is stored. A request that cannot be removed is reported but
    // does not hold up the others or the deletion of the record.
    for (const AnsweredRequest& request : record.requests)
        remove_request(request);
    return drop_request_record();
}

bool drop_request_record()
{
    remove_replacement_leftovers(REQUEST_RECORD_FILE, Replacing::name);
    // A record that does not exist counts as dropped.
    if (dos_remove(REQUEST_RECORD_FILE) == 0 || errno == ENOENT)
        return true;
    report_failure(
        std::string("Unable to delete ") + REQUEST_RECORD_FILE + " (" + std::strerror(errno) + ")",
        EXIT_REQUEST_KEPT);
    return false;
}

void finish_cut_requests()
{
    remove_msg_leftovers();
    // Without a record no step was under way, so there are only temporary files to clear.
    if (!dos_exists(REQUEST_RECORD_FILE)) {
        remove_replacement_leftovers(REQUEST_RECORD_FILE, Replacing::name);
        return;
    }
    DosFileType type;
    std::optional<std::string> text = dos_read_regular(REQUEST_RECORD_FILE, &type);
    // Text that could not be read and text that does not parse both end up as an empty record and
    // are treated alike.
    std::optional<RequestRecord> record = text ? parse_record(*text) : std::nullopt;
    if (!record) {
        report_failure(std::string(REQUEST_RECORD_FILE) +
                           " is damaged and was deleted: its requests are answered again",
                       EXIT_REQUEST_KEPT);
        drop_request_record();
        return;
    }
    // The replies announce changes that the lists do not show, so they must not be stored;
    // dropping the record lets the requests be answered afresh.
    if (!databases_hold(*record)) {
        log_print(
            "Requests of a run cut short before fendo.are and fendo.nod held their changes are "
            "answered again",
            LOG_ALWAYS);
        // If the record cannot be deleted, the flag holds back new requests for this run.
        still_recorded = !drop_request_record();
        return;
    }
    log_print("Finishing the requests answered by an earlier run", LOG_ALWAYS);
    winPrintf("Finishing the requests answered by an earlier run\n");
    // Passing true makes the step look for replies that are stored already, which avoids sending
    // them twice.
    still_recorded = !complete_request_record(*record, true);
}

bool requests_still_recorded()
{
    return still_recorded;
}
