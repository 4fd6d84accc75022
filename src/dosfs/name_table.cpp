/*
 * Keeps a directory's names in one block and finds them through hashed slots with linear probing.
 * The hash ignores case, so spellings of one name that differ in case start at the same slot, and
 * the exact and the caseless searches walk the same run until a free slot ends it. Adding may
 * rebuild both the block and the slots, which invalidates every view into the block.
 */
#include "dosfs/name_table.h"

#include <algorithm>

#include "system/char_case.h"

namespace {

constexpr uint32_t FREE = 0;
// Kept apart from FREE so that a search walks on past a removed name to those placed after it.
constexpr uint32_t REMOVED = UINT32_MAX;
// A power of two, and rebuild only keeps or doubles it, so size - 1 works as a bit mask.
constexpr std::size_t FIRST_SLOTS = 16;

// FNV-1a of the name in lower case: equal for names that differ in case only.
std::size_t folded_hash(std::string_view name)
{
    uint64_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<uint64_t>(charLow(static_cast<unsigned char>(c)))) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

bool has_nul(std::string_view name)
{
    return name.find('\0') != std::string_view::npos;
}

}  // namespace

std::string_view NameTable::name_at(uint32_t slot_value) const
{
    return std::string_view(names_.c_str() + (slot_value - 1));
}

std::optional<std::string_view> NameTable::sized_at(uint32_t slot_value, std::size_t size) const
{
    std::size_t place = slot_value - 1;
    // With "README" stored, a size of 4 finds 'M' instead of '\0' and gives nullopt. The bound is
    // tested first, since the place may lie near the end of the block.
    if (place + size > names_.size() || names_[place + size] != '\0')
        return std::nullopt;
    return std::string_view(names_.data() + place, size);
}

void NameTable::insert_place(uint32_t place)
{
    std::size_t mask = slots_.size() - 1;
    std::size_t i = folded_hash(name_at(place + 1)) & mask;
    while (slots_[i] != FREE && slots_[i] != REMOVED)
        i = (i + 1) & mask;
    // A reused REMOVED slot is already counted in used_.
    if (slots_[i] == FREE)
        ++used_;
    slots_[i] = place + 1;
}

void NameTable::rebuild(std::size_t slots)
{
    std::vector<uint32_t> old;
    old.swap(slots_);
    slots_.assign(slots, FREE);
    used_ = 0;
    std::string kept;
    kept.swap(names_);
    for (uint32_t value : old) {
        if (value == FREE || value == REMOVED)
            continue;
        std::string_view name(kept.c_str() + (value - 1));
        uint32_t place = static_cast<uint32_t>(names_.size());
        names_.append(name);
        names_ += '\0';
        insert_place(place);
    }
}

void NameTable::add(std::string_view name)
{
    // Half the slots stay free, so that a search ends soon.
    if (2 * (used_ + 1) > slots_.size())
        rebuild(std::max(FIRST_SLOTS,
                         count_ + 1 > slots_.size() / 4 ? 2 * slots_.size() : slots_.size()));
    uint32_t place = static_cast<uint32_t>(names_.size());
    names_.append(name);
    names_ += '\0';
    insert_place(place);
    ++count_;
}

long NameTable::find_exactly(std::string_view name) const
{
    // No name holds a '\0'; without one in `name`, bytes equal to it are a whole name.
    if (slots_.empty() || has_nul(name))
        return -1;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = folded_hash(name) & mask; slots_[i] != FREE; i = (i + 1) & mask) {
        if (slots_[i] == REMOVED)
            continue;
        std::optional<std::string_view> entry = sized_at(slots_[i], name.size());
        if (entry && *entry == name)
            return static_cast<long>(i);
    }
    return -1;
}

bool NameTable::remove(std::string_view name)
{
    long slot = find_exactly(name);
    if (slot < 0)
        return false;
    // The name's bytes stay in names_ and the slot stays counted in used_ until the next rebuild.
    slots_[static_cast<std::size_t>(slot)] = REMOVED;
    --count_;
    return true;
}

bool NameTable::contains_exactly(std::string_view name) const
{
    return find_exactly(name) >= 0;
}

std::optional<std::string_view> NameTable::match(std::string_view name, bool any) const
{
    std::optional<std::string_view> best;
    if (slots_.empty() || has_nul(name))
        return best;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = folded_hash(name) & mask; slots_[i] != FREE; i = (i + 1) & mask) {
        if (slots_[i] == REMOVED)
            continue;
        std::optional<std::string_view> entry = sized_at(slots_[i], name.size());
        // Without `any` the walk goes on to the free slot, as a later spelling may sort earlier:
        // "README" beats "readme".
        if (entry && same_text_any_case(*entry, name) && (!best || *entry < *best)) {
            best = entry;
            if (any)
                break;
        }
    }
    return best;
}

std::optional<std::string> NameTable::first_match(std::string_view name) const
{
    // Copied, so the result outlives later changes to the table.
    std::optional<std::string_view> best = match(name, false);
    return best ? std::optional<std::string>(std::string(*best)) : std::nullopt;
}

bool NameTable::has_match(std::string_view name) const
{
    return match(name, true).has_value();
}
