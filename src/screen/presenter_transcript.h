// The plain transcript of the screen: one UTF-8 line for every row of text a window completes.
//
// A row is printed when the output engine leaves it (newline or wrap). A row that holds text
// but is never left (the last line without a newline, a rule that exactly fills its row) is
// printed once when another window covers its window, when the window is closed, cleared or
// scrolled, or at exit. Rewriting a row in place (a spinner) prints nothing until the row is done.
#pragma once

#include <cstdio>
#include <utility>
#include <vector>

struct Window;

class Transcript {
public:
    // Starts over on `out`, forgetting every window.
    void reset(FILE* out);
    // Text was stored in `row` of `w`; an earlier pending row of `w` is printed first.
    void row_touched(const Window* w, int row);
    // The output engine left `row` of `w`: printed unless it was already printed by `covered`
    // and not written since.
    void row_done(const Window* w, int row);
    // A window opens over `w`: its pending row is printed when it holds text.
    void covered(const Window* w);
    // The rows of `w` are closed, cleared or scrolled: its pending row is printed when it holds
    // text, and the window is forgotten.
    void rows_moving(const Window* w);
    // Exit: every pending row that holds text is printed.
    void finish();

private:
    struct RowState {
        int pending = -1;  // row written since it was last printed, or -1
        int printed = -1;  // row printed by `covered` and unchanged since, or -1
    };

    // Prints `row` of `w`; with `only_text`, a blank row is not printed. Returns true if printed.
    bool print_row(const Window* w, int row, bool only_text);
    void print_pending(const Window* w, RowState& state);
    // The state of `w`, made when the window is not known yet.
    RowState& state_of(const Window* w);
    // The place of `w` in windows_, or windows_.size() when it is not known.
    std::size_t place_of(const Window* w) const;

    FILE* out_ = nullptr;
    // The windows with a state: the few of the open stack, looked up by a walk from the newest, and
    // taken out without freeing memory as windows come and go row after row.
    std::vector<std::pair<const Window*, RowState>> windows_;
};
