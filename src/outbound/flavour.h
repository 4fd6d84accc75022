// Flavour letters as message attributes.
#pragma once

#include <cstdint>

// Attach flags of a flavour letter (low 8 bits, upper case only): 'C' crash, 'D' direct,
// 'H' hold, anything else 0.
uint16_t translate_file_type(int letter);
// Netmail attribute bits of a flavour letter (low 8 bits, upper case only): 'C' crash,
// 'D' direct, 'H' hold, anything else 0.
uint16_t translate_mail_type(int letter);
