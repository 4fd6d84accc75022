// The fields of the hatch form: a value from the command line is shown after its prompt, a
// missing one is typed into an input field.
#pragma once

#include <cstddef>

// One field of the form.
struct HatchField {
    const char* prompt;   // printed before the value, 18 columns wide
    const char* mask;     // the input field's mask; its length is the field's width
    int row;              // the row of the field in the body window
    const char* shown;    // the format the typed value is shown again with ("%-23s\n")
    bool escape_ends;     // Esc in the field ends the program with code 1
    const char* missing;  // what is missing, for a run without a terminal
};

// What became of a field's value.
enum class HatchValue {
    given,  // it was set already and is shown after the prompt
    typed,  // it was typed into the field (possibly empty)
};

// Prints the prompt, then shows `value` (capacity `size`) when it is set; otherwise edits it
// in an input field. Esc leaves the value unchanged, or ends the process with code 1 when the
// field says so. Without a terminal to type on, a missing value is not asked for: " Error :
// <missing> when not on a terminal" is shown and logged and the process ends with code 1.
HatchValue ask_hatch_value(const HatchField& field, char* value, std::size_t size);
