// Local time of the system clock, honouring TZ.
#pragma once

#include <time.h>

// Fills `out` with `t` in local time. TZ is read again whenever its value has changed since the
// last call, without touching the time zone files on every call.
void local_time(time_t t, tm* out);
