// The TOML text of a node description.
#include "toml_writer.h"

#include <cstring>
#include <string>
#include <vector>

#include "address_text.h"
#include "drive_map.h"
#include "field_values.h"
#include "raw_bytes.h"
#include "record_defaults.h"
#include "record_layout.h"
#include "toml_text.h"

namespace {

// Writes each record as its readable fields plus a raw key for the bytes those fields cannot
// reproduce. write_fields prints the values while storing the same values into a copy of the
// defaults, then compares that copy with the real record; the differing runs go to write_raw.
// Address lists use the same idea, parsing their own text back and comparing. write_description
// runs this over the config, reports, domains, areas and nodes in turn.
constexpr std::size_t LINE_WIDTH = 96;  // a longer list is written one element per line

// `{ 376 = "deadbeef", 843 = "01" }`
std::string raw_text(const std::vector<ByteRun>& runs)
{
    std::string text = "{ ";
    for (std::size_t i = 0; i < runs.size(); ++i)
        text += (i ? ", " : "") + std::to_string(runs[i].offset) + " = \"" +
                hex_text(runs[i].bytes) + "\"";
    return text + " }";
}

// Writes `key = value` for every field of `record` and returns the byte runs in which the
// record differs from `defaults` with those values stored into it.
template <class Record>
std::vector<ByteRun> write_fields(std::ostream& out, const Record& record,
                                  const RecordLayout& layout, Record defaults)
{
    const uint8_t* bytes = record_bytes(record);
    // The defaults arrive by value, so this is a scratch copy that can be overwritten field by
    // field.
    uint8_t* expected = record_bytes(defaults);
    toml::table values = record_values(bytes, layout);
    for (const FieldDef& field : layout.fields) {
        // Dereferenced unchecked: record_values must supply an entry for every field of the
        // layout.
        const toml::node& value = *values.get(field.key);
        out << field.key << " = " << toml_value_text(value) << "\n";
        store_field(expected, field, value, DriveMap(), Where{"fendocfg dump", 0, field.key});
    }
    // Only bytes that neither a field nor the defaults account for remain. If the defaults hold 00
    // at offset 843, no field covers it and the record holds 01, the run is written as 843 = "01".
    return differing_runs(bytes, expected, layout.size);
}

void write_raw(std::ostream& out, const std::vector<ByteRun>& runs)
{
    if (!runs.empty())
        out << "raw = " << raw_text(runs) << "\n";
}

// An address list element: its text, with its raw bytes when the text does not give them.
std::string list_address_text(const Address& addr)
{
    std::string text = address_text(addr);
    Address parsed;
    parse_address(text, parsed);
    auto runs = differing_runs(record_bytes(addr), record_bytes(parsed), sizeof addr);
    if (runs.empty())
        return toml_string(text);
    return "{ address = " + toml_string(text) + ", raw = " + raw_text(runs) + " }";
}

void write_address_list(std::ostream& out, const char* key, const std::vector<Address>& list)
{
    std::vector<std::string> elements;
    // The 5 covers " = [" and "]", and each element adds 2 for its separator. Three elements of 10
    // characters under "akas" count as 4 + 5 + 36 = 45, two more than the real line, as the last
    // has no separator.
    std::size_t width = std::strlen(key) + 5;
    for (const Address& addr : list) {
        elements.push_back(list_address_text(addr));
        width += elements.back().size() + 2;
    }
    bool one_line = width <= LINE_WIDTH;
    out << key << " = [";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (one_line)
            out << (i ? ", " : "") << elements[i];
        else
            out << "\n    " << elements[i] << ",";
    }
    // An empty list closes on the same line as "[]"; a split list puts its bracket on a line of
    // its own.
    out << (one_line || elements.empty() ? "]\n" : "\n]\n");
}

void write_config(std::ostream& out, const NodeDescription& desc)
{
    out << "[config]\n";
    // The runs are kept until the list is out, so raw comes last. Both must precede the next table
    // header, or their keys would belong to that table.
    auto runs = write_fields(out, desc.config, CONFIG_LAYOUT, default_config());
    write_address_list(out, "akas", desc.akas);
    write_raw(out, runs);
}

void write_reports(std::ostream& out, const ConfigRecord& config)
{
    const ConfigRecord defaults = default_config();
    std::size_t count = 0;
    // Leaves count one past the last report that differs. If only report 2 differs, count is 3 and
    // reports 0 and 1 are written too, since a report is identified by its position.
    for (std::size_t i = 0; i < std::size(config.reports); ++i)
        if (std::memcmp(&config.reports[i], &defaults.reports[i], sizeof(ReportDef)) != 0)
            count = i + 1;
    for (std::size_t i = 0; i < count; ++i) {
        out << "\n[[report]]  # " << i << "\n";
        // The argument is evaluated first, so the fields are printed before write_raw adds its
        // line.
        write_raw(out, write_fields(out, config.reports[i], REPORT_LAYOUT, defaults.reports[i]));
    }
}

}  // namespace

void write_description(std::ostream& out, const NodeDescription& desc)
{
    out << "# fendo.cfg, fendo.are and fendo.nod as written by fendocfg dump.\n"
           "# `fendocfg build` of this file writes the same bytes again; a `raw` key holds\n"
           "# stored bytes that the fields do not carry, as { OFFSET = \"HEX\" }.\n\n";
    write_config(out, desc);
    write_reports(out, desc.config);
    for (const DomainFileRecord& domain : desc.domains) {
        out << "\n[[domain]]\n";
        write_raw(out, write_fields(out, domain, DOMAIN_LAYOUT, default_domain()));
    }
    for (const AreaDescription& area : desc.areas) {
        out << "\n[[area]]\n";
        // Area defaults, like the node defaults below, are derived from this description's own
        // config, so raw depends on the config values as well as on the record.
        auto runs = write_fields(out, area.record, AREA_LAYOUT, default_area(desc.config));
        write_address_list(out, "connected", area.connected);
        write_raw(out, runs);
    }
    for (const NodeFileRecord& node : desc.nodes) {
        out << "\n[[node]]\n";
        write_raw(out, write_fields(out, node, NODE_LAYOUT, default_node(desc.config)));
    }
}
