// A log file in a fresh temporary directory, with the switches of cf.log_levels all off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points cf.log_path at `name` in the temporary directory and opens the log.
    void open_at(const std::string& name = "fendo.log");
    // The lines of the log file as stored (CR LF split off; a missing CR fails the test).
    std::vector<std::string> log_lines(const std::string& name = "fendo.log") const;

    TempDir dir;
};
