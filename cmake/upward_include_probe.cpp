// Built only by the layering test: a lower layer (dupe) including a header of a higher one
// (tic). The code is sound, so that the include alone can make the build fail.
#include "tic/toss.h"

void upward_include_probe()
{
    tic_toss(0, false);
}
