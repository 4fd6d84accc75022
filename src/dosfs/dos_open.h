// Opening and creating files by DOS path (any letter case), as streams or descriptors.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

// fopen on the resolved path ("r", "w", "a", each with an optional '+'; "wx" fails with
// EEXIST when the file exists). A mode with 'b' is binary. A mode without 'b' is DOS text
// mode: writes turn "\n" into "\r\n", reads turn "\r\n" into "\n" (a lone "\n" is read as
// is); fseek and ftell then count raw bytes of the file (see text_stream.h). A file that the
// call creates gets the permission bits `perms` less the umask. Returns the stream, or null
// with errno set on failure.
FILE* dos_fopen(const std::string& path, const char* mode, mode_t perms = 0666);

// open(2) of `path` with `flags`. A file that exists as given is opened without a lookup;
// otherwise the path is resolved (and the file created there with `perms` when the flags say
// so). -1 with errno on failure.
int dos_open(const std::string& path, int flags, mode_t perms = 0666);

// open(2) of the file `path` (any letter case) for reading with `flags` (O_RDONLY and flags
// that create nothing), for callers that read without a stream. Returns the descriptor, or -1
// with errno.
int dos_open_fd(const std::string& path, int flags);

// Creates `path` as a new empty file under exactly its last name as given (the directory part
// is resolved), for callers that have already made sure no other-case name exists: it spares
// the directory scan that a new name otherwise costs. Returns the file open as a stream of
// `mode` ("w" text or "wb") with the permission bits `perms` less the umask, or null with
// errno (EEXIST when that exact name exists). The path on disk that it was created under (the
// real names) goes to `real`, when given.
FILE* dos_create_exact(const std::string& path, const char* mode, mode_t perms = 0666,
                       std::string* real = nullptr);

// Wraps the open `fd` in a stream of the fopen `mode` (text mode without 'b', as dos_fopen
// gives it); closes `fd` when that fails. Null with errno on failure.
FILE* dos_stream_on(int fd, const char* mode);

// Closes a FILE* from dos_fopen; for use with std::unique_ptr.
struct FileCloser {
    void operator()(FILE* f) const;
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A new anonymous file in the system's temporary directory, open for binary reading and
// writing; it disappears when closed. Returns the stream, or null with errno on failure.
FILE* dos_tmpfile();
