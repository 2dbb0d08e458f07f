// Reads one question in words with the model and prints the question result
// as the reader writes it (members in the record's order, the engine's
// answer under "answer" when the question was answered):
//
//   ov-ask 'What torque can a 50 mm solid shaft carry if the shear stress may reach 60 MPa?'
//   echo 'hoop stress, p = 2 MPa, r = 500 mm, t = 10 mm, thin cylinder' | ov-ask
//   ov-ask --search 'torsion hollow shaft' [LIMIT]
//   ov-ask --kb KNOWLEDGE_BASE.json ...
//
// The question comes on standard input unless it is given as an argument.
// --search prints the keys of the search hits, best first, as a JSON array
// (limit 60 unless given). With --kb, that knowledge base is read in place of
// the embedded one (its procedures still run through the model's
// dispatcher), as ov-solve does. OV_ASK_DEBUG=1 traces the readings.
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
    const std::size_t limit = args.size() == 3 ? std::strtoull(args[2].c_str(), nullptr, 10) : 60;
    const auto hits = ov::json::parse(ov::ask::search_capabilities(model, args[1], limit));
    ov::json::Array keys;
    if (hits && hits->is_array())
      for (const ov::json::Value& hit : hits->as_array())
        if (const ov::json::Value* key = hit.find("key")) keys.push_back(*key);
    std::cout << ov::json::write(ov::json::Value::array(std::move(keys))) << '\n';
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
