// The knowledge base of the relation tests (fixtures/relation_kb.json): five
// relations (a product, a quadratic with two roots, a logarithmic growth law,
// a temperature sum with a sign rule and a default in degrees Celsius, a
// friction law through a tangent), one
// not marked dimensionally consistent, one without symbols, and procedures
// computed from their formulas.
#pragma once

#include <stdexcept>

#include "engine/tests/solve_fixture.hpp"

namespace ov::core::test_kb {

inline const Engine& relation_engine() {
  static const Engine engine = [] {
    auto loaded = load_model_pack(read_fixture("relation_kb.json"));
    if (!loaded) throw std::runtime_error("fixture does not load: " + loaded.error());
    return std::move(*loaded);
  }();
  return engine;
}

}  // namespace ov::core::test_kb
