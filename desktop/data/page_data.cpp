/*
 * Builds a capability page's form from the engine's procedure inputs, taking each row's display
 * unit from the engine's quantity kinds and prefilling value and unit from the manifest's worked
 * example. The engine decides whether a key has a page; the manifest only supplies example values.
 */
#include "desktop/data/page_data.hpp"

#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "engine/core/knowledge_base.hpp"
#include "model/framework/model.hpp"

namespace ov::desktop {

// An empty unit (a plain number) and the unit "1" both mean the row sends no unit text.
bool row_takes_unit(const FormRow& row) { return !row.default_unit.empty() && row.default_unit != "1"; }

std::string kind_unit(const core::Engine& engine, std::string_view kind) {
  const core::Kind* found = engine.find_kind(kind);
  return found != nullptr ? found->unit : std::string();
}

// The knowledge base of this model has no relations, and its relation
// records carry no variables: a capability is always a procedure here.
std::optional<PageData> capability_inputs(std::string_view key) {
  const core::Engine& engine = me::model();
  const ModelManifest& manifest = load_manifest(desktop_model());
  const auto record = manifest.caps.find(key);
  // A key absent from the manifest still gets a page when the procedure exists; its rows then
  // carry no example values.
  const CapData* cap = record != manifest.caps.end() ? &record->second : nullptr;

  const core::Procedure* procedure = engine.find_procedure_by_key(key);
  if (procedure == nullptr) return std::nullopt;

  PageData data{.key = std::string(key), .model = std::string(model_id)};
  data.rows.reserve(procedure->inputs.size());
  for (const core::InputSpec& input : procedure->inputs) {
    FormRow row{
        .symbol = input.symbol,
        .meaning = input.meaning,
        .default_unit = kind_unit(engine, input.kind),
        .kind = input.type.empty() ? "number" : input.type,
        .choices = input.choices,
        .required = input.required,
    };
    // The example's unit replaces the kind's unit only when it is non-empty; e.g. kind unit "m"
    // with example value "2" and unit "" gives value "2", unit "m".
    row.unit = row.default_unit;
    if (cap != nullptr) {
      if (const auto example = cap->example.find(input.symbol); example != cap->example.end()) {
        row.value = example->second.value;
        if (!example->second.unit.empty()) row.unit = example->second.unit;
      }
    }
    // The example pair keeps the prefilled state apart from value and unit, which the form edits.
    row.example_value = row.value;
    row.example_unit = row.unit;
    data.rows.push_back(std::move(row));
  }
  return data;
}

}  // namespace ov::desktop
