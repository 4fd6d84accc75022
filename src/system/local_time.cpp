#include "system/local_time.h"

#include <cstdlib>
#include <cstring>

namespace {

// Plain storage throughout: the log's closing line is stamped by an exit handler, after static
// objects with destructors are gone.

// TZ when tzset last ran. A value too long for the room is never taken as unchanged.
constexpr std::size_t ZONE_ROOM = 256;
char zone_read[ZONE_ROOM];
bool zone_known = false;  // tzset has run
bool zone_set = false;    // TZ was set then
bool zone_fits = false;   // its value is in zone_read

// True when `zone` (getenv's answer, null when unset) differs from TZ when tzset last ran.
bool zone_changed(const char* zone)
{
    if (!zone_known)
        return true;
    if (!zone)
        return zone_set;
    return !zone_set || !zone_fits || std::strcmp(zone, zone_read) != 0;
}

void note_zone(const char* zone)
{
    zone_known = true;
    zone_set = zone != nullptr;
    zone_fits = zone && std::strlen(zone) < ZONE_ROOM;
    if (zone_fits)
        std::strcpy(zone_read, zone);
}

// The last two times converted: the clock of the many calls within one second, and the
// times of files asked between them.
struct Converted {
    time_t t;
    tm local;
    bool known;
};
Converted converted[2];
int oldest = 0;  // the entry used least recently, replaced next

}  // namespace

void local_time(time_t t, tm* out)
{
    const char* zone = getenv("TZ");
    if (zone_changed(zone)) {
        tzset();
        note_zone(zone);
        converted[0].known = false;
        converted[1].known = false;
    }
    for (int i = 0; i < 2; ++i) {
        if (converted[i].known && converted[i].t == t) {
            *out = converted[i].local;
            oldest = 1 - i;
            return;
        }
    }
    if (localtime_r(&t, out)) {
        Converted& c = converted[oldest];
        c.t = t;
        c.local = *out;
        c.known = true;
        oldest = 1 - oldest;
    }
}
