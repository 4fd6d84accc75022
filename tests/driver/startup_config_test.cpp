// Loading fendo.cfg at start-up: an unreadable file and the question about another version.
#include "driver/startup_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/address_list.h"
#include "core/config.h"
#include "driver/driver_fixture.h"
#include "screen/keyboard.h"
#include "support/temp_dir.h"

namespace {

// The AKA list 2:250/1 as stored behind the record: one element, then the end marker.
std::string aka_list()
{
    // The braces give the remaining members a defined value, because the whole object goes into
    // the file as raw bytes.
    Address a{};
    a.zone = 2;
    a.net = 250;
    a.node = 1;
    // The explicit length keeps the zero bytes inside the address, where a plain C string would
    // stop at the first one. The list is sizeof(Address) + 2 bytes long.
    return '\1' + std::string(reinterpret_cast<const char*>(&a), sizeof a) + '\0';
}
const std::string AKA_LIST = aka_list();

// An empty record of this version.
ConfigRecord current_record()
{
    ConfigRecord r;
    // Clears padding as well as fields, since record_bytes copies out the whole object.
    std::memset(&r, 0, sizeof r);
    // 1 and 3 are the pair that load_config takes without asking; RightVersionAsksNothing relies
    // on it.
    r.cfg_version = 1;
    r.cfg_revision = 3;
    return r;
}

std::string record_bytes(const ConfigRecord& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::size_t aka_count()
{
    std::size_t n = 0;
    Address a;
    // The walk ends at the null pointer after the last element, so an empty list counts as 0.
    for (Address* p = first_addr_in_list(cf.akas, &a); p; p = next_addr_in_list(cf.akas, &a))
        ++n;
    return n;
}

// cf is global, so it gets its defaults before each test and its lists are released after it. The
// tests call load_config through run_child, because a refused file ends the process with a code
// instead of returning.
class StartupConfigTest : public testing::Test {
protected:
    void SetUp() override { config_defaults(&cf); }
    void TearDown() override { free_config_lists(&cf); }

    std::string write(const std::string& bytes)
    {
        write_file(path_, bytes);
        return path_;
    }

    // Must stay declared before path_, whose initialiser uses it.
    TempDir dir_;
    std::string path_ = dir_ / "fendo.cfg";
};

TEST_F(StartupConfigTest, ShortRecordEndsWithCode10)
{
    // The two ends of the range: no byte at all, and one byte short of a whole record. Both report
    // byte 0, where the cut record starts, not where the data stops.
    for (size_t size : {size_t{0}, sizeof(ConfigRecord) - 1}) {
        std::string path = write(record_bytes(current_record()).substr(0, size));
        ChildResult r = run_child(dir_, "", [&] { load_config(path); });
        EXPECT_EQ(r.exit_code, 10) << size;
        EXPECT_EQ(r.out, "Error : " + path +
                             " is damaged: it ends inside the record at byte 0; nothing was "
                             "changed\n")
            << size;
    }
}

TEST_F(StartupConfigTest, ListCutInsideARecordEndsWithCode10)
{
    std::string record = record_bytes(current_record());
    // The reported byte is where the cut element starts, its marker included. In the first case 8
    // bytes follow the record, the marker and 7 bytes of address, so the offset is the record's
    // size. In the second the AKA list is complete and the element after it is cut, so the offset
    // grows by the length of that list.
    const std::string cases[][2] = {
        {AKA_LIST.substr(0, 8), std::to_string(sizeof(ConfigRecord))},
        {AKA_LIST + "\1" + std::string(40, 'x'), std::to_string(record.size() + AKA_LIST.size())},
    };
    for (const auto& [behind, byte] : cases) {
        std::string path = write(record + behind);
        ChildResult r = run_child(dir_, "", [&] { load_config(path); });
        EXPECT_EQ(r.exit_code, 10) << byte;
        EXPECT_EQ(r.out, "Error : " + path + " is damaged: it ends inside the record at byte " +
                             byte + "; nothing was changed\n");
    }
}

TEST_F(StartupConfigTest, MissingFileEndsWithCode10)
{
    ChildResult r = run_child(dir_, "", [&] { load_config(dir_ / "none.cfg"); });
    EXPECT_EQ(r.exit_code, 10);
    // rfind with position 0 tests for a prefix; the directory named after it is left open.
    EXPECT_EQ(r.out.rfind("Error : " + (dir_ / "none.cfg") + " not found in ", 0), 0u) << r.out;
}

struct VersionCase {
    int16_t version;
    int16_t revision;
    std::string input;
    // 0 stands for a load that went on, 10 for a refusal.
    int exit_code;
};

class VersionTest : public StartupConfigTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, AsksAndGoesOnOnlyForYes)
{
    const VersionCase& c = GetParam();
    ConfigRecord record = current_record();
    record.cfg_version = c.version;
    record.cfg_revision = c.revision;
    // The list behind the record lets the child show that loading goes on past the record after a
    // yes.
    std::string path = write(record_bytes(record) + AKA_LIST);
    ChildResult r = run_child(dir_, c.input, [&] {
        int result = load_config(path);
        // Reached only when load_config returns, so a refused case prints the question and nothing
        // else.
        std::printf("loaded %d %d %d %zu\n", result, cf.cfg_version, cf.cfg_revision, aka_count());
    });
    EXPECT_EQ(r.exit_code, c.exit_code);
    std::string question =
        "Configuration files appear to be for wrong version.\nContinue? (y/N) : \n\n";
    // The loaded line reads: result 0, version 1, revision 3, one AKA. The file held 1.2 or 2.3,
    // so cf ends up with this version's numbers and not those of the file.
    EXPECT_EQ(r.out, c.exit_code == 0 ? question + "loaded 0 1 3 1\n" : question);
}

// A difference in the revision alone (1.2) or in the version alone (2.3) is enough to be asked. A
// bare line end and the end of input both count as no.
INSTANTIATE_TEST_SUITE_P(Answers, VersionTest,
                         testing::Values(VersionCase{1, 2, "Y", 0}, VersionCase{1, 2, "y", 0},
                                         VersionCase{2, 3, "Y\n", 0}, VersionCase{1, 2, "N", 10},
                                         VersionCase{1, 2, "\n", 10}, VersionCase{1, 2, "", 10}));

TEST_F(StartupConfigTest, RightVersionAsksNothing)
{
    std::string path = write(record_bytes(current_record()));
    ChildResult r = run_child(dir_, "", [&] { load_config(path); });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(VersionKey, OnlyYesAccepts)
{
    const std::pair<uint16_t, int> keys[] = {{0x1579, 1}, {0x1559, 1},    {0x314E, 0},
                                             {0x316E, 0}, {KEY_ENTER, 0}, {KEY_ESC, 0}};
    for (const auto& [key, accepted] : keys)
        EXPECT_EQ(version_key_accepted(key), accepted) << std::hex << key;
}

}  // namespace
