#include "system/os.h"

uint16_t t_os_type = 0;
uint16_t t_os = 0;

namespace {

constexpr uint16_t OS_DOS_BELOW_10 = 1;
constexpr uint16_t OS_CHOSEN_DOS = 0;

}  // namespace

// Linux has none of the DOS multitaskers to ask, so the answer is always plain DOS.
void get_os()
{
    t_os_type = OS_DOS_BELOW_10;
    t_os = OS_CHOSEN_DOS;
}
