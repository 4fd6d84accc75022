#include "outbound/flow_read.h"

#include <cstdio>
#include <set>

#include "core/config.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/find.h"
#include "system/fixed_field.h"

namespace {

// `dir` joined with a name that a search of it found.
std::string joined(const std::string& dir, const char* name)
{
    if (dir.empty())
        return name;
    char last = dir.back();
    return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

// The entries of `dir` that match `pattern`, as paths; directories only when `dirs_only`.
std::vector<std::string> found_in(const std::string& dir, const char* pattern, bool dirs_only)
{
    std::vector<std::string> paths;
    std::string search = joined(dir, pattern);
    FindRecord rec;
    for (int rc = tmlFindFirst(search.c_str(), &rec, dirs_only ? TML_FIND_DIRS : TML_FIND_FILES);
         rc == 0; rc = tmlFindNext(&rec))
        if (!dirs_only || (rec.attrib & TML_FIND_DIRS))
            paths.push_back(joined(dir, rec.name));
    return paths;
}

// Every directory that may hold flow files: each domain's outbound, the zone outbounds beside
// it and the point directories in them, each once.
std::vector<std::string> flow_directories()
{
    std::set<std::string> seen;
    std::vector<std::string> dirs;
    auto add = [&](const std::string& dir) {
        if (dos_is_dir(dir) && seen.insert(dos_resolve(dir)).second)
            dirs.push_back(dir);
    };
    for (const DomainRecord* d = cf.domains; d; d = d->next) {
        std::string outbound(field_text(d->outbound));
        if (outbound.empty())
            continue;
        add(outbound);
        std::string zones = std::string(path_name(outbound)) + ".*";
        for (const std::string& zone :
             found_in(std::string(path_dir(outbound)), zones.c_str(), true))
            add(zone);
    }
    for (size_t i = 0, zones = dirs.size(); i < zones; ++i)
        for (const std::string& points : found_in(dirs[i], "*.pnt", true))
            add(points);
    return dirs;
}

// Adds the pending lines of the flow file `path` to `out`; false when it cannot be read.
bool read_flow_file(const std::string& path, std::vector<std::string>* out)
{
    FilePtr file(dos_fopen(path, "rb"));
    if (!file)
        return false;
    std::string line;
    for (int c; (c = getc(file.get())) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (std::string attached = pending_flow_path(line); !attached.empty())
            out->push_back(attached);
        line.clear();
    }
    if (std::string attached = pending_flow_path(line); !attached.empty())
        out->push_back(attached);
    return !ferror(file.get());
}

}  // namespace

std::string pending_flow_path(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty() || line[0] == '~')
        return "";
    if (line[0] == '#' || line[0] == '^' || line[0] == '-' || line[0] == '@')
        line.erase(0, 1);
    return line;
}

PendingFlowLines read_pending_flow_lines()
{
    PendingFlowLines pending;
    for (const std::string& dir : flow_directories())
        for (const std::string& flow : found_in(dir, "*.?lo", false))
            if (!read_flow_file(flow, &pending.paths))
                pending.unreadable.push_back(flow);
    return pending;
}
