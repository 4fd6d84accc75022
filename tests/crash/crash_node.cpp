/*
 * Sets up a node with downlinks, areas and inbound files, and afterwards judges from the files on
 * disk whether the work on them came out right. The constructor makes the plan and the databases
 * once; reset() puts the directories back to the starting state, and broken_rules() compares the
 * result with the plan. What should be placed, listed, forwarded and announced is derived from
 * DOWNLINKS, AREAS, files_, waiting_ and requests_, so a change to these tables changes the checks
 * too. Broken rules are collected as texts, which rules_text() shortens for output.
 */
#include "crash_node.h"

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "core/area_file.h"
#include "manager/request_record.h"
#include "report/report_file.h"
#include "support/area_connections.h"
#include "support/report_packets.h"
#include "tic/file_wait.h"
#include "tic/toss_progress.h"

namespace fs = std::filesystem;

namespace {

// The directories of the node a run writes into (the areas' directories come on top).
constexpr const char* RUN_DIRS[] = {"inbound",  "ticout",  "dupes",   "holding",
                                    "outbound", "netmail", "newareas"};

// The first word of a line of a list or dupe file.
std::string first_word(const std::string& line)
{
    // A line without a blank is returned whole, because find then gives npos.
    return line.substr(0, line.find(' '));
}

const AreaPlan& area_plan(const std::string& tag)
{
    for (const AreaPlan& area : CrashNode::AREAS)
        if (tag == area.tag)
            return area;
    // A tag missing from AREAS is a mistake in the tables, so it ends the run at once instead of
    // being reported as a broken rule.
    throw std::logic_error("no area " + tag);
}

// The areas a file of `tag` is forwarded for: the area and its secondary chain.
std::vector<const AreaPlan*> area_chain(const std::string& tag)
{
    // Follows the secondary tags until one is empty: RICH gives RICH and CHAIN, PASS gives just
    // PASS. The secondaries in AREAS must not form a loop, or this would not end.
    std::vector<const AreaPlan*> chain{&area_plan(tag)};
    while (*chain.back()->secondary)
        chain.push_back(&area_plan(chain.back()->secondary));
    return chain;
}

// Where the file of an area of `tag` is placed, relative to the node directory.
std::string placement_dir(const std::string& tag)
{
    return area_plan(tag).passthru ? "holding" : "areas/" + tag;
}

// The value of the TIC line "KEY value" in `lines`, "" when there is none.
std::string tic_value(const std::vector<std::string>& lines, const std::string& key)
{
    // Each line is copied because a trailing carriage return is cut off. The blank after the key
    // keeps a longer keyword with the same beginning from matching, and the first match wins.
    for (std::string line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(key + " "))
            return line.substr(key.size() + 1);
    }
    return "";
}

// The downlink that sends the FenMan requests, and the password of its subject line.
constexpr const char* MANAGING = "2:280/6";
// Must agree with the node number in MANAGING, as the message carries the number and the subject
// carries the address text.
constexpr int16_t MANAGING_NODE = 6;

// A request of MANAGING to FenMan at our address, of the one command `command`.
StoredMsgText request_of(const std::string& command)
{
    StoredMsgText msg;
    // The same "PW" and address that the constructor gives the downlink as password; the two must
    // change together.
    msg.subject = std::string("PW") + MANAGING;
    msg.orig_net = 280;
    msg.orig_node = MANAGING_NODE;
    msg.dest_net = 280;
    msg.dest_node = 1;
    msg.lines = {command};
    return msg;
}

// True when `line` says that the area of `tag` has the result `result`, as a reply puts it.
bool result_line(const std::string& line, const std::string& tag, const std::string& result)
{
    // The blank after the tag keeps a longer tag with the same beginning from matching.
    return line.starts_with("Area " + tag + " ") && line.ends_with(": " + result);
}

// The directory itself stays, and whatever is in it goes, subdirectories included.
void empty_directory(const std::string& dir)
{
    for (const auto& entry : fs::directory_iterator(dir))
        fs::remove_all(entry.path());
}

}  // namespace

