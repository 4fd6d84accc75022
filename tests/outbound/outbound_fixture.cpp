/*
 * Builds the node that each outbound test runs on and reads back what the program left there.
 * SetUp first resets the global cf, then fills in addresses, domain, directories and log path, and
 * only then opens the log, attaches the presenter to a temporary file and enters the node
 * directory. These are process-wide, so TearDown puts them back for the next test. A derived
 * fixture changes cf after calling this SetUp.
 */
#include "outbound_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/address_list.h"
#include "core/config.h"
#include "log/log.h"
#include "netmail/msg_write.h"
#include "screen/presenter.h"
#include "screen/window_stack.h"
#include "system/fixed_field.h"

Address addr_of(const char* text)
{
    Address a{};
    // A non-fatal check, since ASSERT_NE cannot be used in a function that returns a value; the
    // caller still gets an Address back.
    EXPECT_NE(str2addr(text, &a), nullptr) << text;
    return a;
}

void OutboundTest::SetUp()
{
    close_log();
    config_defaults(&cf);
    // config_defaults made the empty AKA list; fill that one.
    for (const char* aka : {"2:280/1", "3:633/1"}) {
        Address a = addr_of(aka);
        add_node_to_list(cf.akas, &a, 0);
    }
    cf.always_intl = 0;
    add_domain("fidonet", 2, "out");
    make_dir("out");
    make_dir("netmail");
    set_field(cf.netmail_dir, path("netmail"));
    // The counter is global and outlives a test, so without this the message numbers would depend
    // on the tests run before.
    next_msg_number = 0;
    set_field(cf.log_path, path("fendo.log"));
    open_log();
    screen_ = std::tmpfile();
    ASSERT_NE(screen_, nullptr);
    presenter_use(PresenterMode::transcript, screen_);
    // The node's own files (the MSGID serial of the attach messages) go into the node
    // directory, which is the current one, as in a run.
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
}

void OutboundTest::TearDown()
{
    std::filesystem::current_path(old_dir_);
    winCloseAll();
    // The presenter lets go of screen_ before the file is closed, so it is not left with a closed
    // stream.
    presenter_use(PresenterMode::off, nullptr);
    std::fclose(screen_);
    close_log();
    config_defaults(&cf);
}

void OutboundTest::add_domain(const char* name, int zone, const std::string& outbound)
{
    auto* record = new DomainRecord();
    set_field(record->name, name);
    record->zone = static_cast<int16_t>(zone);
    set_field(record->outbound, path(outbound));
    // tail points at the link to fill, not at a record, so an empty list needs no special case:
    // the new record then goes straight into cf.domains.
    DomainRecord** tail = &cf.domains;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
}

void OutboundTest::make_dir(const std::string& rel) const
{
    // Creates one level only, and fails if the directory exists. The assertion ends this function,
    // not the calling test.
    ASSERT_EQ(mkdir(path(rel).c_str(), 0777), 0) << rel;
}

std::string OutboundTest::screen() const
{
    // The presenter writes to this same stream, and C requires a flush or a repositioning between
    // writing and reading.
    std::fflush(screen_);
    std::string text;
    std::rewind(screen_);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, screen_))
        text.append(buffer, n);
    // Back to the end, so that later output is appended to the transcript instead of overwriting
    // it.
    std::fseek(screen_, 0, SEEK_END);
    return text;
}

std::vector<std::string> OutboundTest::log_texts() const
{
    std::vector<std::string> texts;
    std::string content = read_file(path("fendo.log"));
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find("\r\n", start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 2;
        std::size_t text = line.find(" FENDO ");
        // The tag with its spaces is 7 characters long. In "+ 14:30 FENDO Ready" it is found at 7,
        // the text starts at 14, and the result is "+ Ready". Lines without the tag are skipped.
        if (text != std::string::npos)
            texts.push_back(line.substr(0, 1) + " " + line.substr(text + 7));
    }
    return texts;
}

std::vector<std::string> OutboundTest::names_in(const std::string& rel) const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path(rel)))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no particular order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
