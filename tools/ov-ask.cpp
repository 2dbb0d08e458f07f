// Reads one question in words with the model and prints the question result:
//
//   ov-ask 'Cantilever with a point load: L = 3 m, P = 5 kN, E = 200 GPa, I = 8e-6 m^4'
//   ov-ask --search 'torsion hollow shaft' [LIMIT]
//
// The question may also come on standard input. A question that repeats the
// knowledge base's documented forms is read and answered; for any other
// question the general reader is not built yet: the tool says so on standard
// error, prints the closest capabilities of the search and exits with 1.
// --search prints the search hits (limit 20 unless given).
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/ask/question_result.hpp"
#include "engine/ask/search.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"

int main(int argc, char** argv) {
  const std::string usage = "usage: ov-ask [QUESTION] | ov-ask --search QUERY [LIMIT]\n";
  if (argc >= 2 && std::string(argv[1]) == "--search") {
    if (argc < 3 || argc > 4) {
      std::cerr << usage;
      return 2;
    }
    const std::size_t limit = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 20;
    std::cout << ov::ask::search_capabilities(me::model(), argv[2], limit) << '\n';
    return 0;
  }
  if (argc > 2) {
    std::cerr << usage;
    return 2;
  }
  std::string question;
  if (argc == 2) {
    question = argv[1];
  } else {
    std::ostringstream in;
    in << std::cin.rdbuf();
    question = in.str();
  }
  const auto result = ov::ask::read_question_by_forms(me::model(), question);
  if (result) {
    std::cout << ov::json::write(*result) << '\n';
    return 0;
  }
  std::cerr << "ov-ask: no documented form matches this question, and the general reader is not built yet\n";
  std::cout << ov::ask::search_capabilities(me::model(), question, 6) << '\n';
  return 1;
}
