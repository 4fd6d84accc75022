// What the program reads from the files that fendocfg builds, through its own loaders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address_vector.h"
#include "core/area.h"
#include "core/area_file.h"
#include "core/config.h"
#include "core/node.h"
#include "core/node_file.h"
#include "fendocfg_fixture.h"
#include "system/fixed_field.h"

namespace {

// The address as the program prints it, with its domain when it has one. A point of 0 is left out:
// "1:2/3.0" comes back as "1:2/3".
std::string text(const Address& addr)
{
    char buf[64];
    // The result is copied into a std::string on return, before `buf` ceases to exist.
    return addr2str(buf, &addr, 1);
}

// Keeps the order of the list, so comparing the result also checks how the addresses are sorted.
std::vector<std::string> texts(AddressList* list)
{
    std::vector<std::string> result;
    for (const Address& addr : list_addresses(list))
        result.push_back(text(addr));
    return result;
}

// Takes an explicit length, so zero bytes are compared too instead of ending the string.
std::string bytes(const void* p, std::size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// The groups that a report or a node gets when its description sets none.
constexpr const char* ALL_GROUPS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Builds a node with fendocfg and reads it back with the program's loaders, the configuration into
// the global `cf` and the areas and nodes into lists that the fixture owns and frees.
class ProgramView : public ::testing::Test {
protected:
    // Call it once in a test: a second call would overwrite the list heads that TearDown frees.
    void build(const std::string& toml)
    {
        RunResult r = build_node(dir_.path(), toml);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // The configuration is loaded first, so `cf` describes the node being tested when the
        // areas and nodes are read, and when a test later asks new_area or create_node for
        // defaults.
        ASSERT_EQ(load_config_from(dir_ / "fendo.cfg", [] { return false; }), CONFIG_READ);
        ASSERT_EQ(load_areas_from(dir_ / "fendo.are", &area_list_).status, DatabaseLoad::loaded);
        ASSERT_EQ(load_nodes_from(dir_ / "fendo.nod", &node_list_).status, DatabaseLoad::loaded);
    }
    // Runs after a failed ASSERT as well. The list heads start as null, so a build that stopped
    // halfway leaves nothing undefined here.
    void TearDown() override
    {
        while (AreaRecord* a = area_list_) {
            // The next pointer is read before the record that holds it is freed.
            area_list_ = a->next;
            free_area(a);
        }
        free_nodes(node_list_);
        // `cf` is global and outlives the test, so its lists have to be released here and not by a
        // destructor of the fixture.
        free_config_lists(&cf);
    }

    TempDir dir_;
    AreaRecord* area_list_ = nullptr;
    NodeRecord* node_list_ = nullptr;
};

}  // namespace

// Goes through FULL_NODE_TOML record by record. Its values are chosen so that a key stored in the
// wrong field shows up as a wrong value.
TEST_F(ProgramView, EveryKeyLandsInItsField)
{
    build(FULL_NODE_TOML);

    EXPECT_EQ(cf.wait_busy, 1);
    EXPECT_EQ(cf.outbound_type, 2);
    EXPECT_EQ(cf.crc_check, 0);
    EXPECT_EQ(cf.dupe_check, 0);
    EXPECT_EQ(cf.always_intl, 0);
    EXPECT_EQ(cf.mgr_kill_requests, 0);
    EXPECT_EQ(cf.mgr_kill_replies, 0);
    EXPECT_EQ(cf.separate_attaches, 1);
    EXPECT_EQ(cf.bbs_type, 1);
    EXPECT_EQ(cf.skip_seen_systems, 1);
    // The pairs hold views of the text in `cf`, which must therefore not change until the loop is
    // done.
    const std::pair<std::string_view, const char*> strings[] = {
        {field_text(cf.default_list_template), "%-12NAME% %DESC%"},
        {field_text(cf.default_list_name), "FILES.LST"},
        {field_text(cf.default_flavour), "C"},
        {field_text(cf.tic_out_dir), "/fido/tic_out"},
        {field_text(cf.inbound_dir), "/fido/inbound"},
        {field_text(cf.new_area_dir), "/fido/new"},
        {field_text(cf.netmail_dir), "/fido/netmail"},
        {field_text(cf.log_path), "/fido/log/fendo.log"},
        {field_text(cf.dupe_dir), "/fido/dupes"},
        {field_text(cf.holding_dir), "/fido/hold"},
        {field_text(cf.ra_dir), "/fido/ra"},
        {field_text(cf.unknown_reply_file), "/fido/txt/unknown.txt"},
        {field_text(cf.password_reply_file), "/fido/txt/password.txt"},
        {field_text(cf.help_reply_file), "/fido/txt/help.txt"},
    };
    for (const auto& [stored, expected] : strings)
        EXPECT_EQ(stored, expected);
    const uint8_t levels[20] = {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(cf.log_levels, levels, 20), 0);
    // The description gives three bytes at offset 844, and the fourth stays zero. The length 4 is
    // needed because a string literal without it would end at that zero.
    EXPECT_EQ(bytes(cf.unused1, 4), std::string("\xc0\xff\xee\0", 4));
    // The AKAs keep the order of the description, the main address first.
    EXPECT_EQ(texts(cf.akas), (std::vector<std::string>{"2:250/1@fidonet", "2:250/1.5@fidonet",
                                                        "44:100/1@othernet"}));

    // ASSERT, as the lines below follow these pointers.
    ASSERT_NE(cf.domains, nullptr);
    ASSERT_NE(cf.domains->next, nullptr);
    EXPECT_EQ(field_text(cf.domains->name), "fidonet");
    EXPECT_EQ(cf.domains->zone, 2);
    EXPECT_EQ(field_text(cf.domains->outbound), "/fido/outbound");
    EXPECT_EQ(field_text(cf.domains->next->name), "othernet");
    EXPECT_EQ(cf.domains->next->zone, 44);
    // These raw bytes land in the slot for the next pointer, so they also show that the loader
    // links the list by `next` and not by what the file holds there.
    EXPECT_EQ(bytes(cf.domains->next->next_slot, 4), "\xaa\xbb\xcc\xdd");

    const ReportDef& r0 = cf.reports[0];
    EXPECT_EQ(text(r0.dest), "2:250/0@fidonet");
    EXPECT_EQ(text(r0.orig), "2:250/1@fidonet");
    EXPECT_EQ(field_text(r0.groups), "AB");
    EXPECT_EQ(field_text(r0.template_path), "/fido/txt/report.tpl");
    EXPECT_EQ(field_text(r0.origin_text), "The Example Node");
    EXPECT_EQ(field_text(r0.area_tag), "FILES.NEW");
    EXPECT_EQ(field_text(r0.subject), "New files");
    EXPECT_EQ(field_text(r0.to_name), "All");
    EXPECT_EQ(r0.include_hatched, 1);
    EXPECT_EQ(r0.enabled, 1);
    EXPECT_EQ(field_text(cf.reports[1].groups), ALL_GROUPS);  // an empty [[report]] keeps its place
    EXPECT_EQ(cf.reports[1].enabled, 0);
    EXPECT_EQ(text(cf.reports[2].dest), "44:100/0@othernet");
    EXPECT_EQ(cf.reports[2].include_hatched, 0);
    // Offset 0 of a report record is this slot, so the first raw byte is the first byte of the
    // record.
    EXPECT_EQ(bytes(cf.reports[2].stream_slot, 4), "\x01\x02\x03\x04");
    // The description has three [[report]] tables; a place without one stays switched off.
    EXPECT_EQ(cf.reports[3].enabled, 0);

    ASSERT_NE(area_list_, nullptr);
    const AreaRecord& all = *area_list_;  // ALLFIELDS sorts before COPY
    EXPECT_EQ(field_text(all.name), "ALLFIELDS");
    EXPECT_EQ(field_text(all.secondary), "COPY");
    EXPECT_EQ(field_text(all.description), "Every field set");
    EXPECT_EQ(field_text(all.directory), "/fido/areas/all");
    EXPECT_EQ(field_text(all.list_template), "%NAME% %DESC%");
    EXPECT_EQ(field_text(all.list_name), "/fido/lists/all.lst");
    EXPECT_EQ(all.passthru, 1);
    EXPECT_EQ(all.group, 'C');
    EXPECT_EQ(all.forward_group, 'D');
    EXPECT_EQ(all.dupe_check, 0);
    EXPECT_EQ(all.replace_ok, 1);
    EXPECT_EQ(all.aka_index, 2);
    EXPECT_EQ(all.dupe_max_count, 500);
    // A negative count of days must keep its sign on the way through the file.
    EXPECT_EQ(all.dupe_max_days, -3);
    EXPECT_EQ(all.ra_area, 12);
    EXPECT_EQ(all.unused1, 7);
    // Eight bytes at offset 380, each different, so a shift or a changed order would show.
    EXPECT_EQ(bytes(all.unused3, 8), "\x01\x02\x03\x04\x05\x06\x07\x08");
    // Sorted by address, though the description puts 2:250/3 first. The entry written as a table
    // with raw bytes is listed like the plain ones.
    EXPECT_EQ(texts(all.connected),
              (std::vector<std::string>{"2:250/2", "2:250/3@fidonet", "44:100/7@othernet"}));

    ASSERT_NE(all.next, nullptr);
    const AreaRecord& copy = *all.next;  // defaults from the configuration being built
    EXPECT_EQ(field_text(copy.list_template), "%-12NAME% %DESC%");
    EXPECT_EQ(field_text(copy.list_name), "FILES.LST");
    EXPECT_EQ(copy.dupe_check, 1);
    EXPECT_EQ(copy.unused2, 1);
    // `connected = []` gives an area without connections, the same as an empty list in the
    // program.
    EXPECT_EQ(texts(copy.connected), std::vector<std::string>{});

    ASSERT_NE(node_list_, nullptr);
    const NodeRecord& node = *node_list_;
    EXPECT_EQ(text(node.address), "2:250/2@fidonet");
    EXPECT_EQ(field_text(node.groups), "ABC");
    EXPECT_EQ(field_text(node.forward_groups), "AC");
    EXPECT_EQ(field_text(node.autoadd_groups), "C");
    EXPECT_EQ(field_text(node.password), "PASSWORD");
    EXPECT_EQ(node.files_only, 1);
    EXPECT_EQ(node.mgr_allowed, 1);
    EXPECT_EQ(node.autocreate, 1);
    EXPECT_EQ(node.paused, 1);
    EXPECT_EQ(node.mgr_delete, 1);
    EXPECT_EQ(node.point_seenbys, 0);
    EXPECT_EQ(node.flavour, 'D');
    EXPECT_EQ(node.unused1[0], 0xff);
    // The raw value "4243" at offset 275 spans two fields of one byte: 42 is 'B' here and 43 is
    // 'C' in the next.
    EXPECT_EQ(node.unused3, 'B');
    EXPECT_EQ(node.unused4, 'C');
    ASSERT_NE(node.next, nullptr);
    EXPECT_EQ(text(node.next->address), "44:100/7@othernet");
    // An empty flavour that is written out counts as set, so the default "C" of the configuration
    // does not replace it.
    EXPECT_EQ(node.next->flavour, '\0');
    EXPECT_EQ(field_text(node.next->groups), ALL_GROUPS);
}

// Keys left out take the defaults of config_defaults, new_area and create_node, the latter
// two with the configuration being built in `cf`.
TEST_F(ProgramView, LeftOutKeysTakeTheProgramDefaults)
{
    build(
        "[config]\ndefault_list_name = \"LIST.BBS\"\ndefault_flavour = \"D\"\n"
        "[[area]]\nname = \"A\"\n[[node]]\naddress = \"1:1/1\"\n");

    // Zeroed first, because the comparison goes byte by byte and would also see bytes that
    // config_defaults leaves alone.
    Config expected{};
    config_defaults(&expected);
    set_field(expected.default_list_name, "LIST.BBS");
    set_field(expected.default_flavour, "D");
    // The cast picks the part of Config that is the file record, so the pointers of its lists,
    // which differ between any two objects, are not compared.
    EXPECT_EQ(bytes(static_cast<ConfigRecord*>(&cf), sizeof(ConfigRecord)),
              bytes(static_cast<ConfigRecord*>(&expected), sizeof(ConfigRecord)));
    // TearDown frees only the lists of `cf`.
    free_config_lists(&expected);

    // Has to come after build(), since new_area takes its list name from the `cf` loaded there.
    AreaRecord* area = new_area();
    set_field(area->name, "A");
    ASSERT_NE(area_list_, nullptr);
    EXPECT_EQ(bytes(static_cast<AreaFileRecord*>(area_list_), sizeof(AreaFileRecord)),
              bytes(static_cast<AreaFileRecord*>(area), sizeof(AreaFileRecord)));
    // Checked by value as well: the comparison above would also pass if both records had missed
    // the configured name.
    EXPECT_EQ(field_text(area_list_->list_name), "LIST.BBS");
    free_area(area);

    // Like new_area above, it reads `cf`, here for the default flavour "D".
    NodeRecord* node = create_node();
    // The address is the only key that the description sets, so everything else compared below is
    // a default.
    str2addr("1:1/1", &node->address);
    ASSERT_NE(node_list_, nullptr);
    EXPECT_EQ(bytes(static_cast<NodeFileRecord*>(node_list_), sizeof(NodeFileRecord)),
              bytes(static_cast<NodeFileRecord*>(node), sizeof(NodeFileRecord)));
    EXPECT_EQ(node_list_->flavour, 'D');
    free_nodes(node);
}

// Every accepted address form gives the program these numbers; 65535 is stored as -1, the
// wildcard, as "*" is. Each place that holds an address takes the largest numbers.
TEST_F(ProgramView, EveryAddressFormIsStored)
{
    // One spelling of an address and the numbers it must give, as the signed 16-bit values that
    // are stored.
    struct Form {
        const char* text;
        int16_t zone, net, node, point;
        const char* domain;
    };
    // Numbers above 32767 wrap: 32768 becomes 32768 - 65536 = -32768 and 65535 becomes -1. A "*"
    // also covers what follows it, so "2:*" gives -1 for net, node and point, while "4:250/1.*"
    // gives it for the point alone. Leading zeros are dropped and domains are put in lower case.
    const Form forms[] = {
        {"2:250/102", 2, 250, 102, 0, ""},
        {"2:250/102.7@FidoNet", 2, 250, 102, 7, "fidonet"},
        {"2:250/102.7@othernet", 2, 250, 102, 7, "othernet"},
        {"2:250/103.0@fidonet", 2, 250, 103, 0, "fidonet"},
        {"65535:65535/65535.65535@abcdefghij", -1, -1, -1, -1, "abcdefghij"},
        {"0:0/0", 0, 0, 0, 0, ""},
        {"32767:32768/00099", 32767, -32768, 99, 0, ""},
        {"2:*", 2, -1, -1, -1, ""},
        {"3:250/*@fidonet", 3, 250, -1, -1, "fidonet"},
        {"4:250/1.*", 4, 250, 1, -1, ""},
        {"5:250/1.*@z9", 5, 250, 1, -1, "z9"},
    };
    std::string akas;
    for (const Form& form : forms)
        akas += std::string(akas.empty() ? "" : ", ") + "\"" + form.text + "\"";
    // Besides the AKAs, the largest numbers go into a report, a connection and a node, since these
    // are stored in records of their own.
    build("[config]\nakas = [" + akas +
          "]\n"
          "[[report]]\ndest = \"65535:65535/65535.65535@fidonet\"\norig = \"65535:0/65535\"\n"
          "[[area]]\nname = \"A\"\nconnected = [\"65535:65535/65535.65535\", \"1:2/3.0\"]\n"
          "[[node]]\naddress = \"65535:65535/65535.65535@fidonet\"\n");

    std::vector<Address> stored = list_addresses(cf.akas);
    // The loop below reads `forms` by the same index, so it needs equal lengths, and it relies on
    // AKAs keeping their order.
    ASSERT_EQ(stored.size(), std::size(forms));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const Form& form = forms[i];
        const Address& a = stored[i];
        // Compared as one vector of int, so a failure shows the four numbers together.
        EXPECT_EQ((std::vector<int>{a.zone, a.net, a.node, a.point}),
                  (std::vector<int>{form.zone, form.net, form.node, form.point}))
            << form.text;
        EXPECT_EQ(field_text(a.domain), form.domain) << form.text;
    }
    EXPECT_EQ(text(cf.reports[0].dest), "-1:-1/-1.-1@fidonet");
    // The net of 0 is printed, but the point of 0 that the text left out is not.
    EXPECT_EQ(text(cf.reports[0].orig), "-1:0/-1");
    ASSERT_NE(area_list_, nullptr);
    EXPECT_EQ(texts(area_list_->connected), (std::vector<std::string>{"-1:-1/-1.-1", "1:2/3"}));
    ASSERT_NE(node_list_, nullptr);
    EXPECT_EQ(text(node_list_->address), "-1:-1/-1.-1@fidonet");
}
