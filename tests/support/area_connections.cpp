/*
 * Loads an area file into a linked list of records and turns each record's address list into one
 * line of text, freeing the records before returning.
 */
#include "support/area_connections.h"

#include <gtest/gtest.h>

#include "core/address_list.h"
#include "core/area.h"
#include "core/area_file.h"

std::vector<std::string> area_connections(const std::string& path)
{
    AreaRecord* head = nullptr;
    DatabaseLoad load = load_areas_from(path, &head);
    EXPECT_EQ(load.status, DatabaseLoad::loaded) << path;
    std::vector<std::string> out;
    for (AreaRecord* area = head; area; area = area->next) {
        std::string line = std::string(area->name) + ":";
        Address a;
        for (Address* p = first_addr_in_list(area->connected, &a); p;
             p = next_addr_in_list(area->connected, &a)) {
            char text[64];
            line += std::string(" ") + addr2str(text, p, 0);
        }
        out.push_back(line);
    }
    // The head moves on before its record is freed, because the link to the next lies inside it.
    while (AreaRecord* area = head) {
        head = area->next;
        free_area(area);
    }
    return out;
}
