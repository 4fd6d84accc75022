/*
 * Runs the maintenance phases one after another, each under its own heading, and collects the
 * deletion counts into one closing line before ending the process.
 */
#include "driver/maint_run.h"

#include <cstdlib>
#include <string>

#include "core/config.h"
#include "driver/screens.h"
#include "maint/del_tics.h"
#include "maint/dupe_pack.h"
#include "maint/holding_clean.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"
#include "system/counted.h"
#include "system/run_result.h"

namespace {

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

    open_heading(BANNER, "Deleting sent files in passthru areas\n");
    open_text_body();
    // The count goes into text now because the line is printed only after the optional TIC phase,
    // which closes this screen.
    std::string deleted = counted(clean_holding_dir(), "file") + " of the holding directory";

    if (cf.outbound_type == OUTBOUND_ATTACHES) {
        winCloseAll();
        open_heading(BANNER, "Deleting sent TIC files\n");
        open_text_body();
        deleted += " and " + counted(del_tics(), "sent TIC");
    }
    // Printed in whichever body window is still open: the TIC screen with attaches, else the
    // holding directory's.
    winPrintf("\n  \xFE Deleted %s\n", deleted.c_str());
    winCloseAll();
    finish_run();
}
