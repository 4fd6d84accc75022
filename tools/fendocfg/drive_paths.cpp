// Drive mapping of the path fields of stored records.
#include "drive_paths.h"

#include "core/area_file.h"
#include "database_files.h"
#include "field_values.h"
#include "record_layout.h"

namespace {

// Each record is read into description values through its layout, and the path fields on a mapped
// drive are stored back through store_field, which does the rewriting and the length check. The
// domains, reports and areas take the same route as the main configuration record, each with its
// own layout.
template <class Record>
void rewrite_paths(Record& record, const RecordLayout& layout, const DriveMap& drives,
                   const std::string& file)
{
    toml::table values = record_values(record_bytes(record), layout);
    for (const FieldDef& field : layout.fields) {
        const toml::node& value = *values.get(field.key);
        // Fields on unmapped drives are not stored again, so they keep their exact bytes, even
        // those behind the terminator.
        if (field.kind == FieldKind::path && drives.maps(value.as_string()->get()))
            store_field(record_bytes(record), field, value, drives,
                        Where{file, 0, std::string(layout.table) + "." + field.key});
    }
}

}  // namespace

void rewrite_drive_paths(NodeDescription& desc, const DriveMap& drives, const std::string& dir)
{
    std::string cfg = database_path(dir, CONFIG_FILE);
    rewrite_paths(desc.config, CONFIG_LAYOUT, drives, cfg);
    for (ReportDef& report : desc.config.reports)
        rewrite_paths(report, REPORT_LAYOUT, drives, cfg);
    for (DomainFileRecord& domain : desc.domains)
        rewrite_paths(domain, DOMAIN_LAYOUT, drives, cfg);
    for (AreaDescription& area : desc.areas)
        rewrite_paths(area.record, AREA_LAYOUT, drives, database_path(dir, AREA_FILE));
}
