/*
 * Computes the reflected CRC-32 one byte at a time from a 256-entry table built on the first call.
 */
#include "support/crc32_reference.h"

namespace {

struct Crc32Table {
    uint32_t entry[256];
    Crc32Table()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t reg = n;
            for (int round = 0; round < 8; ++round)
                reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
            entry[n] = reg;
        }
    }
};

}  // namespace

uint32_t crc32_reference(std::string_view data)
{
    static const Crc32Table table;
    // With no data the two inversions cancel, so the result is 0.
    uint32_t reg = 0xFFFFFFFFu;
    for (unsigned char b : data)
        reg = table.entry[(reg ^ b) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}
