// Typed formulas: every text reads to an expression or a message, and an
// expression that reads prints.
#include "engine/runtime/expr_reader.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto expr = ov::sym::read_expression(ov::fuzz::as_text(data, size));
  if (!expr) {
    require(!expr.error().empty(), "a formula that does not read has a message");
    return 0;
  }
  require(!ov::sym::expr_str(*expr).empty(), "an expression prints");
  return 0;
}
