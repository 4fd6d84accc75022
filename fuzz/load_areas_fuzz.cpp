// Fuzzes loading fendo.are (records, connected lists, sorting, duplicates and damage) and
// saving a loaded list again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/area.h"
#include "core/area_file.h"
#include "dosfs/dos_open.h"

// Each input is stored in this file of the current directory and loaded from there; the
// loaded list is saved to the second file.
constexpr const char* INPUT_FILE = "load_areas_fuzz.are";
constexpr const char* SAVED_FILE = "load_areas_fuzz.out";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    {
        FilePtr out(dos_fopen(INPUT_FILE, "wb"));
        if (!out || std::fwrite(data, 1, size, out.get()) != size)
            std::abort();
    }
    AreaRecord* head = nullptr;
    DatabaseLoad found = load_areas_from(INPUT_FILE, &head);
    if (found.status == DatabaseLoad::cut || found.status == DatabaseLoad::bad_marker) {
        // A damaged file gives no areas, and the damage lies inside the file.
        if (head || found.offset < 0 || static_cast<std::size_t>(found.offset) >= size)
            std::abort();
        return 0;
    }
    if (found.status != DatabaseLoad::loaded)
        std::abort();
    if (!save_areas_to(head, SAVED_FILE))
        std::abort();
    // What was saved is whole again.
    AreaRecord* again = nullptr;
    if (load_areas_from(SAVED_FILE, &again).status != DatabaseLoad::loaded)
        std::abort();
    while (again) {
        AreaRecord* next = again->next;
        free_area(again);
        again = next;
    }
    return 0;
}
