// The committed golden tables under tests/oracles/golden/: each test reads
// its table's rows through golden_rows.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef OV_SOURCE_DIR
#error "a test that reads golden tables defines OV_SOURCE_DIR"
#endif

namespace ov::test {

// The rows of the table at this path below tests/oracles/golden/: its lines
// without the empty ones and the '#' comments. A table that cannot be read
// fails the calling test and gives no rows.
inline std::vector<std::string> golden_rows(std::string_view path) {
  const std::string full = std::string(OV_SOURCE_DIR) + "/tests/oracles/golden/" + std::string(path);
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "missing golden table " << full;
    return {};
  }
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') rows.push_back(std::move(line));
  }
  return rows;
}

}  // namespace ov::test
