// send_tic when the TIC cannot be written whole: nothing goes to the mailer and no broken TIC
// is left behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/address_list.h"
#include "core/config.h"
#include "core/tic_file.h"
#include "screen/presenter.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "system/fixed_field.h"
#include "tic/forward.h"

namespace fs = std::filesystem;

namespace {

class SendTic : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_defaults(&cf);
        // config_defaults made the empty AKA list; fill that one.
        Address aka{2, 280, 1, 0, ""};
        add_node_to_list(cf.akas, &aka, 0);
        cf.outbound_type = 1;
        for (const char* sub : {"out", "ticout"})
            fs::create_directory(dir / sub);
        auto* domain = new DomainRecord();
        set_field(domain->name, "fidonet");
        domain->zone = 2;
        set_field(domain->outbound, dir / "out");
        cf.domains = domain;
        set_field(cf.tic_out_dir, dir / "ticout");
        screen = std::tmpfile();
        ASSERT_NE(screen, nullptr);
        presenter_use(PresenterMode::transcript, screen);
    }
    void TearDown() override
    {
        presenter_use(PresenterMode::off, nullptr);
        std::fclose(screen);
        config_defaults(&cf);
    }

    std::string shown() const
    {
        std::fflush(screen);
        std::rewind(screen);
        std::string text;
        char buffer[1024];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, screen))
            text.append(buffer, n);
        return text;
    }

    TempDir dir;
    FILE* screen = nullptr;
};

TEST_F(SendTic, TicThatCannotBeWrittenIsReportedDeletedAndNotAttached)
{
    // Owned here, so a failed assertion below leaks nothing.
    std::unique_ptr<TicFile, decltype(&free_tic)> tic(new_tic(), free_tic);
    ASSERT_NE(tic, nullptr);
    set_file_name(tic.get(), "TEST.ZIP");
    tic->lines = new_tic_line(("Desc " + std::string(200, 'x')).c_str(), TL_PLAIN);
    Address to{2, 280, 3, 0, ""};

    // Files may not grow past 64 bytes for the moment: the TIC's one line does not fit.
    int sent;
    {
        FileSizeLimit full_disk(64);
        sent = send_tic(tic.get(), &to, 'C', 1, (dir / "TEST.ZIP").c_str());
    }

    EXPECT_EQ(sent, 0);
    EXPECT_NE(shown().find("Error : Unable to write " + dir.path() + "/ticout/TK"),
              std::string::npos)
        << shown();
    EXPECT_TRUE(fs::is_empty(dir / "ticout"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace
