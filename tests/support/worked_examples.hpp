// Engine requests from the model's embedded data: the worked example of each
// capability whose body is built, as the manifest gives it, so tests and
// benchmarks cover a new capability as soon as its data and body exist.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/dispatch.hpp"

namespace me::test {

// The text of an engine request: the key and the inputs.
inline std::string request_text(std::string_view key, ov::json::Object inputs) {
  ov::json::Object request;
  request.push_back("key", ov::json::Value::string(std::string(key)));
  request.push_back("inputs", ov::json::Value::object(std::move(inputs)));
  return ov::json::write(ov::json::Value::object(std::move(request)));
}

struct WorkedExample {
  std::string key;
  ov::json::Object inputs;  // input symbol -> value text, in the manifest's order
  std::string request;
};

// The worked examples of the manifest's capabilities that have a built body,
// in the manifest's order; none when the manifest does not read.
inline std::vector<WorkedExample> worked_examples() {
  std::vector<WorkedExample> examples;
  const auto manifest = ov::json::parse(me::data::manifest_text());
  if (!manifest) return examples;
  for (const auto& [key, cap] : manifest->find("caps")->as_object().members()) {
    const me::DispatchEntry* entry = me::find_dispatch_entry(key);
    if (!entry || !entry->body) continue;
    ov::json::Object inputs;
    for (const auto& [symbol, pair] : cap.find("example")->as_object().members()) {
      const ov::json::Value& value = pair.as_array()[0];
      const std::string& unit = pair.as_array()[1].as_string();
      inputs.push_back(symbol, unit.empty() ? value : ov::json::Value::string(value.as_string() + " " + unit));
    }
    std::string request = request_text(key, inputs);
    examples.push_back({key, std::move(inputs), std::move(request)});
  }
  return examples;
}

// Every number of a value text ("0.5", "1, 2, 3") times the factor, the
// separators kept.
inline std::string scaled_text(const std::string& text, double factor) {
  std::string out;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end != p && (p == text.c_str() || std::strchr(", ;", p[-1]))) {
      out += ov::base::float_repr(x * factor);
      p = end;
    } else {
      out += *p++;
    }
  }
  return out;
}

}  // namespace me::test
