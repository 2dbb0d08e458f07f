// The small knowledge base of the solve tests (fixtures/solve_kb.json) and a
// stand-in native procedure for its capabilities.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/core/knowledge_base.hpp"
#include "tests/support/numbers.hpp"

namespace ov::core::test_kb {

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(OV_SOURCE_DIR) + "/engine/tests/fixtures/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline double float_input(const InputMap& inputs, const std::string& symbol, double fallback) {
  auto found = inputs.find(symbol);
  if (found == inputs.end()) return fallback;
  const double* x = std::get_if<double>(&found->second);
  return x ? *x : fallback;
}

// plate_stress: sigma = F/(b*t), sigma_max = k*sigma. Negative k values pick
// the other results a native procedure can give:
//   -1 a validation message, -2 not handled, -3 a residual of exactly 1e-9,
//   -4 the next residual above it, -5 a NaN residual, -6 a list as the
//   primary output, -7 the range message.
inline NativeResult fake_native(std::string_view key, const InputMap& inputs) {
  using Ok = NativeResult::Ok;
  auto number = [](double x) { return json::Value::number(x); };
  if (key == "plate_stress") {
    const double k = float_input(inputs, "k", 1.0);
    if (k == -1) return {NativeResult::Error{"Poisson's ratio must lie in [0, 0.5)"}};
    if (k == -2) return {NativeResult::NotHandled{}};
    if (k == -7) return {NativeResult::Error{std::string(range_message)}};
    const double sigma = float_input(inputs, "F", 0) / (float_input(inputs, "b", 0) * float_input(inputs, "t", 0));
    double residual = 0.0;
    if (k == -3) residual = 1e-9;
    if (k == -4) residual = std::nextafter(1e-9, 1.0);
    if (k == -5) residual = ov::test::nan;
    json::Value peak = number(std::fabs(k) * sigma);
    if (k == -6) peak = json::Value::array({number(sigma), number(2 * sigma)});
    return {Ok{{{"sigma", number(sigma)}, {"sigma_max", peak}, {"note", json::Value::string("ok")}}, residual}};
  }
  if (key == "heating") {
    return {Ok{{{"T2", number(float_input(inputs, "T1", 0) + float_input(inputs, "dT", 0))}}, 0.0}};
  }
  if (key == "gap_check") {
    return {Ok{{{"g", number(float_input(inputs, "a", 0) - float_input(inputs, "b", 0))}}, 0.0}};
  }
  if (key == "no_inputs") return {Ok{{{"c", json::Value::integer(1)}}, 0.0}};
  return {NativeResult::NotHandled{}};
}

// The fixture's engine with the stand-in hook set.
inline const Engine& fixture_engine() {
  static const Engine engine = [] {
    auto loaded = load_model_pack(read_fixture("solve_kb.json"));
    if (!loaded) throw std::runtime_error("fixture does not load: " + loaded.error());
    Engine e = std::move(*loaded);
    e.native_hook = fake_native;
    return e;
  }();
  return engine;
}

}  // namespace ov::core::test_kb
