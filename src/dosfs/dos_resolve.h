// Finding DOS paths on a case-sensitive Linux file system.
//
// Paths from the databases, TICs and templates use '\' or '/' as separators. Every lookup of
// an existing file or directory matches each path component exactly first, then without
// regard to case. Creating a file whose name exists in another case reuses the existing name.
// Every subsystem opens, creates, renames and deletes files through this layer only.
#pragma once

#include <sys/stat.h>

#include <string>

// The path as the operating system sees it: separators turned into '/', and every component
// that exists on disk in some letter case replaced by its real name (the exact name first, else
// the first match in byte order). "." and ".." are kept; from the first component that does
// not exist (yet) on, the rest is kept as given. "" stays "". Never fails.
std::string dos_resolve(const std::string& path);

// A path looked up once, for a caller that goes on to use the same file more than once.
struct DosPath {
    std::string real;     // as dos_resolve gives it
    bool exists = false;  // it named an existing file or directory when it was looked up
    bool entry = false;   // an entry had the name (existing, or a link to nothing)
};

// Resolves `path` as dos_resolve does and tells whether the result exists (following links);
// fills `st` when given and the path exists. Costs one lstat when `path` exists as given.
// Never fails ("" does not exist).
DosPath dos_lookup(const std::string& path, struct stat* st = nullptr);

// True when `path` names an existing file or directory (any letter case).
bool dos_exists(const std::string& path);

// True when `path` names an existing directory (any letter case).
bool dos_is_dir(const std::string& path);

// `path` with '\\' read as a separator and doubled separators collapsed; a leading separator
// keeps the path absolute and a trailing one is kept. The form that the layer's calls try
// first, as it stands, before they look a name up.
std::string dos_normalized(const std::string& path);

// True when the kept listing of the directory of the normalized path `path` lacks its last
// name in every case: the name is then looked up there straight away, without a try of it
// as given that would most likely fail.
bool dos_listed_as_missing(const std::string& path);

// The directory part of the real path `path` up to and including its last '/', or "" when it
// has none. A real path is split at '/' alone: a link's target may name a file whose name holds
// a '\\', which path_prefix would take for a separator.
std::string dos_real_prefix(const std::string& path);
