// The CRC-32 the tests check fendo's sums against: the reflected table of polynomial EDB88320h
// and its byte-by-byte loop, the sum of a TIC's Crc line.
#pragma once

#include <cstdint>
#include <string_view>

uint32_t crc32_reference(std::string_view data);
