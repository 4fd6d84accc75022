// Fuzzes loading fendo.nod: records in any order, duplicates, a file that is no whole number
// of records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/node.h"
#include "core/node_file.h"
#include "dosfs/dos_open.h"

// Each input is stored in this file of the current directory and loaded from there.
constexpr const char* INPUT_FILE = "load_nodes_fuzz.nod";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    {
        FilePtr out(dos_fopen(INPUT_FILE, "wb"));
        if (!out || std::fwrite(data, 1, size, out.get()) != size)
            std::abort();
    }
    NodeRecord* head = nullptr;
    DatabaseLoad found = load_nodes_from(INPUT_FILE, &head);
    // Exactly a file of whole records loads; any other ends inside its last record.
    std::size_t rest = size % sizeof(NodeFileRecord);
    if (rest != 0) {
        if (found.status != DatabaseLoad::cut || head ||
            static_cast<std::size_t>(found.offset) != size - rest)
            std::abort();
        return 0;
    }
    if (found.status != DatabaseLoad::loaded || (size > 0) != (head != nullptr))
        std::abort();
    // The list is ascending by addr_enum's 16-bit order step by step, and linked both ways.
    for (NodeRecord* n = head; n && n->next; n = n->next)
        if (n->next->prev != n || addr_enum(&n->address, &n->next->address) >= 0)
            std::abort();
    free_nodes(head);
    return 0;
}
