/*
 * Gives each test an empty dupe directory and drives the dupe check through it the way a toss
 * does. Each call builds its own short-lived TIC, so whatever is remembered between calls lives in
 * the dupe code and its files, not in the fixture. cf.dupe_dir has to be set before the first
 * check. Files that appends kept open are closed after the test, and a failing close fails that
 * test.
 */
#include "dupe_fixture.h"

#include <filesystem>

#include "dupe/dupe_append.h"
#include "dupe/dupe_check.h"
#include "dupe/dupe_list.h"
#include "system/fixed_field.h"

void DupeTest::SetUp()
{
    std::filesystem::create_directory(tmp / "dupe");
    set_field(cf.dupe_dir, tmp / "dupe");
}

void DupeTest::TearDown()
{
    std::string failed;
    EXPECT_TRUE(close_dupe_files(&failed)) << failed;
}

namespace {

TicFile tic_of(const char* area_tag, const char* file_name, uint32_t crc)
{
    TicFile tic;
    set_field(tic.area_tag, area_tag);
    set_file_name(&tic, file_name);
    tic.crc = crc;
    return tic;
}

}  // namespace

int DupeTest::check(const char* area_tag, const char* file_name, uint32_t crc)
{
    TicFile tic = tic_of(area_tag, file_name, crc);
    if (is_dupe(&tic))
        return 1;
    // The result is dropped: 0 from here does not tell whether the line was stored.
    add_dupe(&tic);
    return 0;
}

int DupeTest::record(const char* area_tag, const char* file_name, uint32_t crc)
{
    TicFile tic = tic_of(area_tag, file_name, crc);
    return add_dupe(&tic);
}

int write_numbered_dupes(const std::string& path, int count, uint32_t stamp)
{
    DupeEntry* head = nullptr;
    // Counts down because entries go in at the head: for 3 the pushes are F3, F2, F1 and the list
    // reads F1, F2, F3.
    for (int n = count; n > 0; --n) {
        auto* entry = new DupeEntry;
        entry->file_name = "F" + std::to_string(n) + ".ZIP";
        entry->crc = static_cast<uint32_t>(n);
        entry->stamp = stamp;
        entry->next = head;
        head = entry;
    }
    return write_dupes(head, path);
}
