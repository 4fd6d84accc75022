// The `raw` key of a record: stored bytes that its fields do not carry (unused bytes, pointer
// slots, bytes after a string's end, bytes that are not UTF-8), as { OFFSET = "HEX", ... }.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <toml++/toml.h>
#include <vector>

#include "input_error.h"

// A run of bytes at an offset of a record.
struct ByteRun {
    std::size_t offset;
    std::string bytes;
};

// The runs of bytes in which `actual` differs from `expected` (both `size` bytes), in order;
// empty when they are equal.
std::vector<ByteRun> differing_runs(const uint8_t* actual, const uint8_t* expected,
                                    std::size_t size);

// The bytes as lower-case hexadecimal, two digits each.
std::string hex_text(const std::string& bytes);

// Writes the runs of the `raw` table `raw` (decimal offset = hex bytes) into `record` of `size`
// bytes. Throws InputError at `where` (its key the path of the raw table) when `raw` is not
// such a table or a run does not lie inside the record.
void apply_raw(uint8_t* record, std::size_t size, const toml::node& raw, const Where& where);
