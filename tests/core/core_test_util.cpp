/*
 * Turns address text into records and lists, and turns these back into text or stored bytes, so
 * that tests can compare plain strings. A failed EXPECT in a helper marks the test as failed but
 * does not stop it.
 */
#include "core/core_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

Address addr(const char* text)
{
    Address a;
    EXPECT_NE(str2addr(text, &a), nullptr) << text;
    return a;
}

std::string text_of(const Address& a)
{
    char buf[64];
    return addr2str(buf, &a, 1);
}

std::string list_bytes(const std::vector<Address>& addrs)
{
    std::string out;
    // A byte 1 leads each record and one zero byte ends the list, so no addresses give a single
    // zero byte.
    for (const Address& a : addrs)
        out += '\1' + bytes_of(a);
    return out + '\0';
}

AddressList* make_list(const std::vector<const char*>& texts, int sorted)
{
    AddressList* list = create_addr_list();
    for (const char* t : texts) {
        Address a = addr(t);
        EXPECT_EQ(add_node_to_list(list, &a, sorted), 1) << t;
    }
    return list;
}

std::vector<std::string> list_texts(AddressList* list)
{
    std::vector<std::string> out;
    Address a;
    for (Address* p = first_addr_in_list(list, &a); p; p = next_addr_in_list(list, &a))
        out.push_back(text_of(a));
    return out;
}

std::string saved(AddressList* list)
{
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    EXPECT_EQ(save_addrl(list, f), 1);
    // Closing settles buf and size, so the string is made after it.
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
}
