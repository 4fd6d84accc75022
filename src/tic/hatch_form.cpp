#include "tic/hatch_form.h"

#include <string>

#include "log/log.h"
#include "log/run_result.h"
#include "screen/terminal.h"
#include "screen/window_output.h"

namespace {

// A value that only a terminal could give: say which switch gives it instead, and stop.
[[noreturn]] void value_missing(const HatchField& field)
{
    std::string text = std::string(field.missing) + " when not on a terminal";
    winPrintf("\n Error : %s\n", text.c_str());
    log_print(("Hatch : " + text).c_str(), LOG_ERROR);
    end_run(1, text);
}

}  // namespace

HatchValue ask_hatch_value(const HatchField& field, char* value, std::size_t size)
{
    winPrintf("%s", field.prompt);
    if (value[0]) {
        winPrintf("%s\n", value);
        return HatchValue::given;
    }
    (void)size;
    value_missing(field);
}
