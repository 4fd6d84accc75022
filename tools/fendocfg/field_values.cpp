// Checking, storing and reading back the fields of stored records.
#include "field_values.h"

#include <cstring>
#include <string>

#include "address_text.h"
#include "toml_text.h"
#include "utf8_text.h"

namespace {

// Values pass between TOML nodes and raw record bytes, with the kind of each field choosing the
// conversion in both directions. On the way in, store_field hands the value to a helper that
// checks type and range and throws InputError with the place of the fault. On the way out,
// record_values builds one table entry per field of the layout. The two switches must stay in
// step, or a dumped value would not build back into the same bytes.
const std::string& string_value(const toml::node& value, const Where& where)
{
    if (!value.is_string())
        throw InputError(where, "expected a string, not " + toml_kind(value));
    return value.as_string()->get();
}

// Compares in 64 bits before a caller narrows the value, so 300 for an 8-bit field is refused
// instead of wrapping to 44.
int64_t number_in_range(int64_t v, int64_t low, int64_t high, const Where& where)
{
    if (v < low || v > high)
        throw InputError(where, std::to_string(v) + " is out of range (" + std::to_string(low) +
                                    " to " + std::to_string(high) + ")");
    return v;
}

int64_t integer_value(const toml::node& value, int64_t low, int64_t high, const Where& where)
{
    if (!value.is_integer())
        throw InputError(where, "expected a number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not " + toml_kind(value));
    return number_in_range(value.as_integer()->get(), low, high, where);
}

// A switch: true is 1, false 0, or the stored number itself.
uint8_t flag_value(const toml::node& value, const Where& where)
{
    // as_boolean and as_integer give null for another type, so a value that is neither falls
    // through to the error.
    if (auto b = value.as_boolean())
        return b->get() ? 1 : 0;
    if (auto i = value.as_integer())
        return static_cast<uint8_t>(number_in_range(i->get(), 0, 255, where));
    throw InputError(where,
                     "expected true or false (or a number from 0 to 255), not " + toml_kind(value));
}

void store_text(uint8_t* at, const FieldDef& field, const toml::node& value, const DriveMap& drives,
                const Where& where)
{
    const std::string& given = string_value(value, where);
    // Rewriting comes before the length check, because the mapped directory can make the path
    // longer than the one given.
    std::string text = field.kind == FieldKind::path ? drives.rewrite(given) : given;
    std::string shown = toml_string(text);
    if (text != given)
        shown += " (from " + toml_string(given) + ")";
    // A NUL inside the text would end it early when the field is read back.
    if (text.find('\0') != std::string::npos)
        throw InputError(where, shown + " holds a NUL character");
    // One byte is kept for the terminator: a field of width 21 takes at most 20 bytes.
    std::size_t limit = field.width - 1;
    if (text.size() > limit)
        throw InputError(where, shown + " is longer than " + std::to_string(limit) +
                                    (limit == 1 ? " character" : " characters"));
    // Bounded: the text is at most width - 1 bytes, so its terminator stays inside the field.
    std::memset(at, 0, field.width);
    std::memcpy(at, text.data(), text.size());
}

// An empty string is stored as 0, which insert_value turns back into an empty string. The single
// byte has no terminator.
void store_letter(uint8_t* at, const toml::node& value, const Where& where)
{
    const std::string& text = string_value(value, where);
    if (text.size() > 1)
        throw InputError(where, toml_string(text) + " is longer than 1 character");
    *at = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
}

void store_levels(uint8_t* at, const FieldDef& field, const toml::node& value, const Where& where)
{
    const toml::array* levels = value.as_array();
    if (!levels)
        throw InputError(where, "expected an array of switches, not " + toml_kind(value));
    if (levels->size() > field.width)
        throw InputError(where, "has " + std::to_string(levels->size()) + " elements, at most " +
                                    std::to_string(field.width));
    // A shorter array leaves the remaining switches at 0. Elements are stored as they are checked,
    // so a bad one throws with the earlier ones already written.
    std::memset(at, 0, field.width);
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const toml::node& element = *levels->get(i);
        // Each element reports its own source line and index, so a fault in an array spread over
        // several lines is found directly.
        Where at_element{where.file, static_cast<int>(element.source().begin.line),
                         where.key + "[" + std::to_string(i) + "]"};
        at[i] = flag_value(element, at_element);
    }
}

