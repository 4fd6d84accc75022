// The window stack: opening, drawing, shadows, closing with redraw and scrolling.
#include "screen/window_stack.h"

#include <cstring>
#include <new>

#include "screen/presenter.h"

namespace {

// FRAMES fills this struct by position, so the order of the fields must match the order of the
// bytes in its rows.
struct FrameChars {
    uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

// Frame styles 1 to 4: single, double, double horizontal, double vertical.
constexpr FrameChars FRAMES[4] = {
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
    {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
    {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},
};

// The shadow is the window's rectangle moved by this many rows and columns.
struct ShadowShift {
    int rows, cols;
};

// Types 1 and 2 shift one row down, 3 and 4 one row up; odd types shift two columns left, even
// ones two right, so type 3 gives {-1, -2}. Type 0 would give {1, 2}, which is why callers test
// shadow_type first.
ShadowShift shadow_shift(uint8_t shadow_type)
{
    return {shadow_type <= 2 ? 1 : -1, shadow_type % 2 == 1 ? -2 : 2};
}

// The shadow type a window gets: the requested one when its condition holds, else 0.
uint8_t accepted_shadow(uint8_t type, int top, int bottom, int left, int right)
{
    // A shadow that would not fit on the screen completely is dropped, not clipped. `right` and
    // `bottom` are exclusive: a shadow to the right needs right + 2 <= SCREEN_COLS, one to the
    // left needs left - 2 >= 0.
    switch (type) {
    case 1: return left > 1 && bottom < SCREEN_ROWS ? 1 : 0;
    case 2: return right < SCREEN_COLS - 1 && bottom < SCREEN_ROWS ? 2 : 0;
    case 3: return left > 1 && top > 0 ? 3 : 0;
    case 4: return right < SCREEN_COLS - 1 && top > 0 ? 4 : 0;
    default: return 0;
    }
}

// The right edge is exclusive and the frame counts: left 10 and right 30 make a width of 20.
int width_of(const Window* w)
{
    return w->right - w->left;
}
int height_of(const Window* w)
{
    return w->bottom - w->top;
}

bool on_screen(int col, int row)
{
    return col >= 0 && col < SCREEN_COLS && row >= 0 && row < SCREEN_ROWS;
}

// Redraws one screen cell from the windows still open, as closing a window needs it.
void restore_cell(int col, int row)
{
    // -1 means that no shadow was met yet; 0 cannot serve for that, as it is a possible attribute.
    int noted_shadow = -1;
    // Going from the top window down, the first one that contains the cell supplies the character,
    // and a shadow met on the way replaces its attribute.
    for (const Window* w = winLast; w; w = w->prev) {
        if (winGetCharInWin(w, col, row)) {
            // Cells lie row by row, two bytes each (character, attribute). In a window with top 5,
            // left 10 and width 20, screen cell (13, 7) is at (2 * 20 + 3) * 2 = 86.
            const uint8_t* own = w->cells + ((row - w->top) * width_of(w) + col - w->left) * 2;
            put_cell(screen_cell(col, row), own[0], noted_shadow >= 0 ? noted_shadow : own[1]);
            return;
        }
        // Only the topmost shadow counts, just as on the screen, where the shadow painted last
        // overwrites the attribute.
        if (noted_shadow < 0 && winGetWinShadow(w, col, row))
            noted_shadow = w->shadow_attr & 0xFF;
    }
    put_cell(screen_cell(col, row), ' ', SCREEN_BLANK_ATTR);
}

// Redraws the closed window's rectangle grown by its shadow.
void restore_region(const Window* w)
{
    int top = w->top, left = w->left, rows = height_of(w), cols = width_of(w);
    if (w->shadow_type) {
        ShadowShift s = shadow_shift(w->shadow_type);
        // Only a shadow above or to the left moves the origin; the size grows by one row and two
        // columns for every type. With type 3, top 5 and left 10 become 4 and 8.
        top += s.rows < 0 ? s.rows : 0;
        left += s.cols < 0 ? s.cols : 0;
        rows += 1;
        cols += 2;
    }
    for (int row = top; row < top + rows; ++row)
        for (int col = left; col < left + cols; ++col)
            if (on_screen(col, row))
                restore_cell(col, row);
}

}  // namespace

// The two ends of a list linked by `prev` and `next`; both are null when no window is open, and
// winOpen and winClose keep them in step.
Window* winL = nullptr;
Window* winLast = nullptr;

Window* winOpen(int8_t top, int8_t bottom, int8_t left, int8_t right, uint8_t fill_char,
                uint16_t text_attr, uint8_t border_style, uint16_t border_attr, uint8_t shadow_type,
                uint16_t shadow_attr, const char* title)
{
    // An unknown style becomes frameless before the size test, and winCreateWin can rely on 1 to 4
    // when it indexes FRAMES.
    if (border_style > 4)
        border_style = 0;
    // A window needs at least one interior cell, or the output engine would write outside it.
    const int smallest = border_style ? 3 : 1;
    if (top < 0 || left < 0 || bottom > SCREEN_ROWS || right > SCREEN_COLS ||
        bottom - top < smallest || right - left < smallest) {
        TM_ERR = 1;
        return nullptr;
    }
    Window* w = new (std::nothrow) Window;
    uint8_t* cells = new (std::nothrow) uint8_t[(bottom - top) * (right - left) * 2];
    // Deleting null does nothing, so this releases whichever allocation succeeded. The list has
    // not been touched yet and stays as it was.
    if (!w || !cells) {
        delete w;
        delete[] cells;
        TM_ERR = 2;
        return nullptr;
    }
    w->cells = cells;
    w->top = top;
    w->bottom = bottom;
    w->left = left;
    w->right = right;
    w->fill_char = fill_char;
    w->text_attr = text_attr;
    w->border_style = border_style;
    w->border_attr = border_attr;
    // The record holds the accepted type, not the requested one, so drawing and closing work with
    // the same shadow.
    w->shadow_type = accepted_shadow(shadow_type, top, bottom, left, right);
    w->shadow_attr = shadow_attr;
    const int frame = frame_width(w);
    w->inner_width = static_cast<uint8_t>(right - left - 2 * frame);
    w->inner_height = static_cast<uint8_t>(bottom - top - 2 * frame);
    w->frame_skip = static_cast<uint16_t>(2 * frame);

    if (winLast) {
        // The presenter is told while the old window is still the active one and before the new
        // one is drawn over it.
        presenter_window_covered(winLast);
        winLast->next = w;
        w->prev = winLast;
    } else {
        winL = w;
    }
    winLast = w;

    // The cells are uninitialised until winCreateWin fills them, so it must run before
    // winDisplayWin copies them to the screen.
    winCreateWin(w, title);
    winDisplayWin(w);
    TM_ERR = 0;
    return w;
}

void winCreateWin(Window* w, const char* title)
{
    const int width = width_of(w), height = height_of(w);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            uint8_t* cell = w->cells + (row * width + col) * 2;
            if (!w->border_style) {
                put_cell(cell, w->fill_char, w->text_attr);
                continue;
            }
            const FrameChars& f = FRAMES[w->border_style - 1];
            const bool first_col = col == 0, last_col = col == width - 1;
            // The top and bottom rows are tested before the side columns, so that the corners do
            // not become vertical lines.
            if (row == 0)
                put_cell(cell,
                         first_col  ? f.top_left
                         : last_col ? f.top_right
                                    : f.horizontal,
                         w->border_attr);
            else if (row == height - 1)
                put_cell(cell,
                         first_col  ? f.bottom_left
                         : last_col ? f.bottom_right
                                    : f.horizontal,
                         w->border_attr);
            else if (first_col || last_col)
                put_cell(cell, f.vertical, w->border_attr);
            else
                put_cell(cell, w->fill_char, w->text_attr);
        }
    }
    if (!w->border_style || !title)
        return;
    const int length = static_cast<int>(strlen(title));
    // A title that is not shorter than the window is left out, not cut.
    if (length == 0 || length >= width)
        return;
    // Centred over the top edge, replacing frame characters already drawn: width 20 and length 5
    // give start 7, columns 7 to 11.
    const int start = (width - length) / 2;
    for (int i = 0; i < length; ++i)
        put_cell(w->cells + (start + i) * 2, static_cast<uint8_t>(title[i]), w->border_attr);
}

