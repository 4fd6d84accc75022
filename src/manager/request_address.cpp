/*
 * Builds both addresses of a request from its header numbers. The message holds a single domain,
 * so sender and destination get the same one, in lower case.
 */
#include "manager/request_address.h"

#include "system/char_case.h"

namespace {

// Copies the message's domain into `address`, in lower case as addresses hold it.
void take_domain(Address* address, const Msg* request)
{
    // The loop is bounded by the address field but reads the message's, so their sizes must agree.
    static_assert(sizeof address->domain == sizeof request->domain);
    for (std::size_t i = 0; i < sizeof address->domain; ++i)
        address->domain[i] = static_cast<char>(charLow(request->domain[i]));
    // Ends the text even if all 12 bytes were filled, leaving at most 11 characters.
    address->domain[sizeof address->domain - 1] = '\0';
}

}  // namespace

Address request_sender(const Msg* request)
{
    Address sender{
        request->orig_zone, request->orig_net, request->orig_node, request->orig_point, {}};
    take_domain(&sender, request);
    return sender;
}

Address request_ours(const Msg* request)
{
    Address ours{
        request->dest_zone, request->dest_net, request->dest_node, request->dest_point, {}};
    take_domain(&ours, request);
    return ours;
}
