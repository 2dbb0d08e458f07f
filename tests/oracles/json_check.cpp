// Reads oracle records (json_record.hpp) from standard input and reports every
// document on which our JSON reader or writer disagrees with CPython. Exits 1
// when any does, or when no record arrived.
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/oracles/json_record.hpp"

int main() {
  using namespace ov::json::oracle;
  std::size_t read = 0, valid = 0, failures = 0, malformed = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty() || line.front() == '#') continue;
    auto record = read_record(line);
    if (!record) {
      ++malformed;
      continue;
    }
    ++read;
    if (record->valid) ++valid;
    if (auto problem = disagreement(*record)) {
      if (++failures <= 20)
        std::cout << record->name << ": " << escape_field(record->document) << "\n  " << *problem << "\n";
    }
  }
  std::cout << read << " documents (" << valid << " valid, " << read - valid << " invalid), " << failures
            << " disagreements, " << malformed << " malformed lines\n";
  return failures == 0 && malformed == 0 && read > 0 ? 0 : 1;
}
