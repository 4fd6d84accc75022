// Built only by the layering test: a lower layer (dupe) including a header of a higher one
// (tic). The build must refuse it.
#include "tic/toss.h"

void upward_include_probe()
{
    tic_toss();
}
