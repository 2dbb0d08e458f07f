// The data every capability page starts from: one form row per input of the
// capability, prefilled with the manifest's worked example.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::core {
struct Engine;
}

namespace ov::desktop {

// One input of a capability's form.
struct FormRow {
  std::string symbol;
  std::string meaning;       // the row's label
  std::string default_unit;  // display unit of the input's kind; empty for a plain number
  std::string kind;          // declared type: "number", "integer", "vector", "matrix", "choice", "edges", "boolean"
  std::vector<std::string> choices;
  std::string value;  // edited by the form
  std::string unit;   // edited by the form
  std::string example_value;
  std::string example_unit;
  bool required = false;
  friend bool operator==(const FormRow&, const FormRow&) = default;
};

// A page's form data.
struct PageData {
  std::string key;
  std::vector<FormRow> rows;  // in the knowledge base's order of the inputs
  std::optional<std::string> target;
  std::optional<std::string> example_target;
  std::string model;
  bool choose_target = false;
  friend bool operator==(const PageData&, const PageData&) = default;
};

// A row sends its unit only when its kind has a display unit other than "1".
bool row_takes_unit(const FormRow& row);

// The form data of a capability at its worked example, or none when the key
// names no procedure of the model. Any thread.
std::optional<PageData> capability_inputs(std::string_view key);

// The display unit of the quantity kind of that name; empty when the engine
// has no such kind (always so for "number").
std::string kind_unit(const core::Engine& engine, std::string_view kind);

}  // namespace ov::desktop
