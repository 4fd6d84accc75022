// The (file name, CRC) pairs of one dupe file in memory, names compared without regard to
// case (by their first 255 characters): an open-addressing hash table over one block of
// upper-cased names, so that a file of 100,000 lines is indexed without an allocation per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DupeIndex {
public:
    // True when the index holds `name` (any letter case) with `crc`.
    bool contains(std::string_view name, uint32_t crc) const;
    // Adds `name` with `crc`; a pair already held is not added twice.
    void insert(std::string_view name, uint32_t crc);
    // Makes room for `count` pairs in all, so that adding them does not grow the table.
    void reserve(size_t count);
    // The number of pairs held.
    size_t size() const { return used_; }

private:
    struct Slot {
        uint32_t tag = 0;  // high half of the pair's hash, never 0; 0: empty
        uint32_t crc = 0;
        uint32_t name_at = 0;  // offset of the upper-cased name in names_
        uint32_t name_len = 0;
    };

    // The slot that holds the pair, or the empty slot where it belongs.
    size_t find(uint64_t hash, std::string_view upper, uint32_t crc) const;
    void grow(size_t slot_count);

    std::vector<Slot> slots_;  // a power of two in size, at most three quarters used
    std::string names_;
    size_t used_ = 0;
};
