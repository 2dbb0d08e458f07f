// Unit texts: every text reads to a unit or a message, and a unit that reads
// takes values to SI by a finite, positive factor and a finite offset.
#include <cmath>

#include "engine/core/units.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto unit = ov::core::parse_unit(ov::fuzz::as_text(data, size));
  if (!unit) {
    require(!unit.error().empty(), "a unit that does not read has a message");
    return 0;
  }
  require(std::isfinite(unit->scale) && unit->scale > 0, "a unit's factor is finite and positive");
  require(std::isfinite(unit->offset), "a unit's offset is finite");
  return 0;
}
