// Reads one question in words with the model and prints the question result:
//
//   ov-ask 'Cantilever with a point load: L = 3 m, P = 5 kN, E = 200 GPa, I = 8e-6 m^4'
//   ov-ask --search 'torsion hollow shaft' [LIMIT]
//   ov-ask --kb KNOWLEDGE_BASE.json ...
//
// The question may also come on standard input.
// --search prints the search hits (limit 20 unless given). With --kb, that
// knowledge base is read in place of the embedded one (its procedures still
// run through the model's dispatcher), as ov-solve does.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ask/read_question.hpp"
#include "engine/ask/search.hpp"
#include "engine/json/json.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"

int main(int argc, char** argv) {
  const std::string usage =
      "usage: ov-ask [--kb KNOWLEDGE_BASE.json] [QUESTION]\n"
      "       ov-ask [--kb KNOWLEDGE_BASE.json] --search QUERY [LIMIT]\n";
  std::vector<std::string> args(argv + 1, argv + argc);
  ov::core::Engine loaded;
  bool use_loaded = false;
  if (args.size() >= 2 && args[0] == "--kb") {
    std::ifstream file(args[1], std::ios::binary);
    if (!file) {
      std::cerr << "ov-ask: cannot open " << args[1] << '\n';
      return 1;
    }
    std::ostringstream pack;
    pack << file.rdbuf();
    auto engine = ov::core::load_model_pack(pack.str());
    if (!engine) {
      std::cerr << "ov-ask: " << args[1] << ": " << engine.error() << '\n';
      return 1;
    }
    loaded = *std::move(engine);
    loaded.native_hook = me::native_dispatch;
    use_loaded = true;
    args.erase(args.begin(), args.begin() + 2);
  }
  const ov::core::Engine& model = use_loaded ? loaded : me::model();
  if (!args.empty() && args[0] == "--search") {
    if (args.size() < 2 || args.size() > 3) {
      std::cerr << usage;
      return 2;
    }
    const std::size_t limit = args.size() == 3 ? std::strtoull(args[2].c_str(), nullptr, 10) : 20;
    std::cout << ov::ask::search_capabilities(model, args[1], limit) << '\n';
    return 0;
  }
  if (args.size() > 1) {
    std::cerr << usage;
    return 2;
  }
  std::string question;
  if (args.size() == 1) {
    question = args[0];
  } else {
    std::ostringstream in;
    in << std::cin.rdbuf();
    question = in.str();
  }
  std::cout << ov::json::write(ov::ask::read_question(model, question)) << '\n';
  return 0;
}
