#include "driver/command_line.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dosfs/dos_path.h"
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
int retoss = 0;
int wait_hours = DEFAULT_WAIT_HOURS;

char file[PATH_MAX];
char area_name[20];
char desc[256];
const char* desc_whole = nullptr;
std::vector<std::string> long_desc;
char replaces[FILE_NAME_MAX + 1];

namespace {

// What a switch does, whichever way it is spelt.
enum class Switch {
    none,
    hatch,
    nomgr,
    maint,
    help,
    version,
    wait,
    nocrc,
    nodup,
    directory,
    retoss
};

// A spelling of a switch.
struct SwitchName {
    const char* name;
    Switch what;
};

// The DOS spellings: any first character, then the name in any letter case.
constexpr SwitchName DOS_SWITCHES[] = {
    {"hatch", Switch::hatch}, {"nomgr", Switch::nomgr},   {"maint", Switch::maint},
    {"?", Switch::help},      {"wait", Switch::wait},     {"nocrc", Switch::nocrc},
    {"nodup", Switch::nodup}, {"retoss", Switch::retoss},
};

// The Linux spellings, exact: "--name", "--name=VALUE" for a switch that takes a value, and the
// short forms.
constexpr SwitchName LINUX_SWITCHES[] = {
    {"--hatch", Switch::hatch},
    {"--nomgr", Switch::nomgr},
    {"--maint", Switch::maint},
    {"--help", Switch::help},
    {"-h", Switch::help},
    {"--version", Switch::version},
    {"-V", Switch::version},
    {"--wait", Switch::wait},
    {"--nocrc", Switch::nocrc},
    {"--nodup", Switch::nodup},
    {"--directory", Switch::directory},
    {"-C", Switch::directory},
    {"--retoss", Switch::retoss},
};

// A switch found in one argument, with the value written into it ("--wait=12"), if any.
struct Found {
    Switch what = Switch::none;
    bool linux_spelling = false;
    const char* value = nullptr;
};

Found find_switch(const char* arg)
{
    for (const SwitchName& s : LINUX_SWITCHES) {
        size_t n = strlen(s.name);
        if (strncmp(arg, s.name, n) != 0)
            continue;
        if (arg[n] == '\0')
            return {s.what, true, nullptr};
        bool takes_value = s.what == Switch::wait || s.what == Switch::directory;
        if (takes_value && s.name[1] == '-' && arg[n] == '=')
            return {s.what, true, arg + n + 1};
    }
    // The first character is the switch character, whatever it is.
    const char* name = arg[0] ? arg + 1 : arg;
    for (const SwitchName& s : DOS_SWITCHES)
        if (strcasecmp(name, s.name) == 0)
            return {s.what, false, nullptr};
    return {};
}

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

// True when `name` is the long description's switch, which adds a line at each use.
bool is_long_desc_switch(const char* name)
{
    return strcasecmp(name, "l") == 0;
}

// The argument after the value switch at `*i`, which `*i` then points at; a switch without its
// value ends the run like an unknown switch.
const char* next_value(int argc, char** argv, int* i)
{
    if (*i + 1 >= argc)
        unknown_parameter(argv[*i]);
    return argv[++*i];
}

// The value of the switch at `*i`: the one written into the argument, else the next argument.
const char* switch_value(const Found& found, int argc, char** argv, int* i)
{
    return found.value ? found.value : next_value(argc, argv, i);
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

// Takes a number of hours: decimal digits only, at most nine of them, so that the seconds it
// makes cannot overflow. Anything else ends the run like an unknown switch.
void take_hours(const char* value)
{
    const size_t digits = strspn(value, "0123456789");
    if (digits == 0 || digits > 9 || value[digits] != '\0')
        unknown_parameter(value);
    wait_hours = atoi(value);
}

// Makes `dir` the directory the run works in, as if it had been started there: every path of
// the databases is relative to the node directory. A directory that cannot be entered ends the
// run like an unknown switch, with the reason.
void enter_directory(const char* dir)
{
    if (chdir(dir) == 0)
        return;
    const char* why = strerror(errno);
    winPrintf(" Error : Unable to enter directory %s (%s)\n\n", shown_path(dir).c_str(), why);
    end_run(EXIT_USAGE, "Unable to enter directory " + shown_path(dir) + " (" + why + ")");
}

[[noreturn]] void show_help(bool linux_spelling)
{
    if (hatch_mode)
        help_hatch();
    help_screen(linux_spelling);
}

[[noreturn]] void show_version()
{
    winPrintf("%s\n", BANNER);
    end_run(EXIT_OK, "");
}

// Acts on one switch; `*i` steps over a value taken from the next argument. `switches_before`
// counts the switches before it, the directory switch left out: HATCH must come first of them.
void act(const Found& found, int argc, char** argv, int* i, int switches_before)
{
    switch (found.what) {
    case Switch::hatch:
        hatch_mode = 1;
        if (switches_before != 0) {
            winPrintf(" Error : Hatch must be first argument\n\n");
            end_run(EXIT_HATCH_NOT_FIRST, "Hatch must be first argument");
        }
        break;
    case Switch::nomgr: mgr_enabled = 0; break;
    case Switch::maint: maint_mode = 1; break;
    case Switch::help: show_help(found.linux_spelling);
    case Switch::version: show_version();
    case Switch::wait: take_hours(switch_value(found, argc, argv, i)); break;
    case Switch::nocrc: no_crc = 1; break;
    case Switch::nodup: no_dupe = 1; break;
    case Switch::directory: enter_directory(switch_value(found, argc, argv, i)); break;
    case Switch::retoss: retoss = 1; break;
    case Switch::none: break;
    }
}

}  // namespace

void cmd_line(int argc, char** argv)
{
    libInit();
    if (argc <= 1)
        return;

    file[0] = desc[0] = replaces[0] = area_name[0] = '\0';
    long_desc.clear();

    int switches = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* name = arg[0] ? arg + 1 : arg;
        Found found = find_switch(arg);
        size_t size = 0;
        if (found.what != Switch::none) {
            act(found, argc, argv, &i, switches);
        } else if (is_long_desc_switch(name)) {
            hatch_mode = 1;
            long_desc.emplace_back(next_value(argc, argv, &i));
        } else if (char* buffer = value_buffer(name, &size)) {
            hatch_mode = 1;
            take_value(argc, argv, &i, buffer, size);
        } else {
            unknown_parameter(arg);
        }
        if (found.what != Switch::directory)
            ++switches;
    }
}
