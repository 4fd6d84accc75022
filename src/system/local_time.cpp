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
    // The last time converted, for the many calls within one second.
    static time_t last_time;
    static tm last_local;
    static bool last_known = false;
    if (!zone_known || now != zone_read) {
        tzset();
        zone_read = now;
        zone_known = true;
        last_known = false;
    }
    if (last_known && t == last_time) {
        *out = last_local;
        return;
    }
    if (localtime_r(&t, out)) {
        last_time = t;
        last_local = *out;
        last_known = true;
    }
}
