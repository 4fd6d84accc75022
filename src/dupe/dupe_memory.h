// The dupe files that is_dupe has read in this run, kept in memory so that each one is read
// only once and every later check is a hash look-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

// A file name (upper-cased) with its CRC, as a dupe file records it.
struct DupeKey {
    std::string name;
    uint32_t crc = 0;
    bool operator==(const DupeKey&) const = default;
};

struct DupeKeyHash {
    size_t operator()(const DupeKey& key) const;
};

// What is known of one dupe file: the contents read once, plus every line appended since.
struct DupeFileMemory {
    std::unordered_set<DupeKey, DupeKeyHash> entries;
    bool ends_open = false;  // the file's last line has no newline (an append starts one)
};

// The key of `name` and `crc`: the name in upper case (ASCII), so look-ups ignore case.
DupeKey dupe_key(std::string_view name, uint32_t crc);

// The memory of the dupe file at `path`, read from the file at the first call of the run; a
// file that does not exist is empty. Returns null when the file exists but cannot be read.
// Paths that name the same file in another letter case share one memory.
DupeFileMemory* remember_dupe_file(const std::string& path);

// Forgets the dupe file at `path` (after it was rewritten or an append failed), so the next
// remember_dupe_file reads it again.
void forget_dupe_file(const std::string& path);
