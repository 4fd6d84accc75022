// Node passwords that a TIC cannot carry.
#pragma once

#include <string>
#include <vector>

#include "core/node.h"
#include "core/tic_file.h"

// The characters of a TIC's Pw field.
constexpr std::size_t TIC_PASSWORD_MAX = sizeof TicFile::pw - 1;

// Adds a warning for each node whose password is longer than a TIC's Pw field: no TIC from it
// can carry it, so none is accepted.
void check_passwords(const NodeRecord* nodes, std::vector<std::string>& warnings);
