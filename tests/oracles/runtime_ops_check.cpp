// Compares the runtime's operators and built-ins with CPython's answers read
// from stdin (rows written by runtime_ops.py). Prints the first mismatches
// and exits non-zero on any mismatch, on a malformed row, or when the sample
// does not end with its "end <count>" line.
#include <iostream>
#include <map>
#include <string>

#include "tests/oracles/runtime_ops_record.hpp"

int main() {
  std::string seed = "(none)";
  std::string line;
  long rows = 0;
  long mismatches = 0;
  long malformed = 0;
  long declared_end = -1;
  std::map<std::string, long> per_op;
  std::map<std::string, long> mismatches_per_op;
  while (std::getline(std::cin, line)) {
    if (line.starts_with("seed ")) {
      seed = line.substr(5);
      continue;
    }
    if (line.starts_with("end ")) {
      declared_end = std::stol(line.substr(4));
      continue;
    }
    if (!ov::rt::oracle::is_row_line(line)) continue;
    ++rows;
    const auto row = ov::rt::oracle::read_row(line);
    if (!row) {
      if (++malformed <= 5) std::cout << "MALFORMED " << line << "\n";
      continue;
    }
    ++per_op[row->op];
    const std::string problem = ov::rt::oracle::check_row(*row);
    if (problem.empty()) continue;
    ++mismatches_per_op[row->op];
    if (++mismatches <= 30) std::cout << "MISMATCH " << line << "\n    " << problem << "\n";
  }
  for (const auto& [op, count] : per_op) {
    std::cout << "  " << op << ": " << count << " rows, " << mismatches_per_op[op] << " mismatches\n";
  }
  std::cout << rows << " rows, " << mismatches << " mismatches, " << malformed << " malformed (seed " << seed
            << ")\n";
  if (declared_end != rows) {
    std::cout << "the sample is incomplete: " << rows << " rows read, the generator declared " << declared_end
              << "\n";
    return 1;
  }
  if (mismatches != 0 || malformed != 0) {
    std::cout << "rerun with OV_ORACLE_SEED=" << seed.substr(0, seed.find(' ')) << "\n";
    return 1;
  }
  return 0;
}