// The flow file is named after net and node in four hex digits each: 280 is 0118 and node 3 is
// 0003, giving 01180003. The extension goes with the flavour: clo for C, hlo for H, dlo for D.
const std::vector<Downlink> CrashNode::DOWNLINKS = {
    {"2:280/3", "C", false, "outbound/01180003.clo"},
    {"2:280/4", "H", false, "outbound/01180004.hlo"},
    {"2:280/5", "D", true, "outbound/01180005.dlo"},
    {"2:280/6", "D", false, "outbound/01180006.dlo"},
};

// RICH comes first: the first TIC of the inbound is sent to a system with its TIC, to a
// files-only system and, through the chain, to two more systems under the tag CHAIN.
const std::vector<AreaPlan> CrashNode::AREAS = {
    {"RICH", false, "CHAIN", {"2:280/3", "2:280/5"}, false},
    {"PASS", true, "", {"2:280/3", "2:280/4"}, false},
    {"PLAIN", false, "", {"2:280/4"}, false},
    {"DUO", false, "", {"2:280/3", "2:280/6"}, false},
    {"FILES", false, "", {"2:280/5"}, false},
    {"CHAIN", false, "", {"2:280/4", "2:280/6"}, true},
};

CrashNode::CrashNode(int tic_count, bool requests)
{
    for (const Downlink& d : DOWNLINKS)
        add_node(d.address, std::string("PW") + d.address, "A",
                 {{"flavour", toml_str(d.flavour)},
                  {"files_only", d.files_only ? "true" : "false"},
                  {"mgr_allowed", std::string(d.address) == MANAGING ? "true" : "false"}});
    // The first word of a result is the area tag and the rest is the text of the reply;
    // check_requests splits it at the first blank. PLAIN starts without MANAGING and DUO starts
    // with it, so both commands change something.
    if (requests)
        requests_ = {{"1.msg", request_of("+PLAIN"), "PLAIN Now connected"},
                     {"2.msg", request_of("-DUO"), "DUO Now removed"}};
    std::vector<std::string> tossed;
    for (const AreaPlan& area : AREAS) {
        // The uplink heads the connected systems; the area's downlinks follow after commas.
        std::string connected = toml_str(UPLINK);
        for (const char* d : area.downlinks)
            connected += ", " + toml_str(d);
        add_area(area.tag, {{"forward_group", toml_str("A")},
                            {"connected", "[" + connected + "]"},
                            {"dupe_check", "true"},
                            {"passthru", area.passthru ? "true" : "false"},
                            {"secondary", toml_str(area.secondary)}});
        // A chain_only area gets no inbound files of its own; files reach its downlinks through
        // the area that names it as secondary.
        if (!area.chain_only)
            tossed.push_back(area.tag);
    }
    // A fixed seed gives the same names, sizes and contents for the same tic_count each time a
    // node is built.
    std::mt19937 random(20240601);
    for (int i = 0; i < tic_count; ++i) {
        char number[16];
        // Leading zeros make the names sort in the order of the numbers, which the waiting TICs
        // below rely on.
        snprintf(number, sizeof number, "%04d", i);
        // Every tenth file, the second among them, has a long name in mixed case.
        std::string name = i % 10 == 1 ? std::string("Payload-With-A-Long-Name-") + number + ".zip"
                                       : std::string("F") + number + ".ZIP";
        // Areas take turns: with five tossed areas, file 7 goes to index 2, PLAIN. The long names
        // at 1, 11, 21 and so on thus fall on index 1, the passthru area PASS.
        InboundFile file{std::string("T") + number + ".TIC", name, tossed[i % tossed.size()], ""};
        file.content = "payload " + file.name + "\n";
        // Gives 1024 to 4095 bytes. The text in front makes each content start with its own file
        // name, so mixed-up files differ.
        std::size_t size = 1024 + random() % 3072;
        while (file.content.size() < size)
            file.content += static_cast<char>(random());
        files_.push_back(file);
    }
    // Sorted after the first TIC and after the middle one, so that the toss meets them on the way.
    for (int after : {0, tic_count / 2}) {
        // T0000W.TIC sorts behind T0000.TIC, as "." comes before "W", and ahead of T0001.TIC. Its
        // ZIP is not written by reset(), so the TIC has to wait for it.
        char name[16];
        snprintf(name, sizeof name, "T%04dW", after);
        // With a tic_count of 0 or 1 the middle is 0 too, and the second, equal name is left out.
        if (waiting_.empty() || waiting_.back().tic_name != std::string(name) + ".TIC")
            waiting_.push_back(
                {std::string(name) + ".TIC", std::string(name) + ".ZIP", tossed[0], ""});
    }
    // Every file is announced; an entry of about 100 bytes splits the report of 250 files.
    put("report.tpl",
        "\\header\nNew files\n\\file\nFILE %NAME% %80DESC%|\n\\break\nMore follows\n"
        "\\continuation\nNew files, continued\n\\trailer\nTotal %TOTAL_SIZE%\n");
    add_report(report_def(*this));
    build_databases();
    // Kept from before any run, because answering the requests changes the connections in the area
    // file; reset() writes this copy back.
    built_areas_ = read_file(path(AREA_FILE));
}

