// Fuzzes loading fendo.cfg: the record, the AKA list and the domain list behind it. The
// version words are set right, so that every input reaches the lists. An input shorter than
// the record is taken as the lists behind an empty record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/best_fit.h"
#include "core/config.h"
#include "dosfs/dos_open.h"

// Each input is stored in this file of the current directory and loaded from there.
constexpr const char* INPUT_FILE = "load_config_fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < sizeof(ConfigRecord))
        bytes.insert(0, sizeof(ConfigRecord), '\0');
    bytes[0] = 1;  // cfg_version 1
    bytes[1] = 0;
    bytes[2] = 3;  // cfg_revision 3
    bytes[3] = 0;
    {
        FilePtr out(dos_fopen(INPUT_FILE, "wb"));
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size())
            std::abort();
    }
    int result = load_config_from(INPUT_FILE, [] { return true; });
    if (result != CONFIG_READ && result != CONFIG_CUT)
        std::abort();  // a whole record of this version is always read
    Address dest{};
    dest.zone = 2;
    best_fit_addr(&dest);
    best_fit_net(1);
    free_config_lists(&cf);
    return 0;
}
