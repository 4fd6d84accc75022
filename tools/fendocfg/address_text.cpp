// Address text: the strict form of a node description.
#include "address_text.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "system/fixed_field.h"

namespace {

// Converts node addresses between text and the Address record. parse_address clears the record and
// hands the text to AddressParser, whose methods share one position, at_, and move it past what
// they accept. The record is filled in as the parse goes, so after a failure it may hold the
// fields read before the fault. address_text goes the other way, printing the numbers as unsigned
// 16-bit values.
constexpr unsigned long NUMBER_MAX = 65535;
constexpr std::size_t DOMAIN_MAX = 10;

// Compares with fixed character ranges, so the result does not depend on the locale.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_domain_char(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads the text from left to right; the first fault ends the parse.
class AddressParser {
public:
    explicit AddressParser(std::string_view text) : text_(text) {}

    // ZONE ':' ( '*' | NET '/' ( '*' | NODE [ '.' ( '*' | POINT ) ] ) ) [ '@' DOMAIN ], and
    // nothing after it.
    bool parse(Address& out)
    {
        if (!number(out.zone) || !take(':'))
            return false;
        if (take('*')) {
            out.net = out.node = out.point = -1;
        } else {
            if (!number(out.net) || !take('/'))
                return false;
            if (take('*')) {
                out.node = out.point = -1;
            } else {
                if (!number(out.node))
                    return false;
                // Without a '.', the point keeps the 0 that parse_address put there.
                if (take('.') && !point(out.point))
                    return false;
            }
        }
        if (take('@') && !domain(out.domain))
            return false;
        return at_ == text_.size();
    }

    const std::string& problem() const { return problem_; }

private:
    bool take(char c)
    {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    // A run of decimal digits whose value fits in 16 bits, stored as the signed field.
    bool number(int16_t& field)
    {
        std::size_t begin = at_;
        unsigned long value = 0;
        while (at_ < text_.size() && is_digit(text_[at_])) {
            // The value stops growing once it is past the limit, so it never exceeds 655359 and a
            // long run of digits cannot overflow back into range. The digits are still consumed,
            // so the message can quote the whole number.
            if (value <= NUMBER_MAX)
                value = value * 10 + static_cast<unsigned long>(text_[at_] - '0');
            ++at_;
        }
        if (at_ == begin)
            return false;
        if (value > NUMBER_MAX) {
            problem_ = std::string(text_.substr(begin, at_ - begin)) +
                       " does not fit in 16 bits (0 to " + std::to_string(NUMBER_MAX) + ")";
            return false;
        }
        // 65535 becomes -1 and 40000 becomes -25536; address_text undoes this with the opposite
        // cast.
        field = static_cast<int16_t>(static_cast<uint16_t>(value));
        return true;
    }

    // Behind the '.': '*' (any point) or the point number.
    bool point(int16_t& field)
    {
        if (!take('*'))
            return number(field);
        field = -1;
        return true;
    }

    // 1 to 10 letters and digits, stored in lower case.
    bool domain(char (&field)[12])
    {
        std::size_t n = 0;
        while (at_ + n < text_.size() && is_domain_char(text_[at_ + n]))
            ++n;
        if (n > DOMAIN_MAX) {
            problem_ = "the domain is longer than " + std::to_string(DOMAIN_MAX) + " characters";
            return false;
        }
        // At most 10 characters are copied into the 12 bytes, so the zeros set by parse_address
        // still end the string.
        for (std::size_t i = 0; i < n; ++i)
            field[i] = lower(text_[at_ + i]);
        at_ += n;
        // An '@' without a letter or digit behind it fails with no problem text.
        return n > 0;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string problem_;
};

}  // namespace

std::string address_text(const Address& addr)
{
    // The step through uint16_t makes -1 print as 65535 and not as a 32-bit number.
    auto u = [](int16_t v) { return static_cast<unsigned>(static_cast<uint16_t>(v)); };
    char text[64];
    int n = std::snprintf(text, sizeof text, "%u:%u/%u", u(addr.zone), u(addr.net), u(addr.node));
    if (addr.point != 0)
        std::snprintf(text + n, sizeof text - n, ".%u", u(addr.point));
    std::string result = text;
    std::string_view domain = field_text(addr.domain);
    std::size_t letters = 0;
    // Stops where the parser would stop: a stored "fido-net" is printed as "@fido".
    while (letters < domain.size() && letters < DOMAIN_MAX && is_domain_char(domain[letters]))
        ++letters;
    if (letters > 0)
        result += "@" + std::string(domain.substr(0, letters));
    return result;
}

bool parse_address(const std::string& text, Address& out, std::string* problem)
{
    // The parser writes only the fields the text gives, so the zeros set here supply the missing
    // point and domain.
    std::memset(&out, 0, sizeof out);
    AddressParser parser(text);
    bool parsed = parser.parse(out);
    if (problem)
        *problem = parsed ? "" : parser.problem();
    return parsed;
}
