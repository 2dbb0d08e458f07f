// Reads one engine request (JSON) on standard input, solves it with the model
// and prints the response:
//
//   ov-solve <<< '{"key": "two_cable_equilibrium", "inputs": {"W": "500 N", "alpha": "30 deg", "beta": "45 deg"}}'
//
// With a file named on the command line, that knowledge base is loaded in
// place of the embedded one (its procedures still run through the model's
// dispatcher), so edited records can be tried without a rebuild.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: ov-solve [KNOWLEDGE_BASE.json] < request.json\n";
    return 2;
  }
  ov::core::Engine loaded;
  if (argc == 2) {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::cerr << "ov-solve: cannot open " << argv[1] << '\n';
      return 1;
    }
    std::ostringstream pack;
    pack << file.rdbuf();
    auto engine = ov::core::load_model_pack(pack.str());
    if (!engine) {
      std::cerr << "ov-solve: " << argv[1] << ": " << engine.error() << '\n';
      return 1;
    }
    loaded = *std::move(engine);
    loaded.native_hook = me::native_dispatch;
  }
  const ov::core::Engine& engine = argc == 2 ? loaded : me::model();
  std::ostringstream request;
  request << std::cin.rdbuf();
  std::cout << ov::core::solve_json(engine, request.str()) << '\n';
  return 0;
}
