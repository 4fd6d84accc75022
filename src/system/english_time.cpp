// Formatting dates under the "C" locale, made once and kept for the run.
#include "system/english_time.h"

#include <locale.h>

namespace {

// The "C" locale as a handle of its own; null when it cannot be made (then the process locale
// is used, which is "C" unless the program changed it).
locale_t c_locale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

std::string english_time(const std::tm& when, const char* format)
{
    char text[256];
    std::size_t n = c_locale() ? strftime_l(text, sizeof text, format, &when, c_locale())
                               : std::strftime(text, sizeof text, format, &when);
    return std::string(text, n);
}
