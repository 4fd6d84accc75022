// The configuration record `cf` and its file fendo.cfg (record, AKA list, domain list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/address.h"
#include "core/address_list.h"

// Values of cf.outbound_type: how forwarded files reach the mailer.
constexpr uint8_t OUTBOUND_FLOW_FILES = 1;  // Binkley-style flow files and busy flags
constexpr uint8_t OUTBOUND_ATTACHES = 2;    // file-attach netmail messages
// The value of cf.bbs_type whose file areas also have an RA file database.
constexpr uint8_t BBS_RA = 1;
// The version and revision of fendo.cfg that this program reads and writes.
constexpr int16_t CFG_VERSION = 1;
constexpr int16_t CFG_REVISION = 3;

#pragma pack(push, 1)
// One announcement report definition, as stored inside the configuration record.
struct ReportDef {
    uint8_t stream_slot[4];  // run-time stream in the report module; ignored on disk
    uint8_t unused1[4];
    Address dest;
    Address orig;
    char groups[27];
    char template_path[80];
    char origin_text[60];
    char area_tag[20];
    char subject[72];
    char to_name[31];
    uint8_t include_hatched;
    uint8_t enabled;
};

struct ConfigRecord {
    int16_t cfg_version;
    int16_t cfg_revision;
    uint8_t akas_slot[4];
    uint8_t domains_slot[4];
    char default_list_template[80];
    char default_list_name[80];
    uint8_t wait_busy;
    uint8_t outbound_type;
    uint8_t crc_check;
    uint8_t dupe_check;
    uint8_t always_intl;
    uint8_t mgr_kill_requests;
    uint8_t mgr_kill_replies;
    uint8_t separate_attaches;
    uint8_t bbs_type;
    char default_flavour[2];
    char tic_out_dir[80];
    char inbound_dir[80];
    char new_area_dir[80];
    char netmail_dir[80];
    char log_path[80];
    uint8_t log_levels[20];
    char dupe_dir[80];
    char holding_dir[80];
    char ra_dir[80];
    // Non-zero: a tossed file is not forwarded to a system that a Seenby line of its TIC names.
    uint8_t skip_seen_systems;
    uint8_t unused1[159];
    char unknown_reply_file[80];
    char password_reply_file[80];
    uint8_t unused2[80];
    char help_reply_file[80];
    uint8_t unused3[720];
    ReportDef reports[10];
};

struct DomainFileRecord {
    char name[12];
    int16_t zone;
    char outbound[80];
    uint8_t next_slot[4];
};
#pragma pack(pop)

static_assert(sizeof(ReportDef) == 340);
static_assert(offsetof(ReportDef, groups) == 48);
static_assert(offsetof(ReportDef, to_name) == 307);
static_assert(sizeof(ConfigRecord) == 5443);
static_assert(offsetof(ConfigRecord, wait_busy) == 172);
static_assert(offsetof(ConfigRecord, default_flavour) == 181);
static_assert(offsetof(ConfigRecord, tic_out_dir) == 183);
static_assert(offsetof(ConfigRecord, log_levels) == 583);
static_assert(offsetof(ConfigRecord, dupe_dir) == 603);
static_assert(offsetof(ConfigRecord, skip_seen_systems) == 843);
static_assert(offsetof(ConfigRecord, unknown_reply_file) == 1003);
static_assert(offsetof(ConfigRecord, help_reply_file) == 1243);
static_assert(offsetof(ConfigRecord, reports) == 2043);
static_assert(sizeof(DomainFileRecord) == 98);

// A domain record in memory: the stored bytes and the link to the next record.
struct DomainRecord : DomainFileRecord {
    DomainRecord* next = nullptr;
};

// The configuration in memory: the stored record and its two lists.
struct Config : ConfigRecord {
    AddressList* akas = nullptr;      // our own addresses, file order, the first is the main one
    DomainRecord* domains = nullptr;  // file order; the first is the primary outbound
};

extern Config cf;

// The name of the configuration file in the current directory.
constexpr const char* CONFIG_FILE = "fendo.cfg";

// Fills `config` with the defaults used when fendo.cfg is missing: a new empty AKA list, no
// domain records. Lists that `config` held before are released.
void config_defaults(Config* config);
// Releases the AKA list and the domain records of `config` and sets both to null.
void free_config_lists(Config* config);
// Results of load_config_from.
constexpr int CONFIG_READ = 0;         // read
constexpr int CONFIG_MISSING = 1;      // no file: `cf` holds the defaults
constexpr int CONFIG_CUT = -1;         // the AKA or the domain list ended inside a record:
                                       // the lists stop before it
constexpr int CONFIG_UNREADABLE = -2;  // no regular file, or the record could not be read:
                                       // `cf` is not usable
constexpr int CONFIG_REFUSED = -3;     // of another version, and not to be used

// Reads the configuration file `path` into `cf`. A record of another version is used only
// when `use_other_version` returns true; it then takes this version's numbers. Returns one of
// the CONFIG_ results above. `*cut_at`, when given, gets the byte where the cut record begins
// (CONFIG_CUT, or 0 with CONFIG_UNREADABLE for a file shorter than the record), else -1.
int load_config_from(const std::string& path, bool (*use_other_version)(), long* cut_at = nullptr);
