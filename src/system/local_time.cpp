#include "system/local_time.h"

#include <cstdlib>
#include <optional>
#include <string>

void local_time(time_t t, tm* out)
{
    static std::optional<std::string> zone_read;  // TZ when tzset last ran; nullopt = unset
    static bool zone_known = false;
    const char* zone = getenv("TZ");
    std::optional<std::string> now = zone ? std::optional<std::string>(zone) : std::nullopt;
    if (!zone_known || now != zone_read) {
        tzset();
        zone_read = now;
        zone_known = true;
    }
    localtime_r(&t, out);
}
