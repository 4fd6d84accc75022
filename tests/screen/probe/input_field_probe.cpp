// A program that edits one field on the terminal, as the hatch form edits its area field, and
// writes the key that ended editing and the stored text ("%04X %s\n") to the file named by its
// argument. Exit code 0, or 1 when the result cannot be written.
#include <cstdio>

#include "screen/input_field.h"
#include "screen/lib_init.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: input_field_probe RESULT_FILE\n");
        return 1;
    }
    libInit();
    winOpen(5, 25, 0, 80, ' ', 0x07, 0, 0x07, 0, 0, nullptr);
    winPutStr(1, 1, 0x07, "Area          :");
    char area[14] = "";
    const uint16_t key = inpStr("UUUUUUUUUUUUU", area, 18, 1, 0x0F, INP_START_BLANK);
    FILE* out = fopen(argv[1], "w");
    const bool written = out && fprintf(out, "%04X %s\n", key, area) > 0;
    if (!out || fclose(out) != 0 || !written) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
