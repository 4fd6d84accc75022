#include "screen/presenter_transcript.h"

#include <algorithm>
#include <functional>

#include "screen/cp437.h"
#include "screen/window_cells.h"

namespace {

// The longest row printed: every cell of the widest interior as UTF-8, and the line end.
constexpr int LINE_ROOM = 255 * CP437_UTF8_MAX + 1;

// True for the characters that show as a blank: space and 00h.
bool shows_blank(uint8_t c)
{
    return c == ' ' || c == 0;
}

// Writes the interior row `row` of `w` at `out` as UTF-8, trailing blanks removed; returns the
// end.
char* put_row_text(char* out, const Window* w, int row)
{
    const uint8_t* cells = interior_cell(w, 0, row);
    int end = w->inner_width;
    while (end > 0 && shows_blank(cells[(end - 1) * 2]))
        --end;
    for (int col = 0; col < end; ++col) {
        const uint8_t c = cells[col * 2];
        // Printable ASCII is the same in code page 437 and UTF-8.
        if (c >= 0x20 && c < 0x7F)
            *out++ = static_cast<char>(c);
        else
            out = cp437_put_utf8(out, c);
    }
    return out;
}

}  // namespace

void Transcript::reset(FILE* out)
{
    out_ = out;
    windows_.clear();
}

std::size_t Transcript::place_of(const Window* w) const
{
    for (std::size_t i = windows_.size(); i > 0; --i)
        if (windows_[i - 1].first == w)
            return i - 1;
    return windows_.size();
}

Transcript::RowState& Transcript::state_of(const Window* w)
{
    std::size_t place = place_of(w);
    if (place == windows_.size())
        windows_.emplace_back(w, RowState{});
    return windows_[place].second;
}

bool Transcript::print_row(const Window* w, int row, bool only_text)
{
    static_assert(sizeof(w->inner_width) == 1, "LINE_ROOM holds the widest row");
    char line[LINE_ROOM];
    char* end = put_row_text(line, w, row);
    if (only_text && end == line)
        return false;
    *end++ = '\n';
    // Buffered: the transcript is flushed before waiting and at exit, not per row, so that a
    // toss of many TICs does not pay a system call for every line it shows.
    fwrite(line, 1, static_cast<std::size_t>(end - line), out_);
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
    RowState& state = state_of(w);
    if (state.pending != row)
        print_pending(w, state);
    state.pending = row;
    state.printed = -1;
}

void Transcript::row_done(const Window* w, int row)
{
    RowState& state = state_of(w);
    if (state.pending != row)
        print_pending(w, state);
    if (state.printed != row)
        print_row(w, row, false);
    state.pending = -1;
    state.printed = -1;
}

void Transcript::covered(const Window* w)
{
    std::size_t place = place_of(w);
    if (place < windows_.size())
        print_pending(w, windows_[place].second);
}

void Transcript::rows_moving(const Window* w)
{
    std::size_t place = place_of(w);
    if (place == windows_.size())
        return;
    print_pending(w, windows_[place].second);
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(place));
}

void Transcript::finish()
{
    // Pending rows are printed in the order of the windows' addresses.
    std::sort(windows_.begin(), windows_.end(), [](const auto& a, const auto& b) {
        return std::less<const Window*>()(a.first, b.first);
    });
    for (auto& [w, state] : windows_)
        print_pending(w, state);
    fflush(out_);
}
