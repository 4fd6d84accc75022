#include "tic/file_crc.h"

#include <isa-l/crc.h>

#include <cstdio>
#include <memory>

#include "console/dos_file.h"
#include "console/windows.h"

const char twirl[4] = {'|', '/', '\xC4', '\\'};

namespace {

constexpr uint64_t SPINNER_STEP = 1000;  // bytes per spinner step
constexpr size_t CRC_BLOCK = 1 << 20;    // bytes read and summed at a time

}  // namespace

CrcSpinner::CrcSpinner()
{
    winPrintf("%c\x08", twirl[0]);
}

void CrcSpinner::advance(uint64_t bytes)
{
    uint64_t steps_before = bytes_ / SPINNER_STEP;
    bytes_ += bytes;
    uint64_t steps = bytes_ / SPINNER_STEP;
    if (steps != steps_before)
        winPrintf("%c\x08", twirl[steps % 4]);
}

uint32_t file_crc(const char* path)
{
    FilePtr file(dos_fopen(path, "rb"));
    if (!file)
        return 0;
    // Whole blocks go straight from the file into `block`, without a stream buffer between.
    setvbuf(file.get(), nullptr, _IONBF, 0);
    auto block = std::make_unique_for_overwrite<unsigned char[]>(CRC_BLOCK);

    CrcSpinner spinner;
    uint32_t crc = 0;  // crc32_gzip_refl keeps the register inverted between calls
    size_t got;
    while ((got = fread(block.get(), 1, CRC_BLOCK, file.get())) > 0) {
        crc = crc32_gzip_refl(crc, block.get(), got);
        spinner.advance(got);
    }
    return crc;
}
