// An area's plain file list (FILES.BBS): its path, appending an entry, removing entries, and
// the replacement of an older file named by a TIC's REPLACES line.
//
// The list is a text file with CR LF line ends. A line that begins with a blank is not an
// entry and is never removed; any other line is an entry whose first word is a file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/area.h"
#include "core/tic_file.h"

// True when `list_name` is "FILES.BBS" without regard to case; reads at most 10 bytes of it.
bool is_files_bbs(const char* list_name);
// The path of the area's list: its list_name when that starts with '\' or '/' or has ':' as
// second character, else its directory joined with list_name.
std::string file_list_path(const AreaRecord* area);
// Appends `entry` and a line end to the list at `list_path` (CR LF line ends, created when
// missing) in one write; a line that could not be written whole is not left in part. The entry
// starts a line of its own: end-of-file marks (0x1A) at the end of the list are cut off first,
// and a last line without a line end gets one. Each step leaves a whole list, so a run cut
// short in between and done again lists the entry once. Returns 1 on success, 0 with errno
// when the list cannot be read, cut or opened, or the line cannot be written; a name that is no
// regular file (a FIFO, a device, a directory) is never opened: 0 with errno EISDIR for a
// directory, EINVAL for the others.
int file_list_append(const std::string& list_path, const std::string& entry);
// True when the list at `list_path` holds a line equal to `entry` (its first line, for an entry
// with continuation lines); false also when it cannot be read or is no regular file (never
// read then).
bool file_list_holds(const std::string& list_path, const std::string& entry);
// The first line of the first entry of the list at `list_path` whose first word is `name`
// without regard to case, without its line end; nothing when the list holds none, cannot be
// read or is no regular file (never read then).
std::optional<std::string> file_list_entry(const std::string& list_path, std::string_view name);
// Removes every entry whose first word equals `name` without regard to case, and, when
// `with_continuations`, the lines beginning with a blank right after it (its continuation
// lines); other lines are kept byte for byte and judged whole, whatever their length. The list
// is replaced atomically. Returns 1 when the list was read (and rewritten if an entry went) or
// does not exist, 0 with errno when it cannot be read or replaced, or is no regular file (never
// read then: EISDIR for a directory, EINVAL for the others); the list is then unchanged.
int file_list_remove(const std::string& list_path, const char* name,
                     bool with_continuations = false);
// Deletes the file named by the TIC's replaces_name from the area's directory and removes its
// entries (with their continuation lines when the area's template has an LDESC field) from the
// area's list; only for lists named FILES.BBS and plain file names (no '\',
// '/' or ':', at most FILE_NAME_MAX characters) that the list holds an entry of. The list
// itself and the TIC's own file (any letter case) are never deleted. Logs at level 7 "File NAME is
// not in the file list, not replaced", or "File does not exist to replace" when there is no such
// file. The entries are removed before the file is deleted. Returns 1, or 0 with errno when the
// list could not be rewritten; the file and the list are then unchanged.
int replace_file(const TicFile* tic, const AreaRecord* area);
