// Giving the processor away while waiting.
#pragma once

#include <cstdint>

// Sets the step that runs before every time slice (the screen draws what is pending there);
// null runs nothing.
void set_slice_hook(void (*hook)());
// Runs the slice hook, then gives the processor away for about 10 ms.
void t_slice();
// Calls t_slice `count` times (so 100 is about one second).
void tmlSleep(uint16_t count);
