// The model catalog and the model manifest, the two JSON texts the desktop
// carries beside the engine's knowledge base.
//
// The catalog names the model, its topics and its capabilities in display
// order; the manifest holds what the pages show of each capability and the
// explanation texts. Each is read once per process into read-only records that
// every thread shares.
//
// Both texts are read by the same record rules. A record is a JSON object
// whose members may come in any order (unknown members are read past), or a
// JSON array of its field values in declared order. A repeated member, a
// missing required member, a wrong type or a wrong count is an error, described
// in the words "missing field `id`", "invalid type: null, expected a string",
// "invalid length 1, expected struct IndexTopic with 2 elements".
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/json/json.hpp"

namespace ov::desktop {

struct DesktopModel;

// One capability of a catalog topic: its key, its name and its kind
// ("procedure" for every capability of this model).
struct CatalogCapability {
  std::string key;
  std::string name;
  std::string kind;
  friend bool operator==(const CatalogCapability&, const CatalogCapability&) = default;
};

struct IndexTopic {
  std::string name;
  std::vector<CatalogCapability> caps;  // display order
};

// One catalog entry. All six fields are required.
struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;  // display order
};

// One run of the plain equation: its text and its style (0 normal,
// 1 superscript, 2 subscript).
struct EqRun {
  std::string text;
  std::uint8_t style = 0;
  friend bool operator==(const EqRun&, const EqRun&) = default;
};

// An output as the pages show it. Absent members read as empty text.
struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;  // SI unit; empty when the symbol fixes it or it has none
  friend bool operator==(const Output&, const Output&) = default;
};

// A capability's explanation texts, with {in:...} and {out:...} placeholders.
struct Explain {
  std::string short_text;  // member "short"
  std::string standard;
};

// One input of the worked example: the value text and the unit text.
struct ExampleValue {
  std::string value;
  std::string unit;
};

// Hashing that lets the maps below be searched with a string_view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// What the pages know of one capability. Only `name` is required; every other
// field keeps its empty value when its member is absent. Maths trees and
// conditions stay JSON values exactly as read.
struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::optional<json::Value> math;  // null in the text means none
  std::vector<json::Value> conditions;
  std::vector<std::optional<json::Value>> cond_math;  // per condition; none when shown as text only
  std::vector<Output> outputs;
  std::string question;
  std::optional<std::string> target;  // null in the text means none
  TextMap<ExampleValue> example;      // input symbol -> value and unit text
};

// The manifest record. A text that fails to read gives the empty manifest.
struct ModelManifest {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  TextMap<CapData> caps;     // capability key -> record
  TextMap<Explain> explain;  // capability key -> explanation texts
};

// The model this executable carries.
inline constexpr std::string_view model_id = "mechanical_engineering";

// Reads a catalog text: every entry, in order. The error is the reader's
// description (a JSON syntax error with its position, or a record error).
std::expected<std::vector<IndexModel>, std::string> read_catalog(std::string_view text);
// The same for a document already parsed.
std::expected<std::vector<IndexModel>, std::string> read_catalog(const json::Value& document);

// The entries of a catalog text whose id is this model's. A text that fails to
// read is a broken invariant of the program's own data: it throws
// std::logic_error "the bundled index is valid: {description}".
std::vector<IndexModel> catalog_from_text(std::string_view text);

// The embedded catalog's entries for this model (one), built on the first call
// and shared read-only for the rest of the process. A corrupt embedded catalog
// throws on the first call, which comes from the main thread at start-up, and
// so ends the program there.
const std::vector<IndexModel>& load_catalog();

// Reads a manifest text into its record.
std::expected<ModelManifest, std::string> read_manifest(std::string_view text);
// The same for a document already parsed.
std::expected<ModelManifest, std::string> read_manifest(const json::Value& document);

// The manifest of a manifest text, or the empty manifest when it fails to read.
ModelManifest manifest_from_text(std::string_view text);

// The manifest of a model of the model table, read from its manifest text on
// the first call for that model and shared read-only afterwards.
const ModelManifest& load_manifest(const DesktopModel& model);

// Lookups on the catalog records.
// The first entry with this id, or nullptr.
const IndexModel* find_model(std::span<const IndexModel> catalog, std::string_view id);
// The name of the first topic that lists the key; empty when none does.
std::string_view topic_name_of(const IndexModel& model, std::string_view key);
// The number of capabilities over all topics.
std::size_t capability_count(const IndexModel& model);

}  // namespace ov::desktop