// The TIC that announces `file`.
TicText CrashNode::tic_of(const InboundFile& file)
{
    // Depends on nothing but the InboundFile, so broken_rules can build the text again and compare
    // it with a TIC left on disk.
    TicText tic;
    tic.area = file.area;
    tic.file = file.name;
    tic.desc = "Payload of " + file.tic_name;
    tic.crc = crc_hex(file.content);
    return tic;
}

// Clears first and fills afterwards: inbound and netmail are among the emptied directories and
// would lose the new files the other way round. Progress, waiting and request records go too, so
// that a run does not resume the one before it.
void CrashNode::reset() const
{
    for (const char* d : RUN_DIRS)
        empty_directory(path(d));
    for (const AreaPlan& area : AREAS)
        empty_directory(path(std::string("areas/") + area.tag));
    fs::remove(path(PROGRESS_FILE));
    fs::remove(path(WAITING_FILE));
    for (int i = 0; i < 10; ++i)
        fs::remove(path(report_file_path(i)));
    fs::remove(path(REQUEST_RECORD_FILE));
    fs::remove(path("fendo.log"));
    put(AREA_FILE, built_areas_);
    for (const CrashRequest& request : requests_)
        put("netmail/" + request.name, request.msg.bytes());
    for (const InboundFile& file : files_) {
        put("inbound/" + file.name, file.content);
        put_tic(tic_of(file), file.tic_name);
    }
    for (const InboundFile& file : waiting_)
        put_tic(tic_of(file), file.tic_name);
}

void CrashNode::check_announcements(std::vector<std::string>* broken) const
{
    std::map<std::string, int> count;
    // Counts the names in the FILE lines that report.tpl produces. In "FILE F0000.ZIP text" the
    // name starts at 5 and the next blank is at 14, so 14 - 5 = 9 characters are taken.
    for (const ReadPacket& packet : read_inbound_packets(*this))
        for (const PackedMsg& msg : packet.messages)
            for (const std::string& line : split_lines(report_text(msg), "\n"))
                if (line.starts_with("FILE "))
                    ++count[line.substr(5, line.find(' ', 5) - 5)];
    for (const InboundFile& file : files_)
        if (count[file.name] != 1)
            broken->push_back(file.name + " is announced " + std::to_string(count[file.name]) +
                              " times");
    std::set<std::string> tossed;
    for (const InboundFile& file : files_)
        tossed.insert(file.name);
    // The lookups above may have added names with a count of 0, but those come from files_ and so
    // are in tossed.
    for (const auto& [name, n] : count)
        if (!tossed.contains(name))
            broken->push_back("announced but never tossed: " + name);
    for (int i = 0; i < 10; ++i) {
        ReportText text;
        std::string data = read_file(path(report_file_path(i)));
        // The text must parse to its last byte and hold neither messages nor a packet; anything
        // else means an announcement is still pending or was cut off.
        if (parse_report_file(data, &text) != data.size() || !text.messages.empty() ||
            !text.packet.empty())
            broken->push_back("report text " + report_file_path(i) + " still holds: " + data);
    }
}

