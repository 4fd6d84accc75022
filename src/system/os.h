// Environment detection: which DOS multitasker the program runs under (plain DOS on Linux).
#pragma once

#include <cstdint>

// Bit set: 1 DOS below 10, 2 OS/2 box, 4 DESQview, 8 Windows standard, 16 Windows 386.
extern uint16_t t_os_type;
// The one chosen: 0 DOS, 1 OS/2 DOS, 2 DESQview, 3 Windows standard, 4 Windows 386.
extern uint16_t t_os;

// Fills t_os_type and t_os; on Linux always plain DOS (t_os_type 1, t_os 0).
void get_os();
