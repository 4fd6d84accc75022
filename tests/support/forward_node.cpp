/*
 * Builds incoming TIC files, runs the tosser on them and reads back what it wrote. Areas and
 * downlinks are set up first; toss_tic then fills the inbound and hands over to toss_inbound,
 * which takes the time on both sides of the run. expect_path_line compares against those two
 * times, so it needs a toss before it. with_our_path lets a test compare whole line lists although
 * the time in that one line cannot be known beforehand.
 */
#include "support/forward_node.h"

#include <algorithm>
#include <cstring>
#include <regex>

#include "netmail/msg.h"

std::string tic_text(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

Lines incoming_tic(const Lines& route, const std::string& pw)
{
    // The sum is taken from FILE_CONTENT, the same bytes toss_tic writes, so it fits the file
    // under whatever name it is stored.
    Lines lines = {"Area " + std::string(AREA),
                   "Origin " + std::string(UPLINK),
                   "From " + std::string(UPLINK),
                   "File TEST.ZIP",
                   "Desc A test file",
                   "Crc " + crc_hex(FILE_CONTENT),
                   "Created by a test"};
    lines.insert(lines.end(), route.begin(), route.end());
    if (!pw.empty())
        lines.push_back("Pw " + pw);
    return lines;
}

Lines naming_file(Lines tic, const std::string& name, const Lines& name_lines)
{
    auto file = std::find_if(tic.begin(), tic.end(),
                             [](const std::string& line) { return line.starts_with("File "); });
    if (file == tic.end()) {
        ADD_FAILURE() << "the TIC has no File line";
        return tic;
    }
    *file = "File " + name;
    tic.insert(file + 1, name_lines.begin(), name_lines.end());
    return tic;
}

void ForwardNode::add_forward_area(const std::string& tag, const Lines& connected,
                                   const TomlTable& changes)
{
    std::string list;
    for (const std::string& address : connected)
        list += (list.empty() ? "" : ", ") + toml_str(address);
    TomlTable area = {{"forward_group", toml_str(FORWARD_GROUP)}, {"connected", "[" + list + "]"}};
    // Applied after the defaults, so an entry here replaces a forward_group or connected set
    // above.
    for (const auto& [key, value] : changes)
        area[key] = value;
    add_area(tag, area);
}

std::string ForwardNode::downlink_pw(const std::string& address)
{
    // "2:280/5" gives "PW5". Without a slash, find returns npos, npos + 1 wraps to 0 and the whole
    // address follows "PW".
    return "PW" + address.substr(address.find('/') + 1);
}

void ForwardNode::add_downlink(const std::string& address, const TomlTable& changes)
{
    TomlTable node = {{"flavour", toml_str("C")}};
    for (const auto& [key, value] : changes)
        node[key] = value;
    add_node(address, downlink_pw(address), "A", node);
}

RunResult ForwardNode::toss_tic(const Lines& lines, const std::string& file)
{
    put("inbound/" + file, FILE_CONTENT);
    put("inbound/TEST.TIC", tic_text(lines));
    return toss_inbound();
}

RunResult ForwardNode::toss_inbound()
{
    before = std::time(nullptr);
    RunResult run = toss();
    after = std::time(nullptr);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(names_in("inbound"), Lines{}) << run.out;
    return run;
}

std::vector<StoredAttach> ForwardNode::attach_messages() const
{
    std::vector<StoredAttach> found;
    // The first missing number ends the loop, so a message beyond a gap is not read; the count
    // check after the loop exposes it.
    for (int n = 2; file_exists(path("netmail/" + std::to_string(n) + ".msg")); ++n) {
        std::string bytes = read_file(path("netmail/" + std::to_string(n) + ".msg"));
        MsgHeader header;
        if (bytes.size() < sizeof header) {
            ADD_FAILURE() << n << ".msg is cut";
            break;
        }
        std::memcpy(&header, bytes.data(), sizeof header);
        StoredAttach msg;
        // A subject that fills its field has no closing NUL, hence the bounded length.
        msg.subject = std::string(header.subject, strnlen(header.subject, sizeof header.subject));
        msg.attribute = header.attribute;
        std::string text = bytes.substr(sizeof header);
        std::size_t flags = text.find("\001FLAGS ");
        // The marker is 7 characters long: with it at 10 and the CR at 20, the 3 characters from
        // 17 are taken. Without a CR the length becomes huge and substr stops at the end of the
        // text.
        if (flags != std::string::npos)
            msg.flags = text.substr(flags + 7, text.find('\r', flags) - flags - 7);
        found.push_back(msg);
    }
    EXPECT_EQ(names_in("netmail").size(), found.size());
    return found;
}

void ForwardNode::expect_path_line(const std::string& line, const std::string& aka) const
{
    static const std::regex form("^Path (\\S+) (\\d+) (.*) GMT$");
    std::smatch m;
    // ASSERT leaves the function on a mismatch, so the groups below are read only from a
    // successful match.
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    EXPECT_EQ(m[1], aka) << line;
    std::time_t when = std::stol(m[2]);
    EXPECT_GE(when, before) << line;
    EXPECT_LE(when, after) << line;
    EXPECT_EQ(m[3], english_utc_date(when)) << line;
}

Lines with_our_path(Lines expected, const Lines& sent, std::size_t at)
{
    // An `at` equal to the size of `expected` appends; a position beyond either list leaves
    // `expected` unchanged.
    if (at < sent.size() && at <= expected.size())
        expected.insert(expected.begin() + static_cast<long>(at), sent[at]);
    return expected;
}

std::string english_utc_date(std::time_t when)
{
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    // tm_year counts from 1900; a `when` of 0 gives "Thu Jan 01 00:00:00 1970".
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", DAYS[utc.tm_wday],
                  MONTHS[utc.tm_mon], utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  utc.tm_year + 1900);
    return text;
}
