#include "hatch/hatch_form.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "log/log.h"
#include "screen/input_field.h"
#include "screen/keyboard.h"
#include "screen/terminal.h"
#include "screen/window_output.h"
#include "system/run_result.h"

namespace {

// Where the fields start, after the prompts, and how they are drawn.
constexpr int FIELD_COLUMN = 18;
constexpr uint16_t FIELD_ATTR = 0x0F;
// Room for the widest mask of an input field and its terminator.
constexpr std::size_t FIELD_ROOM = 257;

// A value that only a terminal could give: say which switch gives it instead, and stop.
[[noreturn]] void value_missing(const HatchField& field)
{
    std::string text = std::string(field.missing) + " when not on a terminal";
    winPrintf("\n Error : %s\n", text.c_str());
    log_print(("Hatch : " + text).c_str(), LOG_ERROR);
    end_run(EXIT_FAILED, text);
}

}  // namespace

bool holds_control_character(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

void hatch_value_refused(const char* what, const char* holds)
{
    std::string text = std::string(what) + " " + holds;
    winPrintf("\n Error : %s!\n", text.c_str());
    log_print(("Hatch : " + text).c_str(), LOG_ERROR);
    end_run(EXIT_FAILED, text);
}

void refuse_control_characters(const char* what, std::string_view value)
{
    if (holds_control_character(value))
        hatch_value_refused(what, "holds a control character");
}

HatchValue ask_hatch_value(const HatchField& field, char* value, std::size_t size)
{
    winPrintf("%s", field.prompt);
    if (value[0]) {
        refuse_control_characters(field.what, value);
        winPrintf("%s\n", value);
        return HatchValue::given;
    }
    if (!terminal_is_keyboard())
        value_missing(field);
    char typed[FIELD_ROOM] = {};
    if (inpStr(field.mask, typed, FIELD_COLUMN, field.row, FIELD_ATTR, INP_START_BLANK) ==
        KEY_ESC) {
        if (field.escape_ends)
            end_run(EXIT_FAILED, "Hatch left with Esc");
    } else {
        refuse_control_characters(field.what, typed);
        std::snprintf(value, size, "%s", typed);
    }
    winPutStrf(FIELD_COLUMN, field.row, FIELD_ATTR, "%-*s\n", field.shown_width, value);
    return HatchValue::typed;
}
