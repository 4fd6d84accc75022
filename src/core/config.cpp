// The configuration: defaults, and loading fendo.cfg with its AKA and domain lists.
#include "core/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "system/fixed_field.h"

// Fills the one shared configuration with defaults or from a file read strictly in sequence: the
// fixed record, the AKA list, then the domains. Each part begins where the previous one stopped,
// so the order of the reads follows the file format. Every load first releases the old lists. A
// missing file gives the defaults, and other outcomes are told apart by the return code.
Config cf;

namespace {

constexpr const char* ALL_GROUPS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Every string field of the record ends inside its field, whatever the file held.
void terminate_strings(ConfigRecord& r)
{
    terminate_field(r.default_list_template);
    terminate_field(r.default_list_name);
    terminate_field(r.default_flavour);
    terminate_field(r.tic_out_dir);
    terminate_field(r.inbound_dir);
    terminate_field(r.new_area_dir);
    terminate_field(r.netmail_dir);
    terminate_field(r.log_path);
    terminate_field(r.dupe_dir);
    terminate_field(r.holding_dir);
    terminate_field(r.ra_dir);
    terminate_field(r.unknown_reply_file);
    terminate_field(r.password_reply_file);
    terminate_field(r.help_reply_file);
    for (ReportDef& report : r.reports) {
        terminate_field(report.dest.domain);
        terminate_field(report.orig.domain);
        terminate_field(report.groups);
        terminate_field(report.template_path);
        terminate_field(report.origin_text);
        terminate_field(report.area_tag);
        terminate_field(report.subject);
        terminate_field(report.to_name);
    }
}

// Reads the domain records behind the AKA list, in file order: -1 at the end marker or the end
// of the file, else the byte where a record begins that the file ends inside.
long load_domains(FILE* file)
{
    DomainRecord** link = &cf.domains;
    for (;;) {
        long at = std::ftell(file);
        int marker = std::fgetc(file);
        if (marker == EOF || marker == 0)
            return -1;
        auto* domain = new (std::nothrow) DomainRecord();
        if (!domain)
            return -1;
        if (std::fread(static_cast<DomainFileRecord*>(domain), sizeof(DomainFileRecord), 1, file) !=
            1) {
            delete domain;
            return at;
        }
        terminate_field(domain->name);
        terminate_field(domain->outbound);
        *link = domain;
        link = &domain->next;
    }
}

}  // namespace

void free_config_lists(Config* config)
{
    del_addr_list(config->akas);
    config->akas = nullptr;
    while (DomainRecord* domain = config->domains) {
        config->domains = domain->next;
        delete domain;
    }
}

void config_defaults(Config* config)
{
    // A new AKA list replaces the old one below, so the old one is released first.
    free_config_lists(config);
    ConfigRecord& r = *config;
    std::memset(&r, 0, sizeof r);
    r.cfg_version = CFG_VERSION;
    r.cfg_revision = CFG_REVISION;
    r.log_levels[0] = 1;
    set_field(r.default_list_template, "%12NAME% [00] %DESC%");
    set_field(r.default_list_name, "FILES.BBS");
    r.outbound_type = OUTBOUND_FLOW_FILES;
    r.crc_check = 1;
    r.dupe_check = 1;
    set_field(r.default_flavour, "H");
    r.always_intl = 1;
    r.mgr_kill_requests = 1;
    r.mgr_kill_replies = 1;
    set_field(r.unknown_reply_file, ".\\FENUNKN.TXT");
    set_field(r.password_reply_file, ".\\FENPASS.TXT");
    set_field(r.help_reply_file, ".\\FENHELP.TXT");
    // compare_security finds each letter from A to Z in this string; in a zeroed field it would
    // find none.
    for (ReportDef& report : r.reports)
        set_field(report.groups, ALL_GROUPS);
    config->akas = create_addr_list();
}

int load_config_from(const std::string& path, bool (*use_other_version)(), long* cut_at)
{
    long own_cut;
    long& cut = cut_at ? *cut_at : own_cut;
    cut = -1;
    free_config_lists(&cf);
    DosFileType type = DosFileType::missing;
    // Only a regular file is read: a FIFO or a device in its place would never end.
    FilePtr file(dos_open_regular(path, &type));
    if (type == DosFileType::missing) {
        config_defaults(&cf);
        return CONFIG_MISSING;
    }
    ConfigRecord& r = cf;
    if (!file)
        return CONFIG_UNREADABLE;
    if (std::fread(&r, sizeof r, 1, file.get()) != 1) {
        if (!std::ferror(file.get()))
            cut = 0;
        return CONFIG_UNREADABLE;
    }
    terminate_strings(r);
    if (cf.cfg_version != CFG_VERSION || cf.cfg_revision != CFG_REVISION) {
        if (!use_other_version())
            return CONFIG_REFUSED;
        cf.cfg_version = CFG_VERSION;
        cf.cfg_revision = CFG_REVISION;
    }
    AddrlRead akas;
    cf.akas = load_addrl(file.get(), 0, &akas);
    // A list that ends with the file where a marker belongs lacks only its end; one that ends
    // inside an element lost that address.
    if (akas.end == AddrlRead::cut && std::ftell(file.get()) > akas.offset) {
        cut = akas.offset;
        return CONFIG_CUT;
    }
    cut = load_domains(file.get());
    return cut < 0 ? CONFIG_READ : CONFIG_CUT;
}
