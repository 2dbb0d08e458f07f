// Reads one engine request (JSON) on standard input, computes it as the
// desktop's compute step does and prints the figures its figure step
// receives: a JSON array of objects with "slug", "title", "svg", "caption".
//
//   ov-figures <<< '{"key": "thin_walled_pressure_vessel", "inputs": {...}, "budget": 100, "ms": 0.5}'
#include <iostream>
#include <sstream>
#include <string>

#include "engine/figures/entry.hpp"
#include "model/framework/model.hpp"

int main(int argc, char**) {
  if (argc > 1) {
    std::cerr << "usage: ov-figures < request.json\n";
    return 2;
  }
  std::ostringstream request;
  request << std::cin.rdbuf();
  const ov::core::Engine& engine = me::model();
  ov::fig::compute_and_remember(engine, request.str());
  std::cout << ov::fig::figures_request(engine, request.str()) << '\n';
  return 0;
}
