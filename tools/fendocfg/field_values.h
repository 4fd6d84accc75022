// Field values of a node description: checked and stored into record bytes, and read back.
#pragma once

#include <cstdint>
#include <toml++/toml.h>

#include "core/address.h"
#include "drive_map.h"
#include "input_error.h"
#include "record_layout.h"

// Stores the description value `value` into `field` of `record`: a text fills its whole field
// (the bytes behind it become 0), a path is first rewritten by `drives`. Throws InputError at
// `where` when the value has the wrong type, is out of range, holds a NUL character or is
// longer than the field (never cut).
void store_field(uint8_t* record, const FieldDef& field, const toml::node& value,
                 const DriveMap& drives, const Where& where);

// The description values of every field of `record`, keyed by field name. store_field of each
// gives back the field's bytes, except those that text cannot carry: bytes behind a string's
// terminator, the last byte of a string without one, bytes that are not UTF-8 (shown as '?'),
// and address bytes that the address text does not carry (address_text).
toml::table record_values(const uint8_t* record, const RecordLayout& layout);

// The address in the string `value`. Throws InputError at `where` when it is not a string or
// not an address.
Address address_value(const toml::node& value, const Where& where);