void winDisplayWin(const Window* w)
{
    const int width = width_of(w);
    // Copied row by row, because a screen row is longer than a window row when the window is
    // narrower than the screen.
    for (int row = 0; row < height_of(w); ++row)
        memcpy(screen_cell(w->left, w->top + row), w->cells + row * width * 2, width * 2);
    winDisplayShadow(w);
    presenter_changed();
}

void winDisplayShadow(const Window* w)
{
    if (!w->shadow_type)
        return;
    const ShadowShift s = shadow_shift(w->shadow_type);
    // The shifted rectangle overlaps the window, and only the part outside it is painted. Rows 5
    // to 9 and columns 10 to 19 with type 2 leave row 10, columns 12 to 21, and columns 20 and 21
    // of rows 6 to 9. The characters underneath stay.
    for (int row = w->top + s.rows; row < w->bottom + s.rows; ++row)
        for (int col = w->left + s.cols; col < w->right + s.cols; ++col)
            if (on_screen(col, row) && !winGetCharInWin(w, col, row))
                screen_cell(col, row)[1] = static_cast<uint8_t>(w->shadow_attr);
}

bool winGetCharInWin(const Window* w, int col, int row)
{
    return col >= w->left && col < w->right && row >= w->top && row < w->bottom;
}

bool winGetWinShadow(const Window* w, int col, int row)
{
    if (!w->shadow_type || winGetCharInWin(w, col, row))
        return false;
    // The same geometry as in winDisplayShadow; if the two differed, restore_cell would redraw
    // shadows in other places than they were painted.
    const ShadowShift s = shadow_shift(w->shadow_type);
    return col >= w->left + s.cols && col < w->right + s.cols && row >= w->top + s.rows &&
           row < w->bottom + s.rows;
}

