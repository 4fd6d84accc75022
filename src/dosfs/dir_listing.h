// Case-insensitive name lookup in a directory, with recent listings kept for reuse.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The first entry of `dir` ("" is the current directory) in byte order that equals `name`
// without regard to case, or nothing when there is none or `dir` cannot be read.
//
// A listing read once is kept, with a watch on the directory (see dir_watch.h) whose events,
// read before each lookup, carry every later change into it: this process's and any other
// program's. It answers while the path still names the directory it was read from and its
// watch reports no lost events; the directory is then read again. Where no watch can be had,
// each lookup reads the directory. `dir_st`, when given, is the directory's stat just taken by
// the caller, which spares one.
std::optional<std::string> dir_name_lookup(const std::string& dir, const std::string& name,
                                           const struct stat* dir_st = nullptr);

// True when a listing of `dir` is kept and holds no name equal to `name` without regard to
// case. The listing is not brought up to date: this only tells that a lookup in it is likely to
// find nothing, so that a caller can spare the stat of the name as given and go straight to
// dir_name_lookup, which brings it up to date.
bool kept_listing_lacks(std::string_view dir, std::string_view name);

// Lets at most `most` directories have kept listings, a further one being looked up as where
// the system allows no more watches; drops the listings kept so far. For tests: 0 makes every
// lookup read the directory (the default, SIZE_MAX, leaves the limit to the system).
void limit_watched_dirs(std::size_t most);
