// Merging the pauses fendo set in fendo.nod into the nodes of a new build.
#include "pause_merge.h"

#include "address_text.h"

namespace {

// The node of `list` with the numbers of `node`, or null.
const NodeFileRecord* same_node(const std::vector<NodeFileRecord>& list, const NodeFileRecord& node)
{
    // addr_enum gives 0 for equal numbers. The scan is linear and returns a pointer into the list,
    // valid only while that list is not resized.
    for (const NodeFileRecord& each : list)
        if (addr_enum(&each.address, &node.address) == 0)
            return &each;
    return nullptr;
}

bool paused(const NodeFileRecord& node)
{
    // Any nonzero byte counts as paused, so stored values 1 and 2 compare as alike.
    return node.paused != 0;
}

}  // namespace

std::vector<std::string> merge_pauses(const std::vector<NodeFileRecord>& built,
                                      const std::vector<NodeFileRecord>& current,
                                      std::vector<NodeFileRecord>& described)
{
    std::vector<std::string> kept;
    for (NodeFileRecord& node : described) {
        const NodeFileRecord* was = same_node(built, node);
        const NodeFileRecord* now = same_node(current, node);
        // With built 0, current 1 and described 0, fendo's pause is carried over. With described 1
        // the description has changed as well, and the node is skipped. A node absent from built
        // or current keeps the description's flag.
        if (!was || !now || paused(*was) == paused(*now) || paused(node) != paused(*was))
            continue;
        // The byte is copied as stored, and before the message is made, which reads the new flag
        // from the node.
        node.paused = now->paused;
        kept.push_back("node " + address_text(node.address) +
                       (paused(node) ? ": files paused" : ": files sent again"));
    }
    return kept;
}

std::vector<std::string> pause_differences(const std::vector<NodeFileRecord>& current,
                                           const std::vector<NodeFileRecord>& described,
                                           const std::string& source)
{
    std::vector<std::string> differences;
    for (const NodeFileRecord& node : described) {
        const NodeFileRecord* now = same_node(current, node);
        // Nodes of the description that fendo.nod does not hold are passed over, as they have no
        // flag to compare.
        if (now && paused(*now) != paused(node))
            differences.push_back("node " + address_text(node.address) +
                                  ": its files are paused in " +
                                  (paused(*now) ? std::string("fendo.nod") : source) + " only");
    }
    return differences;
}
