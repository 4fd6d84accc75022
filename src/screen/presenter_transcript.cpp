#include "screen/presenter_transcript.h"

#include <string>

#include "screen/cp437.h"
#include "screen/window_cells.h"

namespace {

// True for the characters that show as a blank: space and 00h.
bool shows_blank(uint8_t c)
{
    return c == ' ' || c == 0;
}

// Appends the interior row `row` of `w` to `text` as UTF-8, trailing blanks removed.
void append_row_text(std::string& text, const Window* w, int row)
{
    const uint8_t* cells = interior_cell(w, 0, row);
    int end = w->inner_width;
    while (end > 0 && shows_blank(cells[(end - 1) * 2]))
        --end;
    for (int col = 0; col < end; ++col) {
        const uint8_t c = cells[col * 2];
        // Printable ASCII is the same in code page 437 and UTF-8.
        if (c >= 0x20 && c < 0x7F)
            text += static_cast<char>(c);
        else
            cp437_append_utf8(text, c);
    }
}

}  // namespace

void Transcript::reset(FILE* out)
{
    out_ = out;
    windows_.clear();
}

bool Transcript::print_row(const Window* w, int row, bool only_text)
{
    line_.clear();
    append_row_text(line_, w, row);
    if (only_text && line_.empty())
        return false;
    line_ += '\n';
    // Buffered: the transcript is flushed before waiting and at exit, not per row, so that a
    // toss of many TICs does not pay a system call for every line it shows.
    fwrite(line_.data(), 1, line_.size(), out_);
    return true;
}

void Transcript::print_pending(const Window* w, RowState& state)
{
    if (state.pending >= 0 && print_row(w, state.pending, true))
        state.printed = state.pending;
    state.pending = -1;
}

void Transcript::row_touched(const Window* w, int row)
{
    RowState& state = windows_[w];
    if (state.pending != row)
        print_pending(w, state);
    state.pending = row;
    state.printed = -1;
}

void Transcript::row_done(const Window* w, int row)
{
    RowState& state = windows_[w];
    if (state.pending != row)
        print_pending(w, state);
    if (state.printed != row)
        print_row(w, row, false);
    state.pending = -1;
    state.printed = -1;
}

void Transcript::covered(const Window* w)
{
    auto it = windows_.find(w);
    if (it != windows_.end())
        print_pending(w, it->second);
}

void Transcript::rows_moving(const Window* w)
{
    auto it = windows_.find(w);
    if (it == windows_.end())
        return;
    print_pending(w, it->second);
    windows_.erase(it);
}

void Transcript::finish()
{
    for (auto& [w, state] : windows_)
        print_pending(w, state);
    fflush(out_);
}
