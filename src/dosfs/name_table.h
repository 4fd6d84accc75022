// The names of one directory, looked up without regard to case, stored compactly: the names
// one after another in one block and an open-addressing table of their places, some 25 bytes
// a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NameTable {
public:
    void add(std::string_view name);
    // Takes out the name that is exactly `name`; false when there is none.
    bool remove(std::string_view name);
    bool contains_exactly(std::string_view name) const;
    // The first name in byte order that equals `name` without regard to case.
    std::optional<std::string> first_match(std::string_view name) const;
    // True when some name equals `name` without regard to case.
    bool has_match(std::string_view name) const;
    std::size_t size() const { return count_; }

private:
    std::string_view name_at(uint32_t slot_value) const;
    // The `size` bytes at the slot's place when a '\0' follows right after them (then they are
    // the slot's name unless they hold a '\0' of their own); nullopt otherwise. Measures nothing.
    std::optional<std::string_view> sized_at(uint32_t slot_value, std::size_t size) const;
    // The slot that holds exactly `name`, or -1.
    long find_exactly(std::string_view name) const;
    // The first name in byte order that equals `name` without regard to case, as a view into
    // the table; with `any`, the first one met.
    std::optional<std::string_view> match(std::string_view name, bool any) const;
    void insert_place(uint32_t place);
    // Builds the table again for `count_` names, leaving out the names taken out.
    void rebuild(std::size_t slots);

    std::string names_;            // each name followed by '\0'
    std::vector<uint32_t> slots_;  // place in names_ + 1; 0 free, REMOVED taken out
    std::size_t count_ = 0;        // names in the table
    std::size_t used_ = 0;         // slots not free (names and the marks of removed ones)
};
