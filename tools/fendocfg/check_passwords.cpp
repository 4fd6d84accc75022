// Checking the node passwords.
#include "check_passwords.h"

#include "address_text.h"
#include "system/fixed_field.h"

// Goes through the node list and names each node with an overlong password by its address text; a
// password of exactly TIC_PASSWORD_MAX characters passes, and an empty list adds nothing.
void check_passwords(const NodeRecord* nodes, std::vector<std::string>& warnings)
{
    for (const NodeRecord* node = nodes; node; node = node->next) {
        std::size_t length = field_text(node->password).size();
        if (length > TIC_PASSWORD_MAX)
            warnings.push_back(
                "node " + address_text(node->address) + " password has " + std::to_string(length) +
                " characters, but a TIC's Pw field holds " + std::to_string(TIC_PASSWORD_MAX) +
                ", so no TIC from it can match: shorten it to " + std::to_string(TIC_PASSWORD_MAX) +
                " characters or fewer, here and at the link");
    }
}
