#include "tic/send_signs.h"

#include <optional>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/config.h"
#include "dosfs/dos_file_type.h"
#include "outbound/outbound_dir.h"
#include "system/char_case.h"
#include "tic/forward.h"

namespace {

// The whole lines of `text`, without their line ends.
std::vector<std::string> whole_lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line(text, at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The bytes of the regular file `path`, if there is one.
std::optional<std::string> read_regular(const std::string& path)
{
    DosFileType type;
    return dos_read_regular(path, &type);
}

// The value of the TIC line `line` when its keyword is `key` (any letter case).
bool tic_value(const std::string& line, std::string_view key, std::string* value)
{
    if (line.size() <= key.size() || line[key.size()] != ' ' ||
        !same_text_any_case(std::string_view(line).substr(0, key.size()), key))
        return false;
    *value = line.substr(key.size() + 1);
    return true;
}

// True when the flow-file line `line` attaches `path`: as written, with a send-time prefix, or
// marked sent by the mailer ('~' over the first character).
bool names_path(const std::string& line, const std::string& path)
{
    if (line == path)
        return true;
    if (line.empty() || path.empty())
        return false;
    std::string rest = line.substr(1);
    if (line[0] == '~')
        return rest == path || rest == path.substr(1);
    return std::string_view("#^-@").find(line[0]) != std::string_view::npos && rest == path;
}

// The lines of every flow file (any flavour) of the system `address`.
std::vector<std::string> flow_lines(const std::string& address)
{
    std::vector<std::string> lines;
    Address a;
    if (cf.outbound_type != OUTBOUND_FLOW_FILES || !cf.domains || !str2addr(address.c_str(), &a))
        return lines;
    char dir[OUTBOUND_PATH_MAX];
    if (!find_out_direct(&a, dir) || (a.point != 0 && !find_point_direct(&a, dir)))
        return lines;
    uint16_t high = a.point != 0 ? 0 : static_cast<uint16_t>(a.net);
    uint16_t low = static_cast<uint16_t>(a.point != 0 ? a.point : a.node);
    for (const char* ext : {".flo", ".clo", ".dlo", ".hlo"}) {
        char flow[OUTBOUND_PATH_MAX];
        node_file_path(flow, dir, high, low, ext);
        if (std::optional<std::string> text = read_regular(flow))
            for (std::string& line : whole_lines(*text))
                lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

SendSigns SendLook::operator()(const ProgressSend& send)
{
    SendSigns signs;
    std::vector<std::string> lines = flow_lines(send.address);
    if (send.tic.empty()) {
        int seen = files_only_seen_[send.address]++;
        int count = 0;
        for (const std::string& line : lines)
            count += names_path(line, file_) ? 1 : 0;
        signs.attached = count > seen;
        return signs;
    }
    if (std::optional<std::string> text = read_regular(send.tic)) {
        signs.begun = true;
        for (const std::string& line : whole_lines(*text)) {
            std::string value;
            if ((tic_value(line, "File", &value) && !same_text_any_case(value, file_name_)) ||
                (tic_value(line, "Area", &value) && !same_text_any_case(value, send.area)))
                signs.begun = false;
        }
    }
    std::string tic = mailer_path(HandedFile(send.tic.c_str()));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (names_path(lines[i], file_) && names_path(lines[i + 1], tic))
            signs.attached = true;
    return signs;
}
