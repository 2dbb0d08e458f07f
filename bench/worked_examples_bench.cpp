// A whole computation of each worked example of the model through the
// engine's JSON entry: request parsing, unit conversion, the procedure body,
// its check run and the answer's JSON text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/request.hpp"
#include "model/framework/model.hpp"

namespace {

struct Example {
  const char* key;
  const char* request;
};

const Example examples[] = {
    {"two_cable_equilibrium",
     R"({"key": "two_cable_equilibrium", "inputs": {"W": "500 N", "alpha": "30 deg", "beta": "45 deg"}})"},
    {"resultant_of_concurrent_forces",
     R"({"key": "resultant_of_concurrent_forces", "inputs": {"F": "3, 4", "theta": "0, 90"}})"},
    {"moment_of_a_force",
     R"({"key": "moment_of_a_force", "inputs": {"Fx": "100 N", "Fy": "200 N", "x": "2 m", "y": "1 m"}})"},
    {"truss_member_forces",
     R"({"key": "truss_member_forces", "inputs": {"nodes": "0 0; 4 0; 2 3", "members": "1-2, 2-3, 3-1",
         "pin": "1", "roller": "2", "loads": "3 0 -10"}})"},
    {"continuous_beam_three_moment",
     R"({"key": "continuous_beam_three_moment", "inputs": {"spans": "6, 6", "w": "10, 10"}})"},
    {"thin_walled_pressure_vessel",
     R"({"key": "thin_walled_pressure_vessel", "inputs": {"p": "2 MPa", "r": "500 mm", "t": "10 mm",
         "shape": "cylinder"}})"},
    {"thick_walled_cylinder",
     R"({"key": "thick_walled_cylinder", "inputs": {"pi": "100 MPa", "po": "0 MPa", "a": "50 mm", "b": "100 mm"}})"},
    {"shrink_fit_pressure",
     R"({"key": "shrink_fit_pressure", "inputs": {"delta": "0.02 mm", "R": "25 mm", "ro": "50 mm", "E": "207 GPa"}})"},
    {"rotating_disk_stresses",
     R"({"key": "rotating_disk_stresses", "inputs": {"rho": "7800 kg/m^3", "omega": "3000 rpm", "nu": "0.3",
         "ro": "250 mm", "ri": "50 mm"}})"},
};

void solve_example(benchmark::State& state, const Example& example) {
  const ov::core::Engine& engine = me::model();
  const std::string first = ov::core::solve_json(engine, example.request);
  if (first.find("\"outcome\":\"SOLVED\"") == std::string::npos) {
    std::cerr << example.key << ": " << first << '\n';
    std::abort();
  }
  for (auto _ : state) benchmark::DoNotOptimize(ov::core::solve_json(engine, example.request));
}

const int registered = [] {
  for (const Example& example : examples) benchmark::RegisterBenchmark(example.key, solve_example, example);
  return 0;
}();

}  // namespace
