#include "driver/command_line.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/run_mode.h"
#include "driver/screens.h"
#include "screen/lib_init.h"
#include "screen/window_output.h"
#include "system/run_result.h"
#include "system/shown_text.h"
#include "tic/file_wait.h"

int hatch_mode = 0;
int maint_mode = 0;
int mgr_enabled = 1;
int no_crc = 0;
int no_dupe = 0;
int wait_hours = DEFAULT_WAIT_HOURS;

char file[128];
char area_name[20];
char desc[256];
const char* desc_whole = nullptr;
char replaces[128];

namespace {

[[noreturn]] void unknown_parameter(const char* arg)
{
    winPrintf("%s : Unknown command line parameter!\n\n", arg);
    end_run(EXIT_USAGE, shown_text(arg) + " : Unknown command line parameter!");
}

// The buffer of a hatch value switch, or null when `name` is none.
char* value_buffer(const char* name, size_t* size)
{
    struct ValueSwitch {
        const char* name;
        char* buffer;
        size_t size;
    };
    static const ValueSwitch switches[] = {
        {"d", desc, sizeof desc},
        {"f", file, sizeof file},
        {"a", area_name, sizeof area_name},
        {"r", replaces, sizeof replaces},
    };
    for (const auto& s : switches) {
        if (strcasecmp(name, s.name) == 0) {
            *size = s.size;
            return s.buffer;
        }
    }
    return nullptr;
}

// The argument after the value switch at `*i`, which `*i` then points at; a switch without its
// value ends the run like an unknown switch.
const char* next_value(int argc, char** argv, int* i)
{
    if (*i + 1 >= argc)
        unknown_parameter(argv[*i]);
    return argv[++*i];
}

// Copies the value that follows a value switch. A missing value, or a name too long for its
// buffer, would act on the wrong thing, so both end the run like an unknown switch; a
// description too long for its buffer is cut to it, and kept whole in `desc_whole` so that the
// hatch can note the cut.
void take_value(int argc, char** argv, int* i, char* buffer, size_t size)
{
    const char* value = next_value(argc, argv, i);
    bool fits = strlen(value) < size;
    if (buffer == desc) {
        desc_whole = fits ? nullptr : value;
        snprintf(buffer, size, "%s", value);
        return;
    }
    if (!fits)
        unknown_parameter(value);
    strcpy(buffer, value);
}

// Takes the number of hours that follows WAIT: decimal digits only, at most nine of them, so
// that the seconds it makes cannot overflow. Anything else ends the run like an unknown switch.
void take_hours(int argc, char** argv, int* i)
{
    const char* value = next_value(argc, argv, i);
    const size_t digits = strspn(value, "0123456789");
    if (digits == 0 || digits > 9 || value[digits] != '\0')
        unknown_parameter(value);
    wait_hours = atoi(value);
}

// The Linux spellings of the help switch.
bool is_help_switch(const char* arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0;
}

[[noreturn]] void show_help()
{
    if (hatch_mode)
        help_hatch();
    help_screen();
}

[[noreturn]] void show_version()
{
    winPrintf("%s\n", BANNER);
    end_run(EXIT_OK, "");
}

}  // namespace

void cmd_line(int argc, char** argv)
{
    libInit();
    if (argc <= 1)
        return;

    file[0] = desc[0] = replaces[0] = area_name[0] = '\0';

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The first character is the switch character, whatever it is.
        const char* name = arg[0] ? arg + 1 : arg;
        size_t size = 0;
        if (strcasecmp(name, "hatch") == 0) {
            hatch_mode = 1;
            if (i != 1) {
                winPrintf(" Error : Hatch must be first argument\n\n");
                end_run(EXIT_HATCH_NOT_FIRST, "Hatch must be first argument");
            }
        } else if (strcasecmp(name, "nomgr") == 0) {
            mgr_enabled = 0;
        } else if (strcasecmp(name, "maint") == 0) {
            maint_mode = 1;
        } else if (strcmp(name, "?") == 0 || is_help_switch(arg)) {
            show_help();
        } else if (strcmp(arg, "--version") == 0) {
            show_version();
        } else if (strcasecmp(name, "wait") == 0) {
            take_hours(argc, argv, &i);
        } else if (strcasecmp(name, "nocrc") == 0) {
            no_crc = 1;
        } else if (strcasecmp(name, "nodup") == 0) {
            no_dupe = 1;
        } else if (char* buffer = value_buffer(name, &size)) {
            hatch_mode = 1;
            take_value(argc, argv, &i, buffer, size);
        } else {
            unknown_parameter(arg);
        }
    }
}
