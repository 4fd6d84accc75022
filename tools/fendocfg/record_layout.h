// Where each field of the stored records lies, and how it is written in a node description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class FieldKind {
    text,      // char[width]: a string of at most width - 1 bytes
    path,      // a text that names a file or directory (subject to --drive)
    letter,    // one char: a one-character string, "" for 0
    flag,      // uint8 switch: true / false, or the stored number
    number8,   // uint8
    number16,  // int16, little-endian
    address,   // Address (20 bytes) in its text form
    levels,    // uint8[width]: an array of numbers
};

struct FieldDef {
    const char* key;
    std::size_t offset;
    std::size_t width;
    FieldKind kind;
};

// A record kind: the name of its table, its size and its fields in stored order.
struct RecordLayout {
    const char* table;
    std::size_t size;
    std::span<const FieldDef> fields;
};

// The configuration record up to the report definitions (they have a layout of their own).
extern const RecordLayout CONFIG_LAYOUT;
// One of the ten report definitions inside the configuration record.
extern const RecordLayout REPORT_LAYOUT;
// A domain record of fendo.cfg.
extern const RecordLayout DOMAIN_LAYOUT;
// An area record of fendo.are (its connected list follows it in the file).
extern const RecordLayout AREA_LAYOUT;
// A node record of fendo.nod.
extern const RecordLayout NODE_LAYOUT;
// One element of an address list: no fields, the element is the address text.
extern const RecordLayout ADDRESS_LAYOUT;

// The field of `layout` named `key`, or null.
const FieldDef* find_field(const RecordLayout& layout, std::string_view key);

// The bytes of a stored record.
template <class Record>
uint8_t* record_bytes(Record& record)
{
    return reinterpret_cast<uint8_t*>(&record);
}
template <class Record>
const uint8_t* record_bytes(const Record& record)
{
    return reinterpret_cast<const uint8_t*>(&record);
}