void CrashNode::check_requests(std::vector<std::string>* broken) const
{
    // Counts matching result lines over the replies, so that both a lost answer and one given
    // twice show up.
    std::map<std::string, int> answered;  // result line -> replies that hold it
    for (const std::string& name : names_in("netmail")) {
        std::string bytes = read_file(path("netmail/" + name));
        // The name, a length of at least 190 bytes and the closing zero byte are checked before
        // the message is parsed, so a half-written file is reported and skipped.
        if (!name.ends_with(".msg") || bytes.size() < 190 || bytes.back() != '\0') {
            broken->push_back("netmail holds no whole message: " + name);
            continue;
        }
        StoredMsg msg = read_stored_msg(path("netmail/" + name));
        if (msg.subject != "Results of Request") {
            broken->push_back("netmail holds a message that is no reply: " + name + " (" +
                              msg.subject + ")");
            continue;
        }
        for (const CrashRequest& request : requests_) {
            // "PLAIN Now connected" gives the tag "PLAIN" and, from index 6 on, the result "Now
            // connected".
            std::string tag = request.result.substr(0, request.result.find(' '));
            std::string result = request.result.substr(tag.size() + 1);
            for (const std::string& line : msg.lines)
                if (result_line(line, tag, result))
                    ++answered[request.result];
        }
    }
    for (const CrashRequest& request : requests_)
        if (answered[request.result] != 1)
            broken->push_back("the request " + request.name + " is answered " +
                              std::to_string(answered[request.result]) + " times");
    if (fs::exists(path(REQUEST_RECORD_FILE)))
        broken->push_back("FenMan's record is left: " + read_file(path(REQUEST_RECORD_FILE)));
    // Without requests nobody connects MANAGING to PLAIN, and the checks below would report an
    // error that is none.
    if (requests_.empty())
        return;
    std::map<std::string, std::string> connected;  // tag -> its connected systems, " "-joined
    // The first colon ends the tag; later ones belong to addresses. The blank added at the end
    // lets the last system be found with a blank on both sides, so 2:280/6 does not match
    // 2:280/60.
    for (const std::string& line : area_connections(path(AREA_FILE)))
        connected[line.substr(0, line.find(':'))] = line.substr(line.find(':') + 1) + " ";
    if (connected["PLAIN"].find(std::string(" ") + MANAGING + " ") == std::string::npos)
        broken->push_back("fendo.are lacks the connect to PLAIN:" + connected["PLAIN"]);
    if (connected["DUO"].find(std::string(" ") + MANAGING + " ") != std::string::npos)
        broken->push_back("fendo.are lacks the disconnect from DUO:" + connected["DUO"]);
}

std::string CrashNode::placement(const InboundFile& file)
{
    return placement_dir(file.area) + "/" + file.name;
}

