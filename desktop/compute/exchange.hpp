// The one road from a capability page's form to the engine and back: the form
// is written as a request in JSON text, solved through the engine's JSON
// entry, and the response is read back into what the page shows.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <optional>

#include "desktop/data/page_data.hpp"
#include "engine/json/json.hpp"

namespace ov::core {
struct Engine;
}

namespace ov::desktop {

struct DesktopModel;

// One shown output.
struct OutputRow {
  std::string name;
  std::string meaning;
  std::string text;       // display text: 6 significant digits, "none", "true"/"false"
  std::string full_text;  // every digit, for copying
  std::string unit;       // empty when the unit is "1"
  friend bool operator==(const OutputRow&, const OutputRow&) = default;
};

// What a computation shows.
struct ComputeOutcome {
  std::string outcome;
  std::string message;
  std::vector<OutputRow> output_rows;  // empty unless solved
  std::string equation;                // empty unless solved
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double elapsed_ms = 0.0;  // the engine's side of the exchange only
  bool solved = false;
};

// The request text of a form: {"key":…,"inputs":{symbol: "value unit"…},
// "target":…}. A row is left out when it is the target or its value is blank;
// every value travels as a JSON string and the engine reads number and unit
// from it.
std::string request_text(const PageData& data);

// The typed value of a row's trimmed value text, as the explanation shows
// it: a boolean, a number, or else the text itself.
json::Value typed_value(const FormRow& row);

// The engine's JSON entry: a response text for every request text; one that
// is not JSON gets {"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: …"}.
// A solved answer is remembered on the calling thread for the figures.
std::string solve_request(const core::Engine& engine, std::string_view request);

// Computes a form on the calling thread: the outcome and the exact request
// text that was solved. Engine failures come back as outcomes; only a broken
// invariant throws.
std::pair<ComputeOutcome, std::string> compute(const DesktopModel& model, const PageData& data);

// "Computed in {} on this computer." time: two decimals below 1 ms, one below
// 100 ms, a whole number from there on, followed by " ms".
std::string elapsed_text(double ms);

}  // namespace ov::desktop
