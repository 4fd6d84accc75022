/*
 * Reads the clock once and splits that instant into local calendar fields and hundredths, so the
 * two cannot belong to different seconds.
 */
#include "system/clock.h"

#include <time.h>

#include "system/local_time.h"

void getDateTime(DateTime* dt)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    local_time(now.tv_sec, &local);
    dt->minute = static_cast<uint8_t>(local.tm_min);
    dt->hour = static_cast<uint8_t>(local.tm_hour);
    // A leap second, reported as 60, is held at 59.
    dt->second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    dt->hundredths = static_cast<uint8_t>(now.tv_nsec / 10'000'000);
    dt->year = static_cast<uint16_t>(local.tm_year + 1900);
    dt->day = static_cast<uint8_t>(local.tm_mday);
    dt->month = static_cast<uint8_t>(local.tm_mon + 1);
}
