// The reading side of a differential run: a framed sample ("seed <n> <mode>",
// rows, "end <count>") from standard input, each row checked by the caller.
#pragma once

#include <functional>
#include <iostream>
#include <string>

namespace ov::oracle {

// Checks every row with `check_row` (an empty answer means the row agrees),
// prints the first mismatches and a summary, and returns the exit code: 1 for
// a mismatch or a sample cut short, else 0.
inline int check_sample(const std::function<std::string(const std::string&)>& check_row) {
  std::ios::sync_with_stdio(false);
  std::string seed = "(none)";
  std::string line;
  long rows = 0;
  long mismatches = 0;
  long declared_end = -1;
  while (std::getline(std::cin, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("seed ")) {
      seed = line.substr(5);
      continue;
    }
    if (line.starts_with("end ")) {
      declared_end = std::stol(line.substr(4));
      continue;
    }
    ++rows;
    const std::string problem = check_row(line);
    if (problem.empty()) continue;
    if (++mismatches <= 20) std::cout << "MISMATCH " << line.substr(0, 300) << "\n    " << problem.substr(0, 300) << "\n";
  }
  std::cout << rows << " rows, " << mismatches << " mismatches (seed " << seed << ")\n";
  if (declared_end != rows) {
    std::cout << "the sample is incomplete: " << rows << " rows read, the generator declared " << declared_end
              << "\n";
    return 1;
  }
  if (mismatches != 0) {
    std::cout << "rerun with OV_ORACLE_SEED=" << seed.substr(0, seed.find(' ')) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ov::oracle
