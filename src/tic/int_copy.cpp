#include "tic/int_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "screen/window_output.h"
#include "system/run_result.h"

namespace {

enum class CopyResult { done, cannot_open, write_failed };

// True for the errors of a target that cannot take more data.
bool no_space(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Writes the whole of `source` into `destination` through a replacement file, which is
// deleted again unless the copy is complete and committed. Like the rename it stands in for,
// it replaces the name: a link of that name is replaced, not followed.
CopyResult copy_contents(const char* source, const char* destination)
{
    FilePtr in(dos_fopen(source, "rb"));
    if (!in)
        return CopyResult::cannot_open;
    ReplacementFile out(destination, "wb", Replacing::name);
    if (!out.ok())
        return CopyResult::cannot_open;

    std::vector<char> buffer(64 * 1024);
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), in.get())) > 0)
        if (fwrite(buffer.data(), 1, n, out.get()) != n)
            return CopyResult::write_failed;
    if (ferror(in.get()))
        return CopyResult::cannot_open;
    if (fflush(out.get()) != 0)
        return CopyResult::write_failed;
    if (out.commit())
        return CopyResult::done;
    return no_space(errno) ? CopyResult::write_failed : CopyResult::cannot_open;
}

}  // namespace

int copy_across(const char* source, const char* destination)
{
    switch (copy_contents(source, destination)) {
    case CopyResult::done: return 1;
    case CopyResult::cannot_open: return 0;
    case CopyResult::write_failed: break;
    }
    winPrintf("\n\nOut of drive space on target drive.  Exit level 2\n\n");
    end_run(EXIT_DISK_FULL, "Out of drive space copying to " + shown_path(destination));
}

namespace {

// The end of a move whose rename gave `renamed`: a rename across file systems becomes a copy
// and the deletion of the source. Returns int_copy's result.
int finish_move(int renamed, const char* source, const char* destination)
{
    if (renamed == 0)
        return 1;
    if (errno != EXDEV || !copy_across(source, destination))
        return 0;
    dos_remove(source);
    return 1;
}

}  // namespace

int int_copy(const char* source, const char* destination)
{
    return finish_move(dos_rename(source, destination), source, destination);
}

int int_copy(const char* source, const DosPath& destination)
{
    return finish_move(dos_rename(source, destination), source, destination.real.c_str());
}
