// Formatting dates under the classic locale.
#include "console/english_time.h"

#include <iomanip>
#include <locale>
#include <sstream>

std::string english_time(const std::tm& when, const char* format)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&when, format);
    return out.str();
}