// Lists the broken rules instead of stopping at the first. Placement, lists, dupe files and
// announcements must be exact; forwarding alone may be repeated, for at most allowed_repeats pairs
// of downlink and file.
std::vector<std::string> CrashNode::broken_rules(int allowed_repeats) const
{
    std::vector<std::string> broken;
    std::set<std::string> waiting;
    for (const InboundFile& file : waiting_) {
        waiting.insert(file.tic_name);
        // Compares the whole text, so a TIC that was rewritten counts as broken just like one that
        // is gone.
        if (read_file(path("inbound/" + file.tic_name)) != tic_of(file).to_text())
            broken.push_back("a waiting TIC is gone or changed: " + file.tic_name);
    }
    for (const std::string& name : names_in("inbound"))
        if (!waiting.contains(name) && !name.ends_with(".PKT"))
            broken.push_back("left in the inbound: " + name);
    check_announcements(&broken);
    if (!read_file(path(PROGRESS_FILE)).empty())
        broken.push_back("the progress record is not empty: " + read_file(path(PROGRESS_FILE)));
    check_requests(&broken);

    // Placement: every directory holds exactly its files, with their contents.
    std::map<std::string, std::set<std::string>> placed{{"holding", {}}};
    // Naming the key is enough to create an empty set, so the directory of an area without files
    // is searched for stray files too.
    for (const AreaPlan& area : AREAS)
        placed["areas/" + std::string(area.tag)];
    for (const InboundFile& file : files_)
        placed[placement_dir(file.area)].insert(file.name);
    for (const InboundFile& file : files_) {
        std::string rel = placement(file);
        if (!file_exists(path(rel)))
            broken.push_back("not placed: " + rel);
        else if (read_file(path(rel)) != file.content)
            broken.push_back("placed with other content: " + rel);
    }
    // A list belongs in the directory of each area that holds files.
    for (auto& [dir, names] : placed)
        if (dir != "holding" && !names.empty())
            names.insert("FILES.BBS");
    for (const auto& [dir, names] : placed)
        for (const std::string& name : names_in(dir))
            if (!names.contains(name))
                broken.push_back("stray file: " + dir + "/" + name);

    // Lists and dupe files: each file once, nothing else.
    std::set<std::string> dupe_files;
    for (const AreaPlan& area : AREAS) {
        std::set<std::string> of_area;
        for (const InboundFile& file : files_)
            if (file.area == area.tag)
                of_area.insert(file.name);
        // An area without files needs no list or dupe file. Its name is not entered in dupe_files,
        // so a dupe file for it is reported as stray further down.
        if (of_area.empty())
            continue;
        struct Record {
            std::string rel;
            const char* what;
        };
        std::vector<Record> records{{"dupes/" + std::string(area.tag) + ".DUP", "dupe file"}};
        dupe_files.insert(std::string(area.tag) + ".DUP");
        if (!area.passthru)
            records.push_back({"areas/" + std::string(area.tag) + "/FILES.BBS", "list"});
        for (const Record& record : records) {
            // The first word of each line is taken as a file name. A name foreign to the area is
            // reported, and so is one of its own files that appears twice or not at all.
            std::map<std::string, int> count;
            for (const std::string& line : split_lines(read_file(path(record.rel)), "\r\n"))
                ++count[first_word(line)];
            for (const auto& [name, n] : count)
                if (!of_area.contains(name))
                    broken.push_back(std::string("in the ") + record.what + " " + record.rel +
                                     " but not in the area: " + name);
            for (const std::string& name : of_area)
                if (count[name] != 1)
                    broken.push_back(name + " is " + std::to_string(count[name]) + " times in " +
                                     record.rel);
        }
    }
    for (const std::string& name : names_in("dupes"))
        if (!dupe_files.contains(name))
            broken.push_back("stray dupe file: " + name);

    // Forwarding: each downlink gets the file of every area of the chain it is connected to,
    // with a TIC of that area for it; the TICs named are whole.
    std::set<std::string> named_tics;
    std::set<std::string> flow_files;
    int repeats = 0;
    for (const Downlink& d : DOWNLINKS) {
        flow_files.insert(fs::path(d.flow).filename().string());
        // file path -> the area tags it is due under
        std::map<std::string, std::multiset<std::string>> due;
        std::map<std::string, std::string> name_of;
        for (const InboundFile& file : files_) {
            std::string full = path(placement(file));
            name_of[full] = file.name;
            // A file of RICH is due to 2:280/3 and 2:280/5 under RICH, and to 2:280/4 and 2:280/6
            // under CHAIN. The key is the full path, as that is what the flow file holds.
            for (const AreaPlan* area : area_chain(file.area))
                for (const char* address : area->downlinks)
                    if (std::string(address) == d.address)
                        due[full].insert(area->tag);
        }
        std::map<std::string, int> file_lines;
        std::map<std::string, std::multiset<std::string>> tics_for;  // file name -> tags
        for (const std::string& line : split_lines(read_file(path(d.flow)), "\n")) {
            // A bare line names a payload file and one led by "^" names a TIC, whose path starts
            // at index 1.
            if (!line.starts_with("^")) {
                if (!due.contains(line))
                    broken.push_back(std::string(d.address) + " was sent a file not due: " + line);
                ++file_lines[line];
                continue;
            }
            if (d.files_only) {
                broken.push_back(std::string(d.address) + " (files only) was sent a TIC: " + line);
                continue;
            }
            std::string tic = line.substr(1);
            // Noted before the TIC is opened, so a TIC that turns out empty is still known as
            // named when tic_out_dir is searched below.
            named_tics.insert(fs::path(tic).filename().string());
            if (fs::path(tic).parent_path() != path("ticout"))
                broken.push_back("a TIC outside tic_out_dir: " + tic);
            std::vector<std::string> lines = split_lines(read_file(tic), "\n");
            if (lines.empty()) {
                broken.push_back(std::string(d.address) + " was sent a missing or empty TIC " +
                                 tic);
                continue;
            }
            // A multiset keeps equal tags apart, so a second TIC for the same file and area is
            // counted as a repeat. Without a File line the name is "", which is not due and gets
            // reported.
            tics_for[tic_value(lines, "File")].insert(tic_value(lines, "Area"));
        }
        std::set<std::string> due_names;
        for (const auto& [full, tags] : due)
            due_names.insert(name_of[full]);
        for (const auto& [name, tags] : tics_for)
            if (!due_names.contains(name))
                broken.push_back(std::string(d.address) + " got a TIC for a file not due: " + name);
        for (const auto& [full, tags] : due) {
            const std::string& name = name_of[full];
            std::string to = std::string(d.address) + ": " + name;
            // A path that no line named counts as 0 here.
            int lines = file_lines[full];
            if (lines == 0)
                broken.push_back(to + " was not forwarded");
            // One line per due tag is no repeat: a file due under one tag is repeated from its
            // second line on. A single line is enough even where several tags are due.
            bool repeated = lines > static_cast<int>(tags.size());
            if (!d.files_only) {
                for (const std::string& tag : tags)
                    if (!tics_for[name].contains(tag))
                        broken.push_back(to + " got no TIC of area " + tag);
                for (const std::string& tag : tics_for[name])
                    if (!tags.contains(tag))
                        broken.push_back(to + " got a TIC of area " + tag + ", not due");
                repeated = repeated || tics_for[name].size() > tags.size();
            }
            // A pair counts once, however many extra lines or TICs it has, so three lines for one
            // due tag add 1 and not 2.
            repeats += repeated ? 1 : 0;
        }
    }
    if (repeats > allowed_repeats)
        broken.push_back(std::to_string(repeats) + " forwards repeated, more than the " +
                         std::to_string(allowed_repeats) + " cuts");
    // Looks from the other side: a TIC on disk that no flow file names would not be sent, and
    // would stay behind for good.
    for (const std::string& name : names_in("ticout")) {
        if (!named_tics.contains(name))
            broken.push_back("a TIC in tic_out_dir that no flow file names: " + name);
        else if (read_file(path("ticout/" + name)).empty())
            broken.push_back("an empty TIC in tic_out_dir: " + name);
    }
    // Just the flow files of DOWNLINKS may be here; leftovers under any other name are reported.
    for (const std::string& name : names_in("outbound"))
        if (!flow_files.contains(name))
            broken.push_back("stray file in the outbound: " + name);
    return broken;
}

// With 12 broken rules and a limit of 10, ten lines are followed by "... and 2 more". No rules
// give an empty text, and exactly as many as the limit get no closing line.
std::string rules_text(const std::vector<std::string>& broken, std::size_t limit)
{
    std::string text;
    for (std::size_t i = 0; i < broken.size() && i < limit; ++i)
        text += "  " + broken[i] + "\n";
    if (broken.size() > limit)
        text += "  ... and " + std::to_string(broken.size() - limit) + " more\n";
    return text;
}
