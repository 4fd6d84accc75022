// Looking at the paths of a node for the check.
#include "check_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "system/char_case.h"

namespace fs = std::filesystem;

namespace {

// The user the check runs as, by name.
std::string user_name()
{
    const passwd* pw = getpwuid(getuid());
    return pw ? pw->pw_name : "uid " + std::to_string(getuid());
}

// None when the user may access the real path `real` as `mode` says (access(2)); else the
// problem, `verb` naming what the user may not do.
std::optional<PathProblem> access_problem(const std::string& real, int mode, const char* verb)
{
    if (access(real.c_str(), mode) == 0)
        return std::nullopt;
    // errno is turned into text before user_name() runs, because getpwuid may overwrite it.
    std::string reason = std::strerror(errno);
    std::string user = user_name();
    return PathProblem{
        std::string("cannot be ") + verb + " by " + user + " (" + reason + ")",
        "let " + user + " " + (mode & W_OK ? "write to" : "read") + " it, or change the path"};
}

// A missing path and a dangling link each get their own remedy. Any other mismatch is worded from
// `wanted` alone, where everything but directory reads as a regular file.
std::optional<PathProblem> type_problem(DosFileType type, DosFileType wanted)
{
    if (type == wanted)
        return std::nullopt;
    if (type == DosFileType::missing)
        return PathProblem{"does not exist", "create it or change the path"};
    if (type == DosFileType::broken_link)
        return PathProblem{"is a link to nothing", "mend the link or change the path"};
    return PathProblem{
        wanted == DosFileType::directory ? "is not a directory" : "is not a regular file",
        "change the path"};
}

bool ends_in_separator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

std::string quoted_path(const std::string& text)
{
    return "\"" + shown_path(text) + "\"";
}

std::string path_warning(const std::string& subject, const std::string& path,
                         const PathProblem& problem)
{
    return subject + " " + quoted_path(path) + " " + problem.what + ": " + problem.fix;
}

std::optional<PathProblem> directory_problem(const std::string& path, bool checked_at_start)
{
    if (checked_at_start && ends_in_separator(path))
        return PathProblem{"ends in a separator, which fendo does not take as a directory",
                           "remove the separator at the end"};
    if (auto problem = type_problem(dos_file_type(path), DosFileType::directory))
        return problem;
    // access() takes the exact name, so the path goes through dos_resolve first. Creating a file
    // in a directory needs search permission (X_OK) as well as write permission.
    return access_problem(dos_resolve(path), W_OK | X_OK, "written");
}

std::optional<PathProblem> readable_file_problem(const std::string& path)
{
    if (auto problem = type_problem(dos_file_type(path), DosFileType::regular))
        return problem;
    return access_problem(dos_resolve(path), R_OK, "read");
}

std::optional<PathProblem> appendable_file_problem(const std::string& path)
{
    DosFileType type = dos_file_type(path);
    // An existing file must be writable itself. Only a missing one depends on its directory, where
    // it would be created; a dangling link is not missing and is reported by type_problem.
    if (type != DosFileType::missing) {
        if (auto problem = type_problem(type, DosFileType::regular))
            return problem;
        return access_problem(dos_resolve(path), W_OK, "written");
    }
    std::string dir(path_dir(path));
    // An empty directory part stands for the current directory. The texts are nested, as in "is in
    // a directory that does not exist".
    if (auto problem = directory_problem(dir.empty() ? "." : dir, false))
        return PathProblem{"is in a directory that " + problem->what, problem->fix};
    return std::nullopt;
}

std::string named_path(const std::string& path)
{
    return fs::absolute(dos_resolve(path)).lexically_normal().string();
}

std::string directory_key(const std::string& path)
{
    fs::path named = named_path(path);
    // Normalizing keeps a trailing slash, which leaves an empty file name. The root has none
    // either but must stay as it is.
    if (!named.has_filename() && named != named.root_path())
        named = named.parent_path();  // "areas/misc/" is "areas/misc"
    fs::path existing = named;
    std::error_code error;
    // Climbs to the deepest part that exists, ending at the root at the latest. With `error`
    // passed, a failed lookup counts as not existing instead of throwing.
    while (existing != existing.root_path() && !fs::exists(existing, error))
        existing = existing.parent_path();
    fs::path real = fs::canonical(existing, error);
    if (error)
        real = existing;
    std::string rest = named.lexically_relative(existing).string();
    if (rest == ".")
        return real.string();
    // With only /srv/fido existing, /srv/fido/New/Sub leaves the rest "New/Sub" and gives the key
    // /srv/fido/new/sub.
    return (real / lower_text(rest)).string();
}
