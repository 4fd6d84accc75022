// Choosing our own address (AKA) for a destination.
#include "core/best_fit.h"

#include <strings.h>

#include "core/config.h"

namespace {

Address fit;  // the result buffer shared by best_fit_addr and best_fit_net

// True when `aka` may be the origin towards `dest`: same zone, and when `dest` has a domain,
// the same domain (ignoring case) or none.
bool fits(const Address& aka, const Address& dest)
{
    if (aka.zone != dest.zone)
        return false;
    if (dest.domain[0] == '\0' || aka.domain[0] == '\0')
        return true;
    return strncasecmp(aka.domain, dest.domain, sizeof aka.domain) == 0;
}

}  // namespace

Address* best_fit_addr(const Address* address)
{
    Address aka;
    for (Address* a = first_addr_in_list(cf.akas, &aka); a; a = next_addr_in_list(cf.akas, &aka)) {
        if (fits(aka, *address)) {
            fit = aka;
            return &fit;
        }
    }
    return first_addr_in_list(cf.akas, &fit);
}

Address* best_fit_net(int net)
{
    Address aka;
    for (Address* a = first_addr_in_list(cf.akas, &aka); a; a = next_addr_in_list(cf.akas, &aka)) {
        if (aka.net == net) {
            fit = aka;
            return &fit;
        }
    }
    return nullptr;
}
