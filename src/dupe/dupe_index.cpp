/*
 * Answers whether a name and CRC pair is known, using a hash table with linear probing. Both
 * contains and insert put the name in upper case, hash it with the CRC and let find walk the
 * slots. The slots hold offsets into one shared string of names, so growing the table moves slots
 * but leaves the names where they are. Pairs are not removed, so an empty slot reliably ends a
 * search.
 */
#include "dupe/dupe_index.h"

#include "system/char_case.h"

namespace {

constexpr size_t MIN_SLOTS = 64;
constexpr size_t KEY_NAME_MAX = 255;  // longer names are indexed by their first 255 characters

// The name in upper case, in `buffer`; cut to KEY_NAME_MAX characters.
std::string_view upper_name(std::string_view name, char (&buffer)[KEY_NAME_MAX])
{
    // The result points into the caller's buffer and is valid only as long as that buffer.
    size_t len = name.size() < KEY_NAME_MAX ? name.size() : KEY_NAME_MAX;
    for (size_t i = 0; i < len; ++i)
        buffer[i] = static_cast<char>(charUp(static_cast<unsigned char>(name[i])));
    return std::string_view(buffer, len);
}

// FNV-1a over the upper-cased name, mixed with the CRC.
uint64_t pair_hash(std::string_view upper, uint32_t crc)
{
    uint64_t h = 0xCBF29CE484222325ULL;
    for (char c : upper)
        h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ULL;
    h ^= crc * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

// The tag stored in a slot: the hash's high half, never 0 (0 marks an empty slot).
uint32_t slot_tag(uint64_t hash)
{
    return static_cast<uint32_t>(hash >> 32) | 1;
}

}  // namespace

size_t DupeIndex::find(uint64_t hash, std::string_view upper, uint32_t crc) const
{
    // Needs a table that is not empty and has a free slot, or the loop would not end; contains
    // tests for the first and insert keeps the second. The mask replaces a modulo because the size
    // is a power of two.
    size_t mask = slots_.size() - 1;
    uint32_t tag = slot_tag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.tag == 0)
            return i;
        // The cheap tag and CRC comparisons come first; the name comparison settles the match,
        // since different pairs can share a tag.
        if (slot.tag == tag && slot.crc == crc &&
            std::string_view(names_).substr(slot.name_at, slot.name_len) == upper)
            return i;
    }
}

bool DupeIndex::contains(std::string_view name, uint32_t crc) const
{
    if (slots_.empty())
        return false;
    char buffer[KEY_NAME_MAX];
    std::string_view upper = upper_name(name, buffer);
    return slots_[find(pair_hash(upper, crc), upper, crc)].tag != 0;
}

void DupeIndex::insert(std::string_view name, uint32_t crc)
{
    // Growth must come before find, as it moves the slots and would leave the reference below
    // dangling. With 64 slots the 49th pair (196 > 192) doubles the table to 128.
    if ((used_ + 1) * 4 > slots_.size() * 3)
        grow(slots_.empty() ? MIN_SLOTS : slots_.size() * 2);
    char buffer[KEY_NAME_MAX];
    std::string_view upper = upper_name(name, buffer);
    uint64_t hash = pair_hash(upper, crc);
    Slot& slot = slots_[find(hash, upper, crc)];
    if (slot.tag != 0)
        return;
    // The offset is taken before the name is appended, so it marks where the new name begins.
    slot = Slot{slot_tag(hash), crc, static_cast<uint32_t>(names_.size()),
                static_cast<uint32_t>(upper.size())};
    names_ += upper;
    ++used_;
}

void DupeIndex::reserve(size_t count)
{
    size_t slot_count = MIN_SLOTS;
    // For 100 pairs, 64 and 128 slots fall short (384 < 400), so 256 are taken. The table is not
    // made smaller.
    while (slot_count * 3 < count * 4)
        slot_count *= 2;
    if (slot_count > slots_.size())
        grow(slot_count);
}

void DupeIndex::grow(size_t slot_count)
{
    std::vector<Slot> old(slot_count);
    // After the swap slots_ is the new empty table and old holds the former slots.
    old.swap(slots_);
    size_t mask = slot_count - 1;
    for (const Slot& slot : old) {
        if (slot.tag == 0)
            continue;
        std::string_view upper = std::string_view(names_).substr(slot.name_at, slot.name_len);
        // The hash is computed again because a slot keeps only its high half, while the position
        // comes from the low bits. The pairs are already distinct, so the first free slot will do
        // without a comparison.
        size_t i = pair_hash(upper, slot.crc) & mask;
        while (slots_[i].tag != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
