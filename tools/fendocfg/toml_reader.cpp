// The node description in TOML: [config] with akas, [[report]], [[domain]], [[area]] with
// connected, [[node]].
#include "toml_reader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <toml++/toml.h>
#include <unordered_map>

#include "address_text.h"
#include "dosfs/dos_open.h"
#include "earlier_addresses.h"
#include "field_values.h"
#include "input_error.h"
#include "raw_bytes.h"
#include "record_defaults.h"
#include "record_layout.h"
#include "system/fixed_field.h"
#include "toml_text.h"

namespace {

// Builds a NodeDescription from a TOML file. The text is parsed, the kinds of the top-level values
// are checked, and then each table is laid over a default record: read_record stores known fields,
// hands special keys to a callback and applies raw bytes last. The configuration comes first,
// because the defaults of areas and nodes and the check of an area's AKA index depend on it. Areas
// and nodes are compared with those already read, and the first fault ends the reading with an
// InputError that names its place.
constexpr std::size_t REPORT_COUNT = sizeof(ConfigRecord::reports) / sizeof(ReportDef);

// Handles a key of a record's table that is not one of its fields; false when unknown.
using ExtraKey = std::function<bool(std::string_view key, const toml::node& value)>;

// The tag in lower case: tags that differ in case only are the same tag.
std::string folded_tag(std::string_view tag)
{
    std::string folded(tag);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// An array whose elements are all tables ([[area]] ...); an empty array counts.
bool is_array_of_tables(const toml::node& value)
{
    const toml::array* array = value.as_array();
    if (!array)
        return false;
    for (const toml::node& element : *array)
        if (!element.is_table())
            return false;
    return true;
}

// toml++ counts lines from 1, so a parsed node does not collide with the 0 by which Where means no
// line.
int line_of(const toml::node& node)
{
    return static_cast<int>(node.source().begin.line);
}

class DescriptionReader {
public:
    DescriptionReader(const std::string& path, const DriveMap& drives)
        : file_(path), drives_(drives)
    {
    }

    NodeDescription read()
    {
        toml::table document = parse();
        // Must precede the readers below: they treat a value of the wrong kind as absent and would
        // pass over it in silence.
        check_top_level(document);
        // Set even without a [config] table, so an empty document still yields the default
        // configuration.
        desc_.config = default_config();
        if (auto config = document["config"].as_table())
            read_config(*config);
        // The order of these calls sets the order of error reports, but only [config] has to come
        // before the others.
        read_tables(document, "report",
                    [this](const toml::table& t, std::size_t i) { read_report(t, i); });
        read_tables(document, "domain",
                    [this](const toml::table& t, std::size_t) { read_domain(t); });
        read_tables(document, "area", [this](const toml::table& t, std::size_t) { read_area(t); });
        read_tables(document, "node", [this](const toml::table& t, std::size_t) { read_node(t); });
        return std::move(desc_);
    }

private:
    Where at(const toml::node& node, const std::string& key) const
    {
        return Where{file_, line_of(node), key};
    }

    // Reads the whole file into memory before parsing, so a read error and a syntax error are told
    // apart. An empty file is a valid empty document.
    toml::table parse() const
    {
        FilePtr file(dos_fopen(file_, "rb"));
        if (!file)
            throw InputError(Where{file_}, std::string("cannot read: ") + std::strerror(errno));
        std::string text;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file.get())) > 0;)
            text.append(buf, n);
        // fread returns 0 at the end of the file and on an error alike; without this test a file
        // cut short could parse as a smaller node.
        if (std::ferror(file.get()))
            throw InputError(Where{file_}, "cannot read");
        try {
            return toml::parse(text, std::string_view(file_));
        } catch (const toml::parse_error& e) {
            // Only the line and the description are taken from the toml++ exception, so callers
            // meet InputError alone for faults in the syntax.
            throw InputError(Where{file_, static_cast<int>(e.source().begin.line)},
                             std::string(e.description()));
        }
    }

    // Rejects unknown names and wrong kinds at the top level. An empty array passes for the four
    // lists and then adds no records.
    void check_top_level(const toml::table& document) const
    {
        for (auto&& [key, value] : document) {
            Where where{file_, static_cast<int>(key.source().begin.line), std::string(key.str())};
            if (key == "config") {
                if (!value.is_table())
                    throw InputError(where, "expected a table ([config]), not " + toml_kind(value));
            } else if (key == "report" || key == "domain" || key == "area" || key == "node") {
                if (!is_array_of_tables(value))
                    throw InputError(
                        where,
                        "expected [[" + std::string(key.str()) + "]] tables, not " +
                            (value.is_array() ? "an array of other values" : toml_kind(value)));
            } else {
                throw InputError(where, "unknown key");
            }
        }
    }

    // Calls `read_one` for each table in file order with its index from 0; a missing name means no
    // records.
    template <class Read>
    void read_tables(const toml::table& document, const char* name, Read read_one)
    {
        const toml::array* tables = document[name].as_array();
        if (!tables)
            return;
        // as_table() cannot give null here, since check_top_level has refused arrays with other
        // elements.
        for (std::size_t i = 0; i < tables->size(); ++i)
            read_one(*tables->get(i)->as_table(), i);
    }

    // Applies the fields of `table` to `record`, hands other keys to `extra`, and applies the
    // `raw` byte runs last, so that they win over the fields.
    // `prefix` is the key path of the table in messages.
    void read_record(uint8_t* record, const RecordLayout& layout, const std::string& prefix,
                     const toml::table& table, const ExtraKey& extra = nullptr) const
    {
        // Kept until the loop ends because toml++ iterates by key text: in a [[report]], "raw"
        // comes before "subject", and bytes applied at once would be overwritten by that field.
        const toml::node* raw = nullptr;
        for (auto&& [key, value] : table) {
            std::string path = prefix + "." + std::string(key.str());
            if (const FieldDef* field = find_field(layout, key.str()))
                store_field(record, *field, value, drives_, at(value, path));
            else if (key == "raw")
                raw = &value;
            else if (!extra || !extra(key.str(), value))
                throw InputError(Where{file_, static_cast<int>(key.source().begin.line), path},
                                 "unknown key");
        }
        if (raw)
            apply_raw(record, layout.size, *raw, at(*raw, prefix + ".raw"));
    }

    // One element of an address list: "2:250/1", or { address = "2:250/1", raw = {...} }.
    Address read_list_address(const toml::node& element, const std::string& key) const
    {
        if (element.is_string())
            return address_value(element, at(element, key));
        const toml::table* table = element.as_table();
        if (!table)
            throw InputError(at(element, key),
                             "expected an address string, not " + toml_kind(element));
        // The table form exists for bytes that the address text cannot carry, yet the text stays
        // required as the base they are written over.
        const toml::node* text = table->get("address");
        if (!text)
            throw InputError(at(element, key + ".address"), "is missing");
        // The address is parsed before read_record, which then adds only the raw bytes; the
        // callback accepts the key again so that it is not reported as unknown.
        Address addr = address_value(*text, at(*text, key + ".address"));
        read_record(record_bytes(addr), ADDRESS_LAYOUT, key, *table,
                    [](std::string_view k, const toml::node&) { return k == "address"; });
        return addr;
    }

    // An address list; `repeated` finds the earlier address that an address repeats.
    using Repeated = const Address* (EarlierAddresses::*)(const Address&) const;
    // Keeps the order of the file and refuses a repeat instead of dropping it. The caller passes
    // the comparison as a member pointer, since AKAs and connected systems count as equal by
    // different rules.
    std::vector<Address> read_address_list(const toml::node& value, const std::string& key,
                                           Repeated repeated) const
    {
        const toml::array* elements = value.as_array();
        if (!elements)
            throw InputError(at(value, key),
                             "expected an array of addresses, not " + toml_kind(value));
        std::vector<Address> list;
        EarlierAddresses earlier;
        for (const toml::node& element : *elements) {
            Address addr = read_list_address(element, key);
            // Tested before the address is added, as it would otherwise be found as its own
            // repeat.
            if (const Address* first = (earlier.*repeated)(addr))
                throw InputError(at(element, key), toml_string(address_text(addr)) +
                                                       " is already in the list (as " +
                                                       toml_string(address_text(*first)) + ")");
            earlier.add(addr);
            list.push_back(addr);
        }
        return list;
    }

    // Overlays the given keys on the defaults already in desc_.config. Without `akas` the list
    // stays empty, and check_area then accepts only index 0.
    void read_config(const toml::table& table)
    {
        read_record(record_bytes(desc_.config), CONFIG_LAYOUT, "config", table,
                    [this](std::string_view key, const toml::node& value) {
                        if (key != "akas")
                            return false;
                        // As the program reads it: a repeated system (addr_compare) is dropped.
                        desc_.akas =
                            read_address_list(value, "config.akas", &EarlierAddresses::same_system);
                        return true;
                    });
    }

    // Fills the definition at the table's position inside the configuration record, so the third
    // [[report]] changes reports[2]. Definitions without a table keep their defaults.
    void read_report(const toml::table& table, std::size_t index)
    {
        // The index is checked before it is used, since a table too many would be written past the
        // array.
        if (index >= REPORT_COUNT)
            throw InputError(at(table, "report"), "more than ten reports");
        read_record(record_bytes(desc_.config.reports[index]), REPORT_LAYOUT, "report", table);
    }

    // Starts from zero bytes, so a key that is not given leaves its field zero. The order of the
    // tables matters: the first domain is the primary outbound.
    void read_domain(const toml::table& table)
    {
        DomainFileRecord domain = default_domain();
        read_record(record_bytes(domain), DOMAIN_LAYOUT, "domain", table);
        desc_.domains.push_back(domain);
    }

    // The line of `key` in `table`, or the table's own line when the key is not given.
    int line_of_key(const toml::table& table, const char* key) const
    {
        const toml::node* value = table.get(key);
        return line_of(value ? *value : table);
    }

    // Starts from defaults made with the finished configuration, then checks the result and only
    // then stores it.
    void read_area(const toml::table& table)
    {
        AreaDescription area{default_area(desc_.config), {}};
        read_record(record_bytes(area.record), AREA_LAYOUT, "area", table,
                    [&](std::string_view key, const toml::node& value) {
                        if (key != "connected")
                            return false;
                        // The program reads connected lists sorted: equal numbers in any
                        // domain are one system.
                        area.connected = read_address_list(value, "area.connected",
                                                           &EarlierAddresses::same_numbers);
                        return true;
                    });
        // Called after the raw bytes are applied, so it judges the name and index as they will be
        // stored. The area is not in the list yet and cannot clash with itself.
        check_area(area.record, table);
        desc_.areas.push_back(std::move(area));
        // Added together with the area, so that area_lines_[i] belongs to desc_.areas[i]; a push
        // to one without the other would give wrong lines in messages.
        area_lines_.push_back(line_of_key(table, "name"));
    }

    // Checks the area about to be added as the next one, and notes its tag.
    void check_area(const AreaFileRecord& area, const toml::table& table)
    {
        std::string_view tag = field_text(area.name);
        Where name_at{file_, line_of_key(table, "name"), "area.name"};
        if (tag.empty())
            throw InputError(name_at, "the area's tag is missing or empty");
        auto [earlier, added] = area_of_tag_.try_emplace(folded_tag(tag), desc_.areas.size());
        if (!added) {
            std::string_view other = field_text(desc_.areas[earlier->second].record.name);
            throw InputError(name_at, toml_string(std::string(tag)) +
                                          " is already the tag of the area at line " +
                                          std::to_string(area_lines_[earlier->second]) +
                                          (tag == other ? ""
                                                        : " (tags are compared without "
                                                          "regard to case)"));
        }
        std::size_t aka = area.aka_index;
        if (aka != 0 && aka >= desc_.akas.size())
            throw InputError(Where{file_, line_of_key(table, "aka_index"), "area.aka_index"},
                             std::to_string(aka) + " is outside the AKA list (" +
                                 std::to_string(desc_.akas.size()) + " addresses, counted from 0)");
    }

    // Follows the pattern of read_area: defaults from the configuration, the given keys, the
    // checks, then the list.
    void read_node(const toml::table& table)
    {
        NodeFileRecord node = default_node(desc_.config);
        read_record(record_bytes(node), NODE_LAYOUT, "node", table);
        Where address_at{file_, line_of_key(table, "address"), "node.address"};
        // Asks for the key itself, because the default record would otherwise supply an address
        // that nobody wrote. An address given only through `raw` does not count.
        if (!table.get("address"))
            throw InputError(address_at, "is missing");
        // The program keeps one node per zone, net, node and point, whatever the domain.
        for (std::size_t i = 0; i < desc_.nodes.size(); ++i)
            if (addr_enum(&desc_.nodes[i].address, &node.address) == 0)
                throw InputError(address_at, toml_string(address_text(node.address)) +
                                                 " is already the address of the node at line " +
                                                 std::to_string(node_lines_[i]));
        desc_.nodes.push_back(node);
        // Keeps node_lines_ in step with desc_.nodes, for the message about a repeated address.
        node_lines_.push_back(address_at.line);
    }

    std::string file_;
    const DriveMap& drives_;
    NodeDescription desc_{};
    std::vector<int> area_lines_;  // the line of each area's tag, for messages
    std::unordered_map<std::string, std::size_t> area_of_tag_;  // folded tag: its area's index
    std::vector<int> node_lines_;                               // the line of each node's address
};

}  // namespace

NodeDescription read_description(const std::string& path, const DriveMap& drives)
{
    return DescriptionReader(path, drives).read();
}
