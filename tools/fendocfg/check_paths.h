// The paths of a node as the check looks at them: found as the DOS layer finds them, and what
// keeps Fendo from using them.
#pragma once

#include <optional>
#include <string>

// What is wrong with a path, and what the sysop does about it.
struct PathProblem {
    std::string what;  // e.g. "does not exist"
    std::string fix;   // e.g. "create it or change the path"
};

// The warning `subject "PATH" WHAT: FIX`, the path shown with '/'.
std::string path_warning(const std::string& subject, const std::string& path,
                         const PathProblem& problem);
// `text` in double quotes, shown as fendo shows paths ('/' for '\').
std::string quoted_path(const std::string& text);

// What keeps Fendo from finding the directory `path` and writing into it; none when nothing
// does. With `checked_at_start` (a directory that fendo's start-up check looks for) a name
// that ends in a separator is refused too, as that check refuses it.
std::optional<PathProblem> directory_problem(const std::string& path, bool checked_at_start);
// What keeps Fendo from reading the file `path`; none when nothing does.
std::optional<PathProblem> readable_file_problem(const std::string& path);
// What keeps Fendo from appending to the file `path` (created when missing); none when nothing
// does.
std::optional<PathProblem> appendable_file_problem(const std::string& path);

// `path` (relative to the current directory) as the file system names it, by name: each
// existing component in its real letter case, made absolute, "." and ".." taken out; links
// are not followed.
std::string named_path(const std::string& path);
// A key that two directory paths share exactly when they name the same directory: links of
// the existing part followed, and the part that does not exist yet in lower case, since the
// DOS layer creates it once and then finds it in any letter case.
std::string directory_key(const std::string& path);
