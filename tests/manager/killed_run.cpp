/*
 * Holds the contents of a node directory in memory to write them back later, and scans a netmail
 * directory for messages cut short.
 */
#include "manager/killed_run.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "netmail/msg.h"
#include "support/temp_dir.h"

NodeSnapshot::NodeSnapshot(const std::string& dir) : dir_(dir)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink())
            files_.emplace_back(e.path().string(), read_file(e.path().string()));
}

void NodeSnapshot::restore() const
{
    // Collected first and removed after the walk, since deleting entries under a running directory
    // iterator leaves unspecified what it still visits.
    std::vector<std::string> extra;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
        // Directories stay even when they are new, but a link to one goes on to the check and is
        // removed as a link.
        if (e.is_directory() && !e.is_symlink())
            continue;
        std::string p = e.path().string();
        bool kept = std::any_of(files_.begin(), files_.end(),
                                [&](const auto& file) { return file.first == p; });
        if (!kept)
            extra.push_back(p);
    }
    for (const std::string& p : extra)
        std::filesystem::remove(p);
    for (const auto& [p, content] : files_)
        write_file(p, content);
}

std::vector<std::string> incomplete_messages(const std::string& dir)
{
    static const std::regex msg_name("[0-9]+\\.msg", std::regex::icase);
    std::vector<std::string> bad;
    for (const std::string& name : names_in(dir)) {
        std::string bytes = read_file(dir + "/" + name);
        // A file of exactly sizeof(MsgHeader) bytes is bad too, having no room for the NUL that
        // ends even an empty text.
        if (!std::regex_match(name, msg_name) || bytes.size() <= sizeof(MsgHeader) ||
            bytes.find('\0', sizeof(MsgHeader)) == std::string::npos)
            bad.push_back(name + " (" + std::to_string(bytes.size()) + " bytes)");
    }
    return bad;
}
