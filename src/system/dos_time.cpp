/*
 * Packs a date and time into 32 bits with the year on top, so that valid values compare in time
 * order. pack_dos_time only converts to a DateTime and leaves packing and range limits to
 * packDosDateTime.
 */
#include "system/dos_time.h"

#include "system/local_time.h"

namespace {

constexpr int DOS_FIRST_YEAR = 1980;
constexpr int DOS_LAST_YEAR = 2107;
constexpr uint32_t DOS_FIRST_DATE_TIME = uint32_t{1 << 5 | 1} << 16;
constexpr uint32_t DOS_LAST_DATE_TIME =
    uint32_t{(DOS_LAST_YEAR - DOS_FIRST_YEAR) << 9 | 12 << 5 | 31} << 16 |
    (23 << 11 | 59 << 5 | 29);

}  // namespace

uint32_t packDosDateTime(const DateTime* dt)
{
    if (dt->year < DOS_FIRST_YEAR)
        return DOS_FIRST_DATE_TIME;
    if (dt->year > DOS_LAST_YEAR)
        return DOS_LAST_DATE_TIME;
    uint32_t second = dt->second > 59 ? 59 : dt->second;
    // For 15 March 2024: 44 << 9 | 3 << 5 | 15 = 0x586F.
    uint32_t date = uint32_t(dt->year - DOS_FIRST_YEAR) << 9 | uint32_t{dt->month} << 5 | dt->day;
    uint32_t time = uint32_t{dt->hour} << 11 | uint32_t{dt->minute} << 5 | second / 2;
    return date << 16 | time;
}

uint32_t pack_dos_time(time_t t)
{
    tm local{};
    local_time(t, &local);
    DateTime dt{};
    const int year = local.tm_year + 1900;
    // Years out of range are replaced before the cast to 16 bits, where 67516 would wrap to 1980
    // and pass as valid.
    dt.year = static_cast<uint16_t>(year < DOS_FIRST_YEAR  ? 0
                                    : year > DOS_LAST_YEAR ? DOS_LAST_YEAR + 1
                                                           : year);
    dt.month = static_cast<uint8_t>(local.tm_mon + 1);
    dt.day = static_cast<uint8_t>(local.tm_mday);
    dt.hour = static_cast<uint8_t>(local.tm_hour);
    dt.minute = static_cast<uint8_t>(local.tm_min);
    dt.second = static_cast<uint8_t>(local.tm_sec);
    return packDosDateTime(&dt);
}
