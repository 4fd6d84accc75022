// DOS packed dates and times, as FidoNet files and file databases store them.
#pragma once

#include <cstdint>
#include <ctime>

#include "system/clock.h"

// `dt` as a DOS date in the high 16 bits ((year - 1980) << 9 | month << 5 | day) and a DOS time
// in the low 16 bits (hour << 11 | minute << 5 | second / 2). A year before 1980 gives 1 Jan
// 1980 00:00:00, a year after 2107 gives 31 Dec 2107 23:59:58, the range DOS can hold.
uint32_t packDosDateTime(const DateTime* dt);
// `t` in local time (TZ honoured), packed as packDosDateTime does.
uint32_t pack_dos_time(time_t t);