// Stored low byte first whatever the host's byte order: -2 becomes 0xFFFE, written as FE FF.
void store_number16(uint8_t* at, const toml::node& value, const Where& where)
{
    auto v = static_cast<uint16_t>(integer_value(value, -32768, 32767, where));
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// The text of a stored string: up to its terminator, and never its last byte, which only a
// terminator can fill in a text the field accepts.
std::string stored_text(const uint8_t* at, std::size_t width)
{
    const char* text = reinterpret_cast<const char*>(at);
    return valid_utf8(std::string_view(text, strnlen(text, width - 1)));
}

// Gives all `width` bytes as numbers, not booleans, so values above 1 survive and storing the
// array again restores each byte.
toml::array stored_levels(const uint8_t* at, std::size_t width)
{
    toml::array levels;
    for (std::size_t i = 0; i < width; ++i)
        levels.push_back(static_cast<int64_t>(at[i]));
    return levels;
}

void insert_value(toml::table& values, const uint8_t* at, const FieldDef& field)
{
    switch (field.kind) {
    case FieldKind::text:
    case FieldKind::path: values.insert(field.key, stored_text(at, field.width)); break;
    case FieldKind::letter:
        values.insert(field.key, *at ? valid_utf8(std::string(1, static_cast<char>(*at))) : "");
        break;
    case FieldKind::flag:
        // Only 0 and 1 become false and true; a byte such as 2 is shown as a number, since true
        // would be stored back as 1.
        if (*at <= 1)
            values.insert(field.key, *at == 1);
        else
            values.insert(field.key, static_cast<int64_t>(*at));
        break;
    case FieldKind::number8: values.insert(field.key, static_cast<int64_t>(*at)); break;
    case FieldKind::number16:
        // The cast to int16_t restores the sign: bytes FE FF combine to 65534, which becomes -2.
        values.insert(field.key, static_cast<int64_t>(static_cast<int16_t>(at[0] | at[1] << 8)));
        break;
    case FieldKind::address: {
        Address addr;
        // Copied out because the field may lie at an offset not aligned for an Address.
        std::memcpy(&addr, at, sizeof addr);
        values.insert(field.key, address_text(addr));
        break;
    }
    case FieldKind::levels: values.insert(field.key, stored_levels(at, field.width)); break;
    }
}

}  // namespace

Address address_value(const toml::node& value, const Where& where)
{
    const std::string& text = string_value(value, where);
    Address addr;
    std::string problem;
    // parse_address may leave `problem` empty, and then the message ends without a reason.
    if (!parse_address(text, addr, &problem))
        throw InputError(where, toml_string(text) + " is not an address" +
                                    (problem.empty() ? "" : ": " + problem));
    return addr;
}

// `record` must be the start of a record that `field` belongs to, since the offset and width are
// used without a check.
void store_field(uint8_t* record, const FieldDef& field, const toml::node& value,
                 const DriveMap& drives, const Where& where)
{
    uint8_t* at = record + field.offset;
    switch (field.kind) {
    case FieldKind::text:
    case FieldKind::path: store_text(at, field, value, drives, where); break;
    case FieldKind::letter: store_letter(at, value, where); break;
    case FieldKind::flag: *at = flag_value(value, where); break;
    case FieldKind::number8: *at = static_cast<uint8_t>(integer_value(value, 0, 255, where)); break;
    case FieldKind::number16: store_number16(at, value, where); break;
    case FieldKind::address: {
        Address addr = address_value(value, where);
        std::memcpy(at, &addr, sizeof addr);
        break;
    }
    case FieldKind::levels: store_levels(at, field, value, where); break;
    }
}

// Every field gets an entry, even when its bytes are zero; rewrite_paths relies on this when it
// dereferences a lookup without testing it.
toml::table record_values(const uint8_t* record, const RecordLayout& layout)
{
    toml::table values;
    for (const FieldDef& field : layout.fields)
        insert_value(values, record + field.offset, field);
    return values;
}
