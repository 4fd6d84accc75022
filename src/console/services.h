// System services: environment, time slices, clock, case conversion and directory search.
#pragma once

#include <cstdint>
#include <memory>

// Environment detection (plain DOS on Linux).
extern uint16_t t_os_type;  // bit set: 1 DOS below 10, 2 OS/2 box, 4 DESQview, 8 Win std, 16 Win 386
extern uint16_t t_os;       // 0 DOS, 1 OS/2 DOS, 2 DESQview, 3 Windows Std, 4 Windows 386

// Runs get_os and sets up the screen array and its presenter. Returns 1.
int libInit();
// Fills t_os_type and t_os; on Linux always plain DOS (t_os_type 1, t_os 0).
void get_os();
// Gives the processor away for about 10 ms, letting the screen catch up.
void t_slice();
// Calls t_slice `count` times.
void tmlSleep(uint16_t count);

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

// ASCII case conversion; every other value is returned unchanged.
int charUp(int c);
int charLow(int c);

// Directory search record. The DOS layout is kept for the fields the system reads; the name
// carries the whole file name, even when it is longer than 8.3.
struct FindState;
struct FindRecord {
    uint8_t attrib = 0;        // 0x10 for a directory, else 0
    uint16_t wr_time = 0;      // DOS packed time: hour << 11 | minute << 5 | second / 2
    uint16_t wr_date = 0;      // DOS packed date: (year - 1980) << 9 | month << 5 | day
    uint32_t size = 0;         // file size in bytes (cut to 32 bits)
    char name[256] = {};       // the real name on disk, without directory
    std::shared_ptr<FindState> state;  // the rest of the search, owned by the record
};

// Starts a search for `pattern` (a directory part and a DOS pattern: '*', '?', "*.*" matches
// every name), matched without regard to case, results sorted by name. Attribute 0 finds
// ordinary files, 16 finds directories too. Returns 0 and fills `rec` when an entry was found,
// non-zero when none.
int tmlFindFirst(const char* pattern, FindRecord* rec, uint16_t attrib);
// Next entry of the same search: 0 when found, non-zero at the end.
int tmlFindNext(FindRecord* rec);
