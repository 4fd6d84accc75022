#include "dosfs/dos_resolve.h"

#include <sys/stat.h>

#include <optional>

#include "dosfs/dir_listing.h"
#include "dosfs/dos_path.h"

std::string dos_normalized(const std::string& path)
{
    if (path.find('\\') == std::string::npos && path.find("//") == std::string::npos)
        return path;
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        bool sep = c == '\\' || c == '/';
        if (sep && !out.empty() && out.back() == '/')
            continue;
        out += sep ? '/' : c;
    }
    return out;
}

bool dos_listed_as_missing(const std::string& path)
{
    std::string_view name = path_name(path);
    return !name.empty() && kept_listing_lacks(path_dir(path), name);
}

std::string dos_real_prefix(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

namespace {

// True when `path` exists exactly as given; its lstat goes into `st` when given.
bool exists_exactly(const std::string& path, struct stat* st = nullptr)
{
    struct stat own;
    return lstat(path.c_str(), st ? st : &own) == 0;
}

// Resolves a normalized path, without a trailing separator, that does not exist as it stands:
// the parent is resolved and the last component looked up in it. Tells in `exists` whether
// the result exists.
std::string resolve_missing(const std::string& path, bool* exists);

// Resolves a normalized path without a trailing separator and tells in `exists` whether the
// result exists. The whole path is tried as it stands first (unless a kept listing lacks it),
// so a path that exists exactly costs one lstat; that lstat goes into `exact_st` when given
// (else its st_mode is 0).
std::string resolve_normalized(const std::string& path, bool* exists,
                               struct stat* exact_st = nullptr)
{
    *exists = true;
    if (exact_st)
        exact_st->st_mode = 0;
    if (path.empty() || path == "/" ||
        (!dos_listed_as_missing(path) && exists_exactly(path, exact_st)))
        return path;
    if (exact_st)
        exact_st->st_mode = 0;
    return resolve_missing(path, exists);
}

std::string resolve_missing(const std::string& path, bool* exists)
{
    std::string parent(path_dir(path));
    std::string name(path_name(path));
    bool parent_exists = true;
    struct stat parent_st;
    parent_st.st_mode = 0;
    std::string real_parent = parent.empty() || parent == "/"
                                  ? parent
                                  : resolve_normalized(parent, &parent_exists, &parent_st);
    std::string prefix =
        real_parent.empty() || real_parent == "/" ? real_parent : real_parent + "/";
    // "." and ".." are kept as they are; a parent that does not exist holds nothing to match.
    *exists = parent_exists;
    if (!parent_exists || name == "." || name == "..")
        return prefix + name;
    *exists = false;
    if (real_parent != parent && exists_exactly(prefix + name)) {
        *exists = true;
        return prefix + name;
    }
    // A parent found as given that is a directory itself (no link) has its stat known already.
    std::optional<std::string> real =
        dir_name_lookup(real_parent, name, S_ISDIR(parent_st.st_mode) ? &parent_st : nullptr);
    *exists = real.has_value();
    return prefix + (real ? *real : name);
}

}  // namespace

std::string dos_resolve(const std::string& path)
{
    std::string norm = dos_normalized(path);
    bool trailing = norm.size() > 1 && norm.back() == '/';
    if (trailing)
        norm.pop_back();
    bool exists;
    std::string out = resolve_normalized(norm, &exists);
    if (trailing)
        out += '/';
    return out;
}

DosPath dos_lookup(const std::string& path, struct stat* st)
{
    DosPath found;
    if (path.empty())
        return found;
    struct stat own;
    struct stat* info = st ? st : &own;
    std::string norm = dos_normalized(path);
    bool trailing = norm.size() > 1 && norm.back() == '/';
    if (trailing)
        norm.pop_back();
    bool exact = !dos_listed_as_missing(norm) && lstat(norm.c_str(), info) == 0;
    bool exists = exact;
    found.real = exact ? norm : resolve_missing(norm, &exists);
    found.entry = exists;
    if (trailing)
        found.real += '/';
    // The lstat tells all unless the path is a link or a trailing separator asks for a directory.
    if (exists && (!exact || trailing || S_ISLNK(info->st_mode)))
        exists = stat(found.real.c_str(), info) == 0;
    found.exists = exists;
    return found;
}

bool dos_exists(const std::string& path)
{
    return dos_lookup(path).exists;
}

bool dos_is_dir(const std::string& path)
{
    struct stat st;
    return dos_lookup(path, &st).exists && S_ISDIR(st.st_mode);
}
