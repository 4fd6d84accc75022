/*
 * Chooses the presenter's output mode, then makes presenter_flush the time-slice hook.
 */
#include "screen/lib_init.h"

#include "screen/presenter.h"
#include "system/time_slice.h"

int libInit()
{
    presenter_init();
    set_slice_hook(presenter_flush);
    return 1;
}
