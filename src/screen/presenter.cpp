// The presenter's mode and the hooks the window library calls, handed to the terminal view or
// the transcript.
#include "screen/presenter.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "screen/presenter_terminal.h"
#include "screen/presenter_transcript.h"

namespace {

// While this is off, no function below touches view or transcript, whose output stays null until
// presenter_use resets them.
PresenterMode mode = PresenterMode::off;
FILE* sink = nullptr;
TerminalView view;
Transcript transcript;

FILE* output()
{
    // Null is resolved at every call, so presenter_use can store it as it stands.
    return sink ? sink : stdout;
}

bool stdout_is_terminal()
{
    const char* term = getenv("TERM");
    // Standard output is what gets tested, not the sink; an unset or empty TERM counts as no
    // terminal.
    return isatty(STDOUT_FILENO) && term && *term && strcmp(term, "dumb") != 0;
}

}  // namespace

void presenter_init()
{
    presenter_use(stdout_is_terminal() ? PresenterMode::terminal : PresenterMode::transcript,
                  nullptr);
    // The flag outlives the call, so a second presenter_init chooses the mode again without
    // registering a second exit step.
    static bool finish_registered = false;
    if (!finish_registered) {
        atexit(presenter_finish);
        finish_registered = true;
    }
}

void presenter_use(PresenterMode new_mode, FILE* new_sink)
{
    mode = new_mode;
    sink = new_sink;
    // Both are reset whatever the mode, and only after sink is set, because output() reads it.
    // Rows or cells remembered from an earlier sink would otherwise suppress output on the new
    // one.
    view.reset(output());
    transcript.reset(output());
}

void presenter_finish()
{
    if (mode == PresenterMode::terminal)
        view.finish();
    else if (mode == PresenterMode::transcript)
        transcript.finish();
}

void presenter_changed()
{
    if (mode == PresenterMode::terminal)
        view.changed();
}

void presenter_flush()
{
    // Off shares the other branch with the transcript, since presenter_text can print in either
    // mode.
    if (mode == PresenterMode::terminal)
        view.flush();
    else
        fflush(output());
}

void presenter_cursor(int col, int row)
{
    if (mode == PresenterMode::terminal)
        view.cursor(col, row);
}

void presenter_show_cursor()
{
    if (mode == PresenterMode::terminal)
        view.show_cursor();
}

void presenter_text(const char* text, size_t length)
{
    if (mode == PresenterMode::terminal) {
        // The view has to leave its drawn screen first; writing straight to the stream would put
        // the text at the cursor, in the middle of the drawing.
        view.text(text, length);
        return;
    }
    fwrite(text, 1, length, output());
    fflush(output());
}

void presenter_row_touched(const Window* w, int row)
{
    // The transcript reads rows from the window's own cells when it prints them, so these hooks
    // pass the window and not the text.
    if (mode == PresenterMode::transcript)
        transcript.row_touched(w, row);
}

void presenter_row_done(const Window* w, int row)
{
    if (mode == PresenterMode::transcript)
        transcript.row_done(w, row);
}

void presenter_window_covered(const Window* w)
{
    if (mode == PresenterMode::transcript)
        transcript.covered(w);
}

void presenter_rows_moving(const Window* w)
{
    if (mode == PresenterMode::transcript)
        transcript.rows_moving(w);
}
