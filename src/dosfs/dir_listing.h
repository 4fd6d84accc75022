// Case-insensitive name lookup in a directory, with recent listings kept for reuse.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

// The first entry of `dir` ("" is the current directory) in byte order that equals `name`
// without regard to case, or nothing when there is none or `dir` cannot be read.
//
// A listing read once answers later lookups in the same directory while the directory's
// modification time stays unchanged, provided that time was already older than the clock's
// tick when the listing was read (a change within the same tick would leave it unchanged).
// `dir_st`, when given, is the directory's stat just taken by the caller, which spares one.
std::optional<std::string> dir_name_lookup(const std::string& dir, const std::string& name,
                                           const struct stat* dir_st = nullptr);
