// The field tables of the stored records, named as in the record definitions.
#include "record_layout.h"

#include "core/address.h"
#include "core/area.h"
#include "core/config.h"
#include "core/node.h"

// Builds one table entry from a record's member, taking offset and width from the compiler, so
// that the tables follow the record definitions when a member moves or grows. The key is given
// apart from the member because the two may differ, and the kind is written without its FieldKind
// prefix. The tables made with it are wrapped in the layouts at the end, and find_field searches
// those by key.
#define FIELD(Record, member, key, kind)                                       \
    FieldDef                                                                   \
    {                                                                          \
        key, offsetof(Record, member), sizeof(Record::member), FieldKind::kind \
    }

namespace {

// The entries stand in stored order, as RecordLayout asks. The width comes from the member, so a
// text member of 20 bytes would take at most 19 bytes of text. The report definitions have no
// entry here, since they are described by REPORT_FIELDS.
constexpr FieldDef CONFIG_FIELDS[] = {
    FIELD(ConfigRecord, cfg_version, "cfg_version", number16),
    FIELD(ConfigRecord, cfg_revision, "cfg_revision", number16),
    FIELD(ConfigRecord, default_list_template, "default_list_template", text),
    FIELD(ConfigRecord, default_list_name, "default_list_name", path),
    FIELD(ConfigRecord, wait_busy, "wait_busy", flag),
    FIELD(ConfigRecord, outbound_type, "outbound_type", number8),
    FIELD(ConfigRecord, crc_check, "crc_check", flag),
    FIELD(ConfigRecord, dupe_check, "dupe_check", flag),
    FIELD(ConfigRecord, always_intl, "always_intl", flag),
    FIELD(ConfigRecord, mgr_kill_requests, "mgr_kill_requests", flag),
    FIELD(ConfigRecord, mgr_kill_replies, "mgr_kill_replies", flag),
    FIELD(ConfigRecord, separate_attaches, "separate_attaches", flag),
    FIELD(ConfigRecord, bbs_type, "bbs_type", number8),
    FIELD(ConfigRecord, default_flavour, "default_flavour", text),
    FIELD(ConfigRecord, tic_out_dir, "tic_out_dir", path),
    FIELD(ConfigRecord, inbound_dir, "inbound_dir", path),
    FIELD(ConfigRecord, new_area_dir, "new_area_dir", path),
    FIELD(ConfigRecord, netmail_dir, "netmail_dir", path),
    FIELD(ConfigRecord, log_path, "log_path", path),
    FIELD(ConfigRecord, log_levels, "log_levels", levels),
    FIELD(ConfigRecord, dupe_dir, "dupe_dir", path),
    FIELD(ConfigRecord, holding_dir, "holding_dir", path),
    FIELD(ConfigRecord, ra_dir, "ra_dir", path),
    FIELD(ConfigRecord, skip_seen_systems, "skip_seen_systems", flag),
    FIELD(ConfigRecord, unknown_reply_file, "unknown_reply_file", path),
    FIELD(ConfigRecord, password_reply_file, "password_reply_file", path),
    FIELD(ConfigRecord, help_reply_file, "help_reply_file", path),
};

// Offsets count from the start of one ReportDef, not from the configuration record, so they must
// be applied to the bytes of a single report. The key "template" belongs to the member
// template_path, as template is a reserved word in C++.
constexpr FieldDef REPORT_FIELDS[] = {
    FIELD(ReportDef, dest, "dest", address),
    FIELD(ReportDef, orig, "orig", address),
    FIELD(ReportDef, groups, "groups", text),
    FIELD(ReportDef, template_path, "template", path),
    FIELD(ReportDef, origin_text, "origin_text", text),
    FIELD(ReportDef, area_tag, "area_tag", text),
    FIELD(ReportDef, subject, "subject", text),
    FIELD(ReportDef, to_name, "to_name", text),
    FIELD(ReportDef, include_hatched, "include_hatched", flag),
    FIELD(ReportDef, enabled, "enabled", flag),
};

// The outbound is a path and so subject to drive mapping, while the name is stored as plain text.
constexpr FieldDef DOMAIN_FIELDS[] = {
    FIELD(DomainFileRecord, name, "name", text),
    FIELD(DomainFileRecord, zone, "zone", number16),
    FIELD(DomainFileRecord, outbound, "outbound", path),
};

// The connected systems have no entry, because they are not part of the fixed record. The two
// groups are single characters here, unlike the groups of a node, which are texts.
constexpr FieldDef AREA_FIELDS[] = {
    FIELD(AreaFileRecord, name, "name", text),
    FIELD(AreaFileRecord, secondary, "secondary", text),
    FIELD(AreaFileRecord, description, "description", text),
    FIELD(AreaFileRecord, directory, "directory", path),
    FIELD(AreaFileRecord, list_template, "list_template", text),
    FIELD(AreaFileRecord, list_name, "list_name", path),
    FIELD(AreaFileRecord, passthru, "passthru", flag),
    FIELD(AreaFileRecord, group, "group", letter),
    FIELD(AreaFileRecord, forward_group, "forward_group", letter),
    FIELD(AreaFileRecord, dupe_check, "dupe_check", flag),
    FIELD(AreaFileRecord, replace_ok, "replace_ok", flag),
    FIELD(AreaFileRecord, aka_index, "aka_index", number8),
    FIELD(AreaFileRecord, dupe_max_count, "dupe_max_count", number16),
    FIELD(AreaFileRecord, dupe_max_days, "dupe_max_days", number16),
    FIELD(AreaFileRecord, ra_area, "ra_area", number16),
};

// The paused entry names the same member that merge_pauses carries over from fendo.nod.
constexpr FieldDef NODE_FIELDS[] = {
    FIELD(NodeFileRecord, address, "address", address),
    FIELD(NodeFileRecord, groups, "groups", text),
    FIELD(NodeFileRecord, forward_groups, "forward_groups", text),
    FIELD(NodeFileRecord, autoadd_groups, "autoadd_groups", text),
    FIELD(NodeFileRecord, password, "password", text),
    FIELD(NodeFileRecord, files_only, "files_only", flag),
    FIELD(NodeFileRecord, mgr_allowed, "mgr_allowed", flag),
    FIELD(NodeFileRecord, autocreate, "autocreate", flag),
    FIELD(NodeFileRecord, paused, "paused", flag),
    FIELD(NodeFileRecord, mgr_delete, "mgr_delete", flag),
    FIELD(NodeFileRecord, point_seenbys, "point_seenbys", flag),
    FIELD(NodeFileRecord, flavour, "flavour", letter),
};

}  // namespace

