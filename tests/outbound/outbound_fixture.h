// A node with a Binkley-style outbound in a fresh temporary directory: we are 2:280/1 (and
// 3:633/1), the main outbound is "out" for zone 2, screen text and the log are captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/address.h"
#include "support/temp_dir.h"

// Parses `text` as an address; fails the test when it is not one.
Address addr_of(const char* text);

class OutboundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a domain record with `outbound` relative to the temporary directory.
    void add_domain(const char* name, int zone, const std::string& outbound);
    // Creates the directory `rel` (relative to the temporary directory).
    void make_dir(const std::string& rel) const;
    // The absolute path of `rel` inside the temporary directory.
    std::string path(const std::string& rel) const { return dir / rel; }
    // What the program has shown so far: window rows and text printed without a window.
    std::string screen() const;
    // The texts of the log lines (marker and time stamp removed), "marker text" each.
    std::vector<std::string> log_texts() const;
    // The names in the directory `rel`, sorted.
    std::vector<std::string> names_in(const std::string& rel) const;

    TempDir dir;

private:
    FILE* screen_ = nullptr;
    std::filesystem::path old_dir_;
};
