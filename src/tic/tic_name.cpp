// Choosing unique names for outgoing TIC files without waiting for the clock.
#include "tic/tic_name.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/config.h"
#include "core/tic_file.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_path.h"
#include "dosfs/find.h"
#include "system/fixed_field.h"

namespace {

// A slot is a name's time within the hour counted in hundredths, so a minute spans 6000 slots: 12
// minutes, 34 seconds and 56 hundredths give 72000 + 3400 + 56 = 75456.
constexpr int SLOTS_PER_MINUTE = 60 * 100;
constexpr std::size_t TIC_PATH_SIZE = 128;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool same_letter(char c, char upper)
{
    return c == upper || c == upper - 'A' + 'a';
}

// The value of the two digits at `p`, or -1.
int two_digits(const char* p)
{
    return is_digit(p[0]) && is_digit(p[1]) ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

}  // namespace

int tic_name_slot(const DateTime& dt)
{
    // The remainders keep the slot below TIC_NAME_SLOTS; a leap second of 60 counts as 0.
    return (dt.minute % 60) * SLOTS_PER_MINUTE + (dt.second % 60) * 100 + dt.hundredths % 100;
}

void tic_slot_name(int slot, char (&name)[13])
{
    // Wrapping as unsigned holds each part to two digits, so the name is exactly 12 characters and
    // its NUL: slot 75456 gives TK123456.TIC.
    unsigned value = static_cast<unsigned>(slot) % TIC_NAME_SLOTS;
    std::snprintf(name, sizeof name, "TK%02u%02u%02u.TIC", value / SLOTS_PER_MINUTE,
                  value / 100 % 60, value % 100);
}

int tic_name_to_slot(const char* name)
{
    // The length is tested first, so the fixed positions read below all lie within the name.
    if (strnlen(name, 13) != 12 || !same_letter(name[0], 'T') || !same_letter(name[1], 'K') ||
        name[8] != '.' || !same_letter(name[9], 'T') || !same_letter(name[10], 'I') ||
        !same_letter(name[11], 'C'))
        return -1;
    int minute = two_digits(name + 2);
    int second = two_digits(name + 4);
    int hundredths = two_digits(name + 6);
    // Hundredths need no upper limit, since two digits reach 99 at most.
    if (minute < 0 || minute >= 60 || second < 0 || second >= 60 || hundredths < 0)
        return -1;
    return minute * SLOTS_PER_MINUTE + second * 100 + hundredths;
}

TicNameSlots::TicNameSlots() : next_(TIC_NAME_SLOTS)
{
    for (int slot = 0; slot < TIC_NAME_SLOTS; ++slot)
        next_[slot] = slot;
}

void TicNameSlots::take(int slot)
{
    // A slot taken twice must count once in `taken_`, and a link that next_free has shortened must
    // not be set back.
    if (next_[slot] != slot)
        return;
    // The next slot may itself be taken; next_free follows the links on. The last slot links to 0.
    next_[slot] = (slot + 1) % TIC_NAME_SLOTS;
    ++taken_;
}

int TicNameSlots::next_free(int start)
{
    // With every slot taken no link points to itself, and the walk below would never end.
    if (taken_ == TIC_NAME_SLOTS)
        return -1;
    // Every link points past taken slots only, so the chain ends at the first free slot.
    int free_slot = start % TIC_NAME_SLOTS;
    while (next_[free_slot] != free_slot)
        free_slot = next_[free_slot];
    // A second walk points each slot passed straight at the free one. With 5, 6 and 7 taken, a
    // search from 5 finds 8 and leaves all three linked to 8, so the next search takes one step.
    for (int slot = start % TIC_NAME_SLOTS; slot != free_slot;) {
        int later = next_[slot];
        next_[slot] = free_slot;
        slot = later;
    }
    return free_slot;
}

void scan_tic_names(TicNameSlots* slots, const char* dir)
{
    char pattern[TIC_PATH_SIZE];
    dircat(pattern, dir, "TK*.TIC");
    FindRecord rec;
    for (int rc = tmlFindFirst(pattern, &rec, TML_FIND_NAMES); rc == 0; rc = tmlFindNext(&rec)) {
        // The pattern also matches names that are no slot, such as TKA.TIC; they give -1 and are
        // passed over.
        int slot = tic_name_to_slot(rec.name);
        if (slot >= 0)
            slots->take(slot);
    }
}

int reserve_tic_name(TicNameSlots* slots, const char* dir, int start, char* path, std::size_t size,
                     FILE** stream, const TicNameNote& note, std::string* real)
{
    // `slot` has been taken by the time the loop steps, so searching from it again yields a later
    // one.
    for (int slot = slots->next_free(start); slot >= 0; slot = slots->next_free(slot)) {
        char name[13];
        tic_slot_name(slot, name);
        dircat(path, size, dir, name);
        if (note && !note(path))
            return -1;
        // The scan and the names handed out already cover every letter case.
        FilePtr created(dos_create_exact(path, "w", TIC_FILE_PERMS, real));
        // Only a name that exists already is worth stepping past; another error ends the search.
        if (!created && errno != EEXIST)
            return 0;
        slots->take(slot);
        if (created) {
            // The caller now owns the stream and must close it.
            if (stream)
                *stream = created.release();
            return 1;
        }
    }
    return 0;
}

namespace {

// The names taken in tic_out_dir, scanned once; names handed out are added as they go.
TicNameSlots& out_slots(const std::string& dir)
{
    // One table serves the whole run, so planned and created names never collide; another
    // directory starts a fresh scan.
    static std::string scanned_dir;
    static std::unique_ptr<TicNameSlots> slots;
    if (!slots || dir != scanned_dir) {
        slots = std::make_unique<TicNameSlots>();
        scan_tic_names(slots.get(), dir.c_str());
        scanned_dir = dir;
    }
    return *slots;
}

// The slot of the clock's minute, second and hundredths.
int clock_slot()
{
    DateTime now;
    getDateTime(&now);
    return tic_name_slot(now);
}

}  // namespace

int create_tic_name(char* path, FILE** stream, const TicNameNote& note, std::string* real)
{
    std::string dir(field_text(cf.tic_out_dir));
    return reserve_tic_name(&out_slots(dir), dir.c_str(), clock_slot(), path, TIC_PATH_SIZE, stream,
                            note, real);
}

int plan_tic_name(char* path)
{
    std::string dir(field_text(cf.tic_out_dir));
    TicNameSlots& slots = out_slots(dir);
    int slot = slots.next_free(clock_slot());
    if (slot < 0)
        return 0;
    // No file holds a planned name on disk, so only this mark keeps later calls from handing it
    // out again.
    slots.take(slot);
    char name[13];
    tic_slot_name(slot, name);
    dircat(path, TIC_PATH_SIZE, dir.c_str(), name);
    return 1;
}

void tic_name_taken(const char* path)
{
    std::string_view name(path);
    // Without a separator `slash` is npos, and npos + 1 wraps to 0, which keeps the whole text as
    // the name.
    std::size_t slash = name.find_last_of("/\\");
    int slot = tic_name_to_slot(std::string(name.substr(slash + 1)).c_str());
    if (slot >= 0)
        out_slots(std::string(field_text(cf.tic_out_dir))).take(slot);
}
