#include "console/services.h"

#include <time.h>

#include "console/presenter.h"

uint16_t t_os_type = 0;
uint16_t t_os = 0;

namespace {

constexpr uint16_t OS_DOS_BELOW_10 = 1;
constexpr uint16_t OS_CHOSEN_DOS = 0;
constexpr long SLICE_NANOSECONDS = 10'000'000;

}  // namespace

int libInit()
{
    get_os();
    presenter_init();
    return 1;
}

// Linux has none of the DOS multitaskers to ask, so the answer is always plain DOS.
void get_os()
{
    t_os_type = OS_DOS_BELOW_10;
    t_os = OS_CHOSEN_DOS;
}

void t_slice()
{
    presenter_flush();
    timespec slice{0, SLICE_NANOSECONDS};
    nanosleep(&slice, nullptr);
}

void tmlSleep(uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i)
        t_slice();
}

int charUp(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int charLow(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
