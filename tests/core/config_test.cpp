// Loading fendo.cfg: defaults, the record, the AKA and domain lists, a file of another version.
#include "core/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core_test_util.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"

namespace {

using Texts = std::vector<std::string>;

// A record with the right version words and a few fields set.
ConfigRecord sample_record()
{
    // Zeroed first, because tests compare the whole record byte by byte.
    ConfigRecord r;
    std::memset(&r, 0, sizeof r);
    r.cfg_version = 1;
    r.cfg_revision = 3;
    set_field(r.inbound_dir, "/in");
    set_field(r.default_flavour, "C");
    r.outbound_type = 2;
    // The slots hold bytes that are no usable pointers: the lists must come from the data behind
    // the record, and the slots must stay as stored.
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
    // The next domain is found by the marker in the file and not through this slot.
    std::memset(d.next_slot, 0xEE, sizeof d.next_slot);
    return d;
}

// Each record has the marker 1 in front, and a zero byte ends the list, so an empty vector gives
// just that byte.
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
    // The outbound texts begin with a slash of their own, so fidonet with zone 2 and "/out" gives
    // "fidonet/2//out".
    for (const DomainRecord* d = cf.domains; d; d = d->next)
        out.push_back(std::string(field_text(d->name)) + "/" + std::to_string(d->zone) + "/" +
                      std::string(field_text(d->outbound)));
    return out;
}

// The version question of load_config_from: counts how often it is asked, gives `answer`.
int questions = 0;
// The callback has no arguments, so its answer and its count are kept outside it, and SetUp has to
// reset them for each test.
bool answer = false;
bool answer_question()
{
    ++questions;
    return answer;
}

int load(const std::string& path)
{
    return load_config_from(path, answer_question);
}

class ConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        config_defaults(&cf);
        questions = 0;
        answer = false;
    }
    void TearDown() override { free_config_lists(&cf); }

    std::string write(const std::string& bytes)
    {
        // The path is returned so that writing and loading fit in one expression,
        // load(write(...)).
        write_file(path_, bytes);
        return path_;
    }

    TempDir dir_;
    std::string path_ = dir_ / "fendo.cfg";
};

TEST_F(ConfigTest, MissingFileGivesDefaults)
{
    // A value from before must not survive: without a file, loading has to reset cf to the
    // defaults by itself.
    set_field(cf.inbound_dir, "left over");
    EXPECT_EQ(load(dir_ / "fendo.cfg"), 1);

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
    // The two empty lists differ: akas is a list object without elements, while domains is a null
    // pointer.
    ASSERT_NE(cf.akas, nullptr);
    EXPECT_TRUE(list_texts(cf.akas).empty());
    EXPECT_EQ(cf.domains, nullptr);
}

TEST_F(ConfigTest, ReadsRecordAndListsInFileOrder)
{
    ConfigRecord r = sample_record();
    // The second AKA has the numbers of the first and no domain: it is a duplicate.
    std::string akas =
        list_bytes({addr("2:250/1@fidonet"), addr("2:250/1"), addr("1:100/5"), addr("2:250/1.3")});
    std::string domains = domain_bytes(
        {domain("fidonet", 2, "/out"), domain("othernet", 1, "/o1"), domain("fsxnet", 21, "/o21")});
    // The AKAs and domains keep their file order, unlike the connected lists of an area, which are
    // sorted. Bytes behind the end of the domain list are ignored here, whereas the area file is
    // refused for them.
    EXPECT_EQ(load(write(bytes_of(r) + akas + domains + "trailing")), 0);

    const ConfigRecord& loaded = cf;
    EXPECT_EQ(bytes_of(loaded), bytes_of(r));
    EXPECT_EQ(list_texts(cf.akas), (Texts{"2:250/1@fidonet", "1:100/5", "2:250/1.3"}));
    EXPECT_EQ(domain_names(), (Texts{"fidonet/2//out", "othernet/1//o1", "fsxnet/21//o21"}));
}

TEST_F(ConfigTest, OnlyTheRecordGivesEmptyLists)
{
    // A file that ends right behind the record is complete: both missing lists count as empty, and
    // the result is 0.
    EXPECT_EQ(load(write(bytes_of(sample_record()))), 0);
    ASSERT_NE(cf.akas, nullptr);
    EXPECT_TRUE(list_texts(cf.akas).empty());
    EXPECT_EQ(cf.domains, nullptr);
    EXPECT_STREQ(cf.inbound_dir, "/in");
}

struct CutCase {
    const char* name;
    std::string behind;  // bytes behind the record
    // A list that stops between two records still gives 0; only a record that has begun and is not
    // complete gives -1.
    int result;
    size_t akas;
    size_t domains;
    long cut_at;  // where the cut record begins, -1 for none
};

