// Table rows for the capability tests: a body called through its dispatch
// row, and a whole computation through the engine's JSON entry.
#pragma once

#include <string>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"
#include "model/tests/procedure_outcome.hpp"

namespace me::test {

// A body called with the arguments in the order of its inputs.
struct BodyCase {
  const char* key;
  const char* name;
  std::vector<ov::rt::Val> arguments;
  std::string expected;  // the outputs as compact JSON, or the error
};

inline std::string run(const BodyCase& c) {
  const DispatchEntry* entry = find_dispatch_entry(c.key);
  if (!entry || !entry->body) return "no body";
  Arguments arguments;
  for (const ov::rt::Val& v : c.arguments) arguments.push_back(v.value());
  return outcome(entry->body(arguments));
}

struct RequestCase {
  const char* request;
  const char* expected;  // "SOLVED " + the values, or the outcome and message
};

// The answer to a request: its outcome, then its values or its message.
inline std::string outcome_of(const char* request) {
  const auto answer = ov::json::parse(ov::core::solve_json(model(), request));
  if (!answer) return "unreadable answer";
  std::string out = answer->find("outcome")->as_string() + " ";
  if (const ov::json::Value* values = answer->find("values")) return out + ov::json::write(*values);
  return out + answer->find("message")->as_string();
}

}  // namespace me::test
