// Loading fendo.cfg: defaults, the record, the AKA and domain lists, the version question.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "core/config.h"
#include "core/core_test_util.h"
#include "system/fixed_field.h"
#include "support/temp_dir.h"

namespace {

using Texts = std::vector<std::string>;

// A record with the right version words and a few fields set.
ConfigRecord sample_record()
{
    ConfigRecord r;
    std::memset(&r, 0, sizeof r);
    r.cfg_version = 1;
    r.cfg_revision = 3;
    set_field(r.inbound_dir, "/in");
    set_field(r.default_flavour, "C");
    r.outbound_type = 2;
    std::memset(r.akas_slot, 0xDE, sizeof r.akas_slot);
    std::memset(r.domains_slot, 0xAD, sizeof r.domains_slot);
    return r;
}

DomainFileRecord domain(const char* name, int16_t zone, const char* outbound)
{
    DomainFileRecord d;
    std::memset(&d, 0, sizeof d);
    set_field(d.name, name);
    d.zone = zone;
    set_field(d.outbound, outbound);
    std::memset(d.next_slot, 0xEE, sizeof d.next_slot);
    return d;
}

std::string domain_bytes(const std::vector<DomainFileRecord>& domains)
{
    std::string out;
    for (const auto& d : domains)
        out += '\1' + bytes_of(d);
    return out + '\0';
}

std::vector<std::string> domain_names()
{
    std::vector<std::string> out;
    for (const DomainRecord* d = cf.domains; d; d = d->next)
        out.push_back(std::string(field_text(d->name)) + "/" + std::to_string(d->zone) + "/" +
                      std::string(field_text(d->outbound)));
    return out;
}

class ConfigTest : public testing::Test {
protected:
    void SetUp() override { config_defaults(&cf); }
    void TearDown() override { free_config_lists(&cf); }

    std::string write(const std::string& bytes)
    {
        write_file(path_, bytes);
        return path_;
    }