std::vector<CutCase> cut_cases()
{
    std::string one_aka = list_bytes({addr("2:250/1")});
    std::string two_domains = domain_bytes({domain("fidonet", 2, "/out"), domain("x", 3, "/x")});
    const long akas_at = sizeof(ConfigRecord);
    const long domains_at = akas_at + static_cast<long>(one_aka.size());
    // An AKA takes 21 bytes with its marker and a domain 99, so the cuts at 21 and 99 fall between
    // records. Records read before a cut are kept: DomainRecordCut has one domain, and its cut_at
    // is domains_at + 99, the marker of the second.
    return {
        {"AkaRecordCut", one_aka.substr(0, 11), -1, 0, 0, akas_at},
        {"AkaListWithoutEnd", one_aka.substr(0, 21), 0, 1, 0, -1},
        {"DomainListMissing", one_aka, 0, 1, 0, -1},
        {"DomainListWithoutEnd", one_aka + two_domains.substr(0, 99), 0, 1, 1, -1},
        {"OnlyDomainRecordCut", one_aka + two_domains.substr(0, 50), -1, 1, 0, domains_at},
        {"DomainRecordCut", one_aka + two_domains.substr(0, 99 + 50), -1, 1, 1, domains_at + 99},
        {"DomainMarkerAlone", one_aka + "\1", -1, 1, 0, domains_at},
    };
}

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigCutTest : public ConfigTest, public testing::WithParamInterface<CutCase> {};

TEST_P(ConfigCutTest, ListsEndWhereTheFileEnds)
{
    const CutCase& c = GetParam();
    // Starts at 0, so the -1 expected for files without a cut must have been written by the load.
    long cut_at = 0;
    EXPECT_EQ(
        load_config_from(write(bytes_of(sample_record()) + c.behind), answer_question, &cut_at),
        c.result);
    EXPECT_EQ(list_texts(cf.akas).size(), c.akas);
    EXPECT_EQ(domain_names().size(), c.domains);
    EXPECT_EQ(cut_at, c.cut_at);
}

TEST_F(ConfigTest, RecordCutShortIsCutAtItsStart)
{
    // An existing empty file is unreadable, unlike a missing one, which gives the defaults. Here
    // cut_at starts at -1 to show that the 0 is written.
    for (size_t size : {size_t{0}, size_t{1}, sizeof(ConfigRecord) - 1}) {
        long cut_at = -1;
        EXPECT_EQ(load_config_from(write(bytes_of(sample_record()).substr(0, size)),
                                   answer_question, &cut_at),
                  CONFIG_UNREADABLE)
            << size;
        EXPECT_EQ(cut_at, 0) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigCutTest, testing::ValuesIn(cut_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, StringsWithoutTerminatorAreCutInTheirField)
{
    ConfigRecord r = sample_record();
    std::memset(r.inbound_dir, 'x', sizeof r.inbound_dir);
    // A text inside the nested report records needs the same cut as one directly in the record.
    std::memset(r.reports[9].to_name, 'y', sizeof r.reports[9].to_name);
    DomainFileRecord d = domain("fidonet", 2, "");
    std::memset(d.outbound, 'z', sizeof d.outbound);
    // The single zero byte is the empty AKA list; without it the domain data would be read as
    // AKAs.
    EXPECT_EQ(load(write(bytes_of(r) + '\0' + domain_bytes({d}))), 0);
    EXPECT_EQ(std::strlen(cf.inbound_dir), sizeof cf.inbound_dir - 1);
    EXPECT_EQ(std::strlen(cf.reports[9].to_name), sizeof cf.reports[9].to_name - 1);
    ASSERT_NE(cf.domains, nullptr);
    EXPECT_EQ(std::strlen(cf.domains->outbound), sizeof cf.domains->outbound - 1);
}

TEST_F(ConfigTest, ShortRecordIsUnreadable)
{
    for (size_t size : {size_t{0}, sizeof(ConfigRecord) - 1}) {
        EXPECT_EQ(load(write(bytes_of(sample_record()).substr(0, size))), CONFIG_UNREADABLE)
            << size;
        // The version is not asked about when the record is not whole.
        EXPECT_EQ(questions, 0) << size;
    }
}

TEST_F(ConfigTest, NameThatIsNoRegularFileIsUnreadableAndNeverRead)
{
    ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
    EXPECT_EQ(load(path_), CONFIG_UNREADABLE);  // a FIFO opened for reading would block here
    // The FIFO has to go first, since a directory cannot be created under a name in use.
    std::filesystem::remove(path_);
    std::filesystem::create_directory(path_);
    EXPECT_EQ(load(path_), CONFIG_UNREADABLE);
}

TEST_F(ConfigTest, OtherVersionIsUsedOnlyWhenTheQuestionSaysYes)
{
    for (bool yes : {false, true}) {
        ConfigRecord record = sample_record();
        record.cfg_revision = 2;
        std::string path = write(bytes_of(record) + list_bytes({addr("2:250/1")}));
        // SetUp runs once for the whole test, so the count is reset for each pass of the loop.
        questions = 0;
        answer = yes;
        EXPECT_EQ(load(path), yes ? CONFIG_READ : CONFIG_REFUSED) << yes;
        EXPECT_EQ(questions, 1) << yes;
        if (yes) {
            // The file says 2, but after a yes the record in memory carries the current revision
            // 3, and the lists are read as usual.
            EXPECT_EQ(cf.cfg_revision, 3);
            EXPECT_EQ(list_texts(cf.akas), Texts{"2:250/1"});
        }
    }
}

TEST_F(ConfigTest, RightVersionAsksNothing)
{
    EXPECT_EQ(load(write(bytes_of(sample_record()))), CONFIG_READ);
    EXPECT_EQ(questions, 0);
}

}  // namespace
