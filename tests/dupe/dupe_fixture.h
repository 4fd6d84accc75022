// A fresh dupe directory per test, set as cf.dupe_dir, and TIC records to check against it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/config.h"
#include "core/tic_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

class DupeTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Closes the dupe files that the test's appends kept open.
    void TearDown() override;

    // The path of a file in the dupe directory.
    std::string dupe_path(const std::string& name) const { return tmp / ("dupe/" + name); }
    // What the toss does for a TIC of `area_tag` announcing `file_name` with `crc`: is_dupe,
    // and for a new file add_dupe once it is placed. Returns is_dupe's answer.
    static int check(const char* area_tag, const char* file_name, uint32_t crc);
    // add_dupe alone for such a TIC.
    static int record(const char* area_tag, const char* file_name, uint32_t crc);

    TempDir tmp;
};

// Writes a dupe list of `count` entries "F<n>.ZIP" with CRC n and stamp `stamp` to `path`.
int write_numbered_dupes(const std::string& path, int count, uint32_t stamp);