    TempDir dir_;
    std::string path_ = dir_ / "fendo.cfg";
};

TEST_F(ConfigTest, MissingFileGivesDefaults)
{
    set_field(cf.inbound_dir, "left over");
    EXPECT_EQ(load_config_from(dir_ / "fendo.cfg"), 1);

    ConfigRecord expected;
    std::memset(&expected, 0, sizeof expected);
    expected.cfg_version = 1;
    expected.cfg_revision = 3;
    std::strcpy(expected.default_list_template, "%12NAME% [00] %DESC%");
    std::strcpy(expected.default_list_name, "FILES.BBS");
    expected.outbound_type = 1;
    expected.crc_check = 1;
    expected.dupe_check = 1;
    expected.always_intl = 1;
    expected.mgr_kill_requests = 1;
    expected.mgr_kill_replies = 1;
    std::strcpy(expected.default_flavour, "H");
    expected.log_levels[0] = 1;
    std::strcpy(expected.unknown_reply_file, ".\\FENUNKN.TXT");
    std::strcpy(expected.password_reply_file, ".\\FENPASS.TXT");
    std::strcpy(expected.help_reply_file, ".\\FENHELP.TXT");
    for (ReportDef& report : expected.reports)
        std::strcpy(report.groups, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const ConfigRecord& loaded = cf;
    EXPECT_EQ(bytes_of(loaded), bytes_of(expected));
    ASSERT_NE(cf.akas, nullptr);
    EXPECT_TRUE(list_texts(cf.akas).empty());
    EXPECT_EQ(cf.domains, nullptr);
}

TEST_F(ConfigTest, ReadsRecordAndListsInFileOrder)
{
    ConfigRecord r = sample_record();
    // The second AKA has the numbers of the first and no domain: it is a duplicate.
    std::string akas = list_bytes({addr("2:250/1@fidonet"), addr("2:250/1"), addr("1:100/5"),
                                   addr("2:250/1.3")});
    std::string domains = domain_bytes({domain("fidonet", 2, "/out"), domain("othernet", 1, "/o1"),
                                        domain("fsxnet", 21, "/o21")});
    EXPECT_EQ(load_config_from(write(bytes_of(r) + akas + domains + "trailing")), 0);

    const ConfigRecord& loaded = cf;
    EXPECT_EQ(bytes_of(loaded), bytes_of(r));
    EXPECT_EQ(list_texts(cf.akas), (Texts{"2:250/1@fidonet", "1:100/5", "2:250/1.3"}));
    EXPECT_EQ(domain_names(), (Texts{"fidonet/2//out", "othernet/1//o1", "fsxnet/21//o21"}));
}

TEST_F(ConfigTest, OnlyTheRecordGivesEmptyLists)
{
    EXPECT_EQ(load_config_from(write(bytes_of(sample_record()))), 0);
    ASSERT_NE(cf.akas, nullptr);
    EXPECT_TRUE(list_texts(cf.akas).empty());
    EXPECT_EQ(cf.domains, nullptr);
    EXPECT_STREQ(cf.inbound_dir, "/in");
}

struct CutCase {
    const char* name;
    std::string behind;  // bytes behind the record
    int result;
    size_t akas;
    size_t domains;
};

std::vector<CutCase> cut_cases()
{
    std::string one_aka = list_bytes({addr("2:250/1")});
    std::string two_domains = domain_bytes({domain("fidonet", 2, "/out"), domain("x", 3, "/x")});
    return {
        {"AkaRecordCut", one_aka.substr(0, 11), 0, 0, 0},
        {"AkaListWithoutEnd", one_aka.substr(0, 21), 0, 1, 0},
        {"DomainListMissing", one_aka, 0, 1, 0},
        {"DomainListWithoutEnd", one_aka + two_domains.substr(0, 99), 0, 1, 1},
        {"DomainRecordCut", one_aka + two_domains.substr(0, 99 + 50), -1, 1, 1},
        {"DomainMarkerAlone", one_aka + "\1", -1, 1, 0},
    };
}

class ConfigCutTest : public ConfigTest, public testing::WithParamInterface<CutCase> {};

TEST_P(ConfigCutTest, ListsEndWhereTheFileEnds)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(load_config_from(write(bytes_of(sample_record()) + c.behind)), c.result);
    EXPECT_EQ(list_texts(cf.akas).size(), c.akas);
    EXPECT_EQ(domain_names().size(), c.domains);
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigCutTest, testing::ValuesIn(cut_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, StringsWithoutTerminatorAreCutInTheirField)
{
    ConfigRecord r = sample_record();
    std::memset(r.inbound_dir, 'x', sizeof r.inbound_dir);
    std::memset(r.reports[9].to_name, 'y', sizeof r.reports[9].to_name);
    DomainFileRecord d = domain("fidonet", 2, "");
    std::memset(d.outbound, 'z', sizeof d.outbound);
    EXPECT_EQ(load_config_from(write(bytes_of(r) + '\0' + domain_bytes({d}))), 0);
    EXPECT_EQ(std::strlen(cf.inbound_dir), sizeof cf.inbound_dir - 1);
    EXPECT_EQ(std::strlen(cf.reports[9].to_name), sizeof cf.reports[9].to_name - 1);
    ASSERT_NE(cf.domains, nullptr);
    EXPECT_EQ(std::strlen(cf.domains->outbound), sizeof cf.domains->outbound - 1);
}

struct ChildResult {
    int exit_code = -1;
    std::string out;
};

// Runs `body` in a child process with `input` on standard input and standard output in a
// file; the child ends with code 0 when `body` returns.
ChildResult run_child(const TempDir& dir, const std::string& input, const std::function<void()>& body)
{
    write_file(dir / "stdin", input);
    std::string out_path = dir / "stdout";
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((dir / "stdin").c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult result;
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    result.out = read_file(out_path);
    return result;
}

TEST_F(ConfigTest, ShortRecordEndsWithCode10)
{
    for (size_t size : {size_t{0}, sizeof(ConfigRecord) - 1}) {
        std::string path = write(bytes_of(sample_record()).substr(0, size));
        ChildResult r = run_child(dir_, "", [&] { load_config_from(path); });
        EXPECT_EQ(r.exit_code, 10) << size;
        EXPECT_EQ(r.out, "Error reading configuration file\n") << size;
    }
}

struct VersionCase {
    int16_t version;
    int16_t revision;
    std::string input;
    int exit_code;
};

class VersionTest : public ConfigTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, AsksAndGoesOnOnlyForYes)
{
    const VersionCase& c = GetParam();
    ConfigRecord record = sample_record();
    record.cfg_version = c.version;
    record.cfg_revision = c.revision;
    std::string path = write(bytes_of(record) + list_bytes({addr("2:250/1")}));
    ChildResult r = run_child(dir_, c.input, [&] {
        int result = load_config_from(path);
        std::printf("loaded %d %d %d %zu\n", result, cf.cfg_version, cf.cfg_revision,
                    list_texts(cf.akas).size());
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    std::string question =
        "Configuration files appear to be for wrong version.\nContinue? (y/N) : \n\n";
    EXPECT_EQ(r.out, c.exit_code == 0 ? question + "loaded 0 1 3 1\n" : question);
}

INSTANTIATE_TEST_SUITE_P(Answers, VersionTest,
                         testing::Values(VersionCase{1, 2, "Y", 0}, VersionCase{1, 2, "y", 0},
                                         VersionCase{2, 3, "Y\n", 0}, VersionCase{1, 2, "N", 10},
                                         VersionCase{1, 2, "\n", 10}, VersionCase{1, 2, "", 10}));

TEST_F(ConfigTest, RightVersionAsksNothing)
{
    std::string path = write(bytes_of(sample_record()));
    ChildResult r = run_child(dir_, "", [&] { load_config_from(path); });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(VersionKey, OnlyYesAccepts)
{
    const std::pair<uint16_t, int> keys[] = {{0x1579, 1}, {0x1559, 1},   {0x314E, 0},
                                             {0x316E, 0}, {KEY_ENTER, 0}, {KEY_ESC, 0}};
    for (const auto& [key, accepted] : keys)
        EXPECT_EQ(version_key_accepted(key), accepted) << std::hex << key;
}

}  // namespace
