// The fields of the hatch form: a value from the command line is shown after its prompt, a
// missing one is typed into an input field.
#pragma once

#include <cstddef>
#include <string_view>

// One field of the form.
struct HatchField {
    const char* prompt;   // printed before the value, 18 columns wide
    const char* mask;     // the input field's mask; its length is the field's width
    int row;              // the row of the field in the body window
    int shown_width;      // the width the typed value is shown again with, left-aligned
    bool escape_ends;     // Esc in the field ends the program with code 1
    const char* missing;  // what is missing, for a run without a terminal
    const char* what;     // what the value is, for the message that refuses it
};

// What became of a field's value.
enum class HatchValue {
    given,  // it was set already and is shown after the prompt
    typed,  // it was typed into the field (possibly empty)
};

// True when `text` holds a control character: a byte below 20h, or 7Fh.
bool holds_control_character(std::string_view text);

// Shows " Error : <what> <holds>!" after a line end, logs "Hatch : <what> <holds>" and ends the
// process with code 1.
[[noreturn]] void hatch_value_refused(const char* what, const char* holds);

// Refuses `value` with hatch_value_refused when it holds a control character, which would end a
// line of the TIC, the flow file or the dupe file early, or reach the terminal.
void refuse_control_characters(const char* what, std::string_view value);

// Prints the prompt, then shows `value` (capacity `size`) when it is set; otherwise edits it
// in an input field at column 18 of the field's row (bright white, starting blank) and shows
// the result again there. Esc leaves the value unchanged, or ends the process with code 1
// without a message when the field says so. Without a terminal to type on, a missing value is not
// asked for: " Error : <missing> when not on a terminal" is shown and logged and the process ends
// with code 1. A value given or typed that holds a control character is refused (see
// refuse_control_characters) before it is shown.
HatchValue ask_hatch_value(const HatchField& field, char* value, std::size_t size);
