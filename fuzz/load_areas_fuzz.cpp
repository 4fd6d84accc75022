// Fuzzes loading fendo.are (records, connected lists, sorting and duplicates) and saving the
// loaded list again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/area.h"
#include "core/area_file.h"
#include "dosfs/dos_file.h"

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
    AreaRecord* head = load_areas_from(INPUT_FILE);
    if (!save_areas_to(head, SAVED_FILE))
        std::abort();
    return 0;
}
