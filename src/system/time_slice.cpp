/*
 * Waits in short naps, calling one replaceable hook before each, so pending work continues during
 * long waits.
 */
#include "system/time_slice.h"

#include <time.h>

namespace {

constexpr long SLICE_NANOSECONDS = 10'000'000;

void (*slice_hook)() = nullptr;

}  // namespace

void set_slice_hook(void (*hook)())
{
    slice_hook = hook;
}

void t_slice()
{
    if (slice_hook)
        slice_hook();
    timespec slice{0, SLICE_NANOSECONDS};
    // A signal can end the nap early; the rest is not made up.
    nanosleep(&slice, nullptr);
}

void tmlSleep(uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i)
        t_slice();
}
