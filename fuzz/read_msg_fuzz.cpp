// Fuzzes the message reader: arbitrary bytes as a stored message, header and text read,
// then released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/address_list.h"
#include "core/config.h"
#include "netmail/msg_read.h"

// Our addresses, so that the zone derivation finds nets, a main address and a domain.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    config_defaults(&cf);
    for (const char* text : {"2:280/1@fidonet", "1:100/1", "2:280/1.5"}) {
        Address a{};
        if (!str2addr(text, &a) || !add_node_to_list(cf.akas, &a, 0))
            std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;  // fmemopen needs a buffer; an empty file is a short header anyway
    std::vector<uint8_t> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file)
        std::abort();
    Msg* msg = read_msg_hdr(file);
    if (msg) {
        read_msg_txt(msg, file);
        for (const MsgLine* line = msg->lines; line; line = line->next)
            if (line->text.size() > MSG_LINE_MAX)
                std::abort();
        free_msg(msg);
    } else if (size >= sizeof(MsgHeader)) {
        std::abort();  // a whole header is always read
    }
    fclose(file);
    return 0;
}
