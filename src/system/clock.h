// The local date and time with hundredths.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct DateTime {
    uint8_t minute;
    uint8_t hour;
    uint8_t second;
    uint8_t hundredths;
    uint16_t year;
    uint8_t day;
    uint8_t month;
};
#pragma pack(pop)
static_assert(sizeof(DateTime) == 8);

// Fills `dt` with the local date and time (TZ honoured), hundredths from the real-time clock.
void getDateTime(DateTime* dt);