// Does not unlink the window; winClose takes it off the list first.
void winFree(Window* w)
{
    delete[] w->cells;
    delete w;
}

void winUpdateRow(const Window* w, int row)
{
    if (row < 0 || row >= w->inner_height)
        return;
    memcpy(interior_screen_cell(w, 0, row), interior_cell(w, 0, row), w->inner_width * 2);
    presenter_changed();
}

void winClose()
{
    Window* w = winLast;
    if (!w)
        return;
    presenter_rows_moving(w);
    // The window must leave the list before restore_region, since restore_cell starts at winLast
    // and would otherwise draw the closing window again. It is freed only afterwards, because its
    // position and shadow are still read.
    winLast = w->prev;
    if (winLast)
        winLast->next = nullptr;
    else
        winL = nullptr;
    restore_region(w);
    winFree(w);
    presenter_changed();
}

void winCloseAll()
{
    while (winLast)
        winClose();
}

// Cells already written keep their attribute; the new one shows in later uses of text_attr, such
// as the blank row of winScrollUp.
void winTxt(uint16_t attr)
{
    if (winLast)
        winLast->text_attr = attr;
}

void winScrollUp()
{
    Window* w = winLast;
    if (!w)
        return;
    presenter_rows_moving(w);
    // Going downwards, each row is copied before it is overwritten. Rows move one at a time so
    // that the frame columns stay in place. With a single interior row nothing moves and that row
    // is just blanked.
    for (int row = 1; row < w->inner_height; ++row)
        memmove(interior_cell(w, 0, row - 1), interior_cell(w, 0, row), w->inner_width * 2);
    for (int col = 0; col < w->inner_width; ++col)
        put_cell(interior_cell(w, col, w->inner_height - 1), ' ', w->text_attr);
    winDisplayWin(w);
}
