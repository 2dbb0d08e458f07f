// Solves the rows of relation_roots.py against the relation knowledge base of
// the engine tests (its path is the one argument) and compares each answer
// with mpmath's root: SOLVED, with the value to 1e-12 relative.
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "tests/oracles/oracle_check.hpp"
#include "tests/support/text_fields.hpp"

namespace {

namespace json = ov::json;

std::string check_row(const ov::core::Engine& engine, const std::string& line) {
  const auto fields = ov::test::split_fields(line, '\t');
  if (fields.size() != 4) return "malformed row";
  const std::string request =
      R"({"key": ")" + fields[0] + R"(", "inputs": )" + fields[1] + R"(, "target": ")" + fields[2] + R"("})";
  const std::string text = ov::core::solve_json(engine, request);
  const auto answer = json::parse(text);
  if (!answer) return "unreadable answer " + text;
  if (answer->find("outcome")->as_string() != "SOLVED") return text;
  const double value = std::stod(answer->find("value")->number_text());
  const double expected = std::stod(fields[3]);
  if (std::fabs(value - expected) > 1e-12 * std::fabs(expected)) {
    return "value " + answer->find("value")->number_text() + ", expected " + fields[3];
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: oracle_relation_roots_check KNOWLEDGE_BASE.json < rows\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  auto engine = ov::core::load_model_pack(text.str());
  if (!engine) {
    std::cerr << argv[1] << ": " << engine.error() << "\n";
    return 2;
  }
  return ov::oracle::check_sample([&](const std::string& line) { return check_row(*engine, line); });
}
