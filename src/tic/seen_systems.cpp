#include "tic/seen_systems.h"

#include <algorithm>
#include <string>

#include "core/config.h"
#include "log/log.h"
#include "tic/tic_read.h"

namespace {

// The addresses of the TIC's Seenby lines, in line order.
std::vector<Address> seenby_addresses(const TicFile* tic)
{
    std::vector<Address> seen;
    for (const TicLine* line = tic->lines; line; line = line->next) {
        Address addr;
        if (seenby_address(line, &addr))
            seen.push_back(addr);
    }
    return seen;
}

// True when `addr` is one of `seen`, as the forwarding compares systems.
bool is_seen(const Address& addr, const std::vector<Address>& seen)
{
    return std::any_of(seen.begin(), seen.end(),
                       [&](const Address& s) { return addr_compare(&addr, &s) != 0; });
}

// True when `target` is one of `seen`; logs then that it gets no file.
bool left_out(const ForwardTarget& target, const std::vector<Address>& seen, const TicFile* tic)
{
    if (!is_seen(target.address, seen))
        return false;
    std::string text =
        "Not sending " + tic->full_file_name + " to : " + target.address_text + " (in Seenby)";
    log_print(text.c_str(), LOG_SENDING);
    return true;
}

}  // namespace

void leave_out_seen_systems(std::vector<ForwardArea>* walk, const TicFile* tic)
{
    if (!cf.skip_seen_systems)
        return;
    const std::vector<Address> seen = seenby_addresses(tic);
    for (ForwardArea& step : *walk)
        std::erase_if(step.systems,
                      [&](const ForwardTarget& target) { return left_out(target, seen, tic); });
}
