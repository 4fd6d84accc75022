// Environment detection: which DOS multitasker the program runs under (plain DOS on Linux).
#pragma once

#include <cstdint>

extern uint16_t t_os_type;  // bit set: 1 DOS below 10, 2 OS/2 box, 4 DESQview, 8 Win std, 16 Win 386
extern uint16_t t_os;       // 0 DOS, 1 OS/2 DOS, 2 DESQview, 3 Windows Std, 4 Windows 386

// Fills t_os_type and t_os; on Linux always plain DOS (t_os_type 1, t_os 0).
void get_os();
