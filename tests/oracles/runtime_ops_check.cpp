// Compares the runtime's operators and built-ins with CPython's answers read
// from stdin (rows written by runtime_ops.py). Prints the first mismatches
// and a count per operation, and exits non-zero on any mismatch, on a
// malformed row, or when the sample does not end with its "end <count>" line.
#include <iostream>
#include <map>
#include <string>

#include "tests/oracles/oracle_check.hpp"
#include "tests/oracles/runtime_ops_record.hpp"

int main() {
  std::map<std::string, long> per_op;
  std::map<std::string, long> mismatches_per_op;
  const int status = ov::oracle::check_sample([&](const std::string& line) -> std::string {
    const auto row = ov::rt::oracle::read_row(line);
    if (!row) return "malformed row";
    ++per_op[row->op];
    std::string problem = ov::rt::oracle::check_row(*row);
    if (!problem.empty()) ++mismatches_per_op[row->op];
    return problem;
  });
  for (const auto& [op, count] : per_op) {
    std::cout << "  " << op << ": " << count << " rows, " << mismatches_per_op[op] << " mismatches\n";
  }
  return status;
}
