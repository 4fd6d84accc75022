// The files that hold passwords (outgoing TICs, the kept copies of failed TICs, fendo.nod) are
// readable by their owner and group only, whatever umask fendo and fendocfg run under.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/toss_node.h"
#include "tic/toss_progress.h"

namespace {

using Names = std::vector<std::string>;

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class SecretModes : public TossNode, public ::testing::WithParamInterface<mode_t> {
protected:
    void SetUp() override
    {
        old_mask_ = umask(GetParam());
        add_node("2:280/3", "PW3", "A", {{"flavour", toml_str("C")}});
        add_area(AREA, {{"forward_group", toml_str("A")},
                        {"connected", "[" + toml_str(UPLINK) + ", " + toml_str("2:280/3") + "]"}});
    }
    void TearDown() override { umask(old_mask_); }

    // What a file that holds no password gets under the umask.
    mode_t plain_mode() const { return 0666 & ~GetParam(); }

private:
    mode_t old_mask_ = 0;
};

// A forwarded file's TIC and a TIC kept as .BAD; the file list, which holds no password, follows
// the umask.
TEST_P(SecretModes, OutgoingAndFailedTicsAndTheNodeFile)
{
    put_file_and_tic();
    TicText wrong;
    wrong.file = "OTHER.ZIP";
    wrong.pw = "WRONG";
    put("inbound/OTHER.ZIP", FILE_CONTENT);
    put_tic(wrong, "WRONG.TIC");
    chmod(path("inbound/WRONG.TIC").c_str(), 0666);  // as a mailer under umask 0 stores it

    RunResult run = toss();

    ASSERT_EQ(run.exit_code, 0) << run.out;
    Names tics = names_in("ticout");
    ASSERT_EQ(tics.size(), 1u) << run.out;
    EXPECT_EQ(mode_of(path("ticout/" + tics[0])), 0640u);
    EXPECT_EQ(mode_of(path("inbound/WRONG.BAD")), 0640u);
    EXPECT_EQ(mode_of(path("fendo.nod")), 0640u);
    EXPECT_EQ(mode_of(path("areas/TESTFILE/FILES.BBS")), plain_mode());
}

// A resumed toss that writes a noted TIC the earlier run had not yet created.
TEST_P(SecretModes, TicWrittenAgainByAResumedToss)
{
    put("areas/TESTFILE/TEST.ZIP", FILE_CONTENT);
    put("areas/TESTFILE/FILES.BBS", "TEST.ZIP     [00] A test file\r\n");
    put_tic(TicText{});
    put(PROGRESS_FILE,
        "TIC TEST.TIC\nDEST " + path("areas/TESTFILE") +
            "\\TEST.ZIP\nLIST TEST.ZIP     [00] A test file\nSEND TESTFILE 2:280/3 " +
            path("ticout") + "\\TK000001.TIC\n");

    RunResult run = toss();

    ASSERT_EQ(run.exit_code, 0) << run.out;
    ASSERT_EQ(names_in("ticout"), Names{"TK000001.TIC"}) << run.out;
    EXPECT_EQ(mode_of(path("ticout/TK000001.TIC")), 0640u);
}

// A rebuilt fendo.nod keeps a stricter mode and loses any bit beyond 0640.
TEST_P(SecretModes, RebuiltNodeFile)
{
    build_databases();
    const std::pair<mode_t, mode_t> cases[] = {{0644, 0640}, {0666, 0640}, {0600, 0600}};
    for (const auto& [before, after] : cases) {
        chmod(path("fendo.nod").c_str(), before);
        build_databases();
        EXPECT_EQ(mode_of(path("fendo.nod")), after) << std::oct << before;
    }
    EXPECT_EQ(mode_of(path("fendo.are")), plain_mode());
}

INSTANTIATE_TEST_SUITE_P(Umasks, SecretModes, ::testing::Values(022, 0),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                             return "Umask0" + std::to_string(info.param / 8 % 8) +
                                    std::to_string(info.param % 8);
                         });

}  // namespace
