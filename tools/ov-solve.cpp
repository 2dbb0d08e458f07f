// Reads one engine request (JSON) on standard input, solves it and prints the
// response. The knowledge base comes from the file named on the command line;
// its native procedures are answered by a stand-in that returns every given
// input as an output of the same name, so the checks and conversions of the
// engine can be tried by hand:
//
//   ov-solve engine/tests/fixtures/solve_kb.json <<< '{"key": "plate_stress", "inputs": {"F": "2 kN"}}'
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"

namespace {

using namespace ov::core;
namespace rt = ov::rt;

// Every input back as an output, quantities as their SI value, in name order.
// As the model's check does, an output that is not a finite number fails the
// check (residual +inf) rather than being shown as null.
NativeResult echo_inputs(std::string_view, const InputMap& inputs) {
  NativeResult::Ok ok;
  for (const auto& [name, value] : inputs) {
    if (const double* x = std::get_if<double>(&value); x && !std::isfinite(*x)) {
      ok.residual = std::numeric_limits<double>::infinity();
    }
    ok.outputs.emplace_back(name, rt::value_to_json(rt::value_from_input(value)));
  }
  std::sort(ok.outputs.begin(), ok.outputs.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return {std::move(ok)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ov-solve KNOWLEDGE_BASE.json < request.json\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "ov-solve: cannot open " << argv[1] << '\n';
    return 1;
  }
  std::ostringstream pack;
  pack << file.rdbuf();
  auto engine = load_model_pack(pack.str());
  if (!engine) {
    std::cerr << "ov-solve: " << argv[1] << ": " << engine.error() << '\n';
    return 1;
  }
  engine->native_hook = echo_inputs;
  std::ostringstream request;
  request << std::cin.rdbuf();
  std::cout << solve_json(*engine, request.str()) << '\n';
  return 0;
}
