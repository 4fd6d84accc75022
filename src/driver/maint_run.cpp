#include "driver/maint_run.h"

#include <cstdlib>

#include "core/config.h"
#include "driver/screens.h"
#include "maint/del_tics.h"
#include "maint/dupe_pack.h"
#include "maint/holding_clean.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "system/run_result.h"

namespace {

// The banner of the holding-directory screen, with the first year alone.
constexpr const char* BANNER_FIRST_YEAR =
    "Fendo v" FENDO_VERSION " - FidoNet file echo processor - 1992";

// The body window in the variant whose text is bright white on light grey blanks.
void open_text_body()
{
    winOpen(5, 25, 0, 80, ' ', 0x07, WIN_NO_FRAME, 0x0F, WIN_NO_SHADOW, 0, nullptr);
    winTxt(0x0F);
}

}  // namespace

void maint_run()
{
    open_heading(BANNER, "Packing DUPE files\n");
    open_body();
    dupe_pack();
    winCloseAll();

    open_heading(BANNER_FIRST_YEAR, "Deleting sent files in passthru areas\n");
    open_text_body();
    clean_holding_dir();
    winCloseAll();

    if (cf.outbound_type == OUTBOUND_ATTACHES) {
        open_heading(BANNER, "Deleting sent TIC files\n");
        open_text_body();
        del_tics();
        winCloseAll();
    }
    finish_run();
}