// The size is the offset of the reports and not sizeof(ConfigRecord), so this layout ends where
// the first report begins. The span refers to the table without copying it, which works because
// the table lives as long as the program. The extern declarations in the header give these
// constants external linkage; without them a const object would be private to this source file.
const RecordLayout CONFIG_LAYOUT{"config", offsetof(ConfigRecord, reports), CONFIG_FIELDS};
const RecordLayout REPORT_LAYOUT{"report", sizeof(ReportDef), REPORT_FIELDS};
const RecordLayout DOMAIN_LAYOUT{"domain", sizeof(DomainFileRecord), DOMAIN_FIELDS};
const RecordLayout AREA_LAYOUT{"area", sizeof(AreaFileRecord), AREA_FIELDS};
const RecordLayout NODE_LAYOUT{"node", sizeof(NodeFileRecord), NODE_FIELDS};
// With an empty field list, find_field returns null for every key of this layout.
const RecordLayout ADDRESS_LAYOUT{"address", sizeof(Address), {}};

const FieldDef* find_field(const RecordLayout& layout, std::string_view key)
{
    // The string_view comparison looks at the characters, not the pointers, and must match
    // exactly: "zone" is found in the domain layout, "Zone" is not. The result points into a
    // static table and stays valid.
    for (const FieldDef& field : layout.fields)
        if (key == field.key)
            return &field;
    return nullptr;
}
