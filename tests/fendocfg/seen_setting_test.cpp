// skip_seen_systems lives in byte 843 of fendo.cfg, which was unused: a node described without
// it, or with it false, is built byte for byte as fendocfg built it before the key existed
// (tests/fendocfg/golden: golden/node.toml built by that fendocfg); set true, it changes that
// byte alone. dump shows the key as it is stored.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/config.h"
#include "fendocfg_fixture.h"

namespace {

const std::string GOLDEN_DIR = std::string(FENDO_SOURCE_DIR) + "/tests/fendocfg/golden/";

struct SettingCase {
    const char* name;
    const char* line;  // the key's line in [config], "" for none
    char stored;       // the byte at its offset
    const char* dumped;
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SeenSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(SeenSetting, StoresOneByteOfTheUnusedRange)
{
    const SettingCase& c = GetParam();
    std::string toml = read_file(GOLDEN_DIR + "node.toml");
    toml.replace(toml.find("[config]\n"), 9, "[config]\n" + std::string(c.line));
    TempDir dir;
    RunResult built = build_node(dir.path(), toml);
    ASSERT_EQ(built.exit_code, 0) << built.err;

    DatabaseFiles golden{read_file(GOLDEN_DIR + "fendo.cfg"), read_file(GOLDEN_DIR + "fendo.are"),
                         read_file(GOLDEN_DIR + "fendo.nod")};
    ASSERT_GT(golden.cfg.size(), sizeof(ConfigRecord));
    golden.cfg[offsetof(ConfigRecord, skip_seen_systems)] = c.stored;
    EXPECT_EQ(read_databases_in(dir.path()), golden);
    EXPECT_NE(
        dump_node(dir.path()).out.find(std::string("\nskip_seen_systems = ") + c.dumped + "\n"),
        std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Fendocfg, SeenSetting,
    testing::Values(SettingCase{"LeftOut", "", '\0', "false"},
                    SettingCase{"False", "skip_seen_systems = false\n", '\0', "false"},
                    SettingCase{"True", "skip_seen_systems = true\n", '\1', "true"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
