// Making and releasing TIC records and their lines.
#include "core/tic_file.h"

#include <new>

#include "screen/window_output.h"
#include "system/fixed_field.h"
#include "system/run_result.h"

namespace {

// Does not return, which new_tic and new_tic_line rely on: neither has a failure value for its
// caller to check.
[[noreturn]] void out_of_memory()
{
    winPrintf(" Error : Out of memory!\n");
    end_run(EXIT_FAILED, "Out of memory");
}

}  // namespace

void set_file_name(TicFile* tic, std::string_view name)
{
    tic->full_file_name = name;
    set_field(tic->file_name, name);
}

void set_replaces_name(TicFile* tic, std::string_view name)
{
    tic->full_replaces_name = name;
    set_field(tic->replaces_name, name);
}

TicFile* new_tic()
{
    TicFile* tic = new (std::nothrow) TicFile();
    if (!tic)
        out_of_memory();
    return tic;
}

TicLine* new_tic_line(const char* text, uint16_t kind)
{
    // Copying `text` into the string can throw as well as the allocation of the line, so one
    // handler covers both; a nothrow new would miss the copy.
    try {
        return new TicLine{text, kind, nullptr};
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

void free_tic(TicFile* tic)
{
    if (!tic)
        return;
    // Only `lines` is walked; last_seenby and last_path are not released separately.
    TicLine* line = tic->lines;
    while (line) {
        // The successor is read first, since `line` is gone after the delete.
        TicLine* next = line->next;
        delete line;
        line = next;
    }
    delete tic;
}

TicLine* find_last_line(TicLine* line)
{
    if (!line)
        return nullptr;
    while (line->next)
        line = line->next;
    return line;
}
