/*
 * Converts a whole text through a byte-mapped copy, and compares two texts by folding both to
 * upper case, leaving the originals untouched.
 */
#include "system/char_case.h"

namespace {

std::string mapped(std::string_view text, int (*map)(int))
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string upper_text(std::string_view text)
{
    return mapped(text, charUp);
}

std::string lower_text(std::string_view text)
{
    return mapped(text, charLow);
}

bool same_text_any_case(std::string_view a, std::string_view b)
{
    // Folding never changes a length, so texts of different size cannot match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (charUp(static_cast<unsigned char>(a[i])) != charUp(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
