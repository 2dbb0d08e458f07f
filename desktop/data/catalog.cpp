/*
 * Reads the bundled catalog and the model manifests from JSON into desktop records, with every
 * failure carried as error text. Small readers each return an expected. read_record drives a
 * static table of Field entries per record type and accepts either an object or a positional
 * array. parse_text keeps repeated members so a record can refuse a duplicated field. load_catalog
 * caches, once per process, the catalog entries whose id is model_id, throwing if the bundled text
 * does not read. load_manifest parses each table model's manifest on first use and falls back to a
 * default-constructed manifest when reading fails.
 */
#include "desktop/data/catalog.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "desktop/data/desktop_model.hpp"
#include "model/data/embedded.hpp"

namespace ov::desktop {
namespace {

using json::Value;
using Error = std::string;
// A read gives either the value or the text of the first error met.
template <class T>
using Read = std::expected<T, Error>;
using Status = std::expected<void, Error>;

std::unexpected<Error> fail(Error text) { return std::unexpected(std::move(text)); }

// ---------------------------------------------------------------------------
// Error descriptions

bool is_integer_literal(std::string_view text) { return text.find_first_of(".eE") == std::string_view::npos; }

// How a description names a value of the wrong type.
std::string describe(const Value& value) {
  // A number is judged from the text it was written with, so 1 is described as an integer and 1.0
  // as floating point. A string is shown quoted with JSON escaping.
  switch (value.type()) {
    case Value::Type::Null:
      return "null";
    case Value::Type::Bool:
      return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Type::Number:
      return (is_integer_literal(value.number_text()) ? "integer `" : "floating point `") + value.number_text() + "`";
    case Value::Type::String: {
      std::string text = "string ";
      json::write_string(text, value.as_string());
      return text;
    }
    case Value::Type::Array:
      return "sequence";
    case Value::Type::Object:
      return "map";
  }
  // Reached only for a type value outside the listed cases.
  return "value";
}

// Example: a number where text is wanted reads "invalid type: integer `3`, expected a string".
std::unexpected<Error> invalid_type(const Value& value, std::string_view expected) {
  return fail("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

std::unexpected<Error> invalid_length(std::size_t length, std::string_view expected) {
  return fail("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

// ---------------------------------------------------------------------------
// Values

Read<std::string> read_text(const Value& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.as_string();
}

// A text where null means none.
Read<std::optional<std::string>> read_optional_text(const Value& value) {
  // Null is not an error here; any other non-string fails through read_text.
  if (value.is_null()) return std::nullopt;
  Read<std::string> text = read_text(value);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::move(*text);
}

// Any JSON value, kept as read.
Read<Value> read_any(const Value& value) { return value; }

// Any JSON value where null means none.
Read<std::optional<Value>> read_optional_any(const Value& value) {
  if (value.is_null()) return std::nullopt;
  return value;
}

// A style of a plain equation run: an integer from 0 to 255.
Read<std::uint8_t> read_style(const Value& value) {
  // The number must be written without '.', e or E, so 2.0 fails as "invalid type: floating point
  // `2.0`, expected u8".
  if (!value.is_number() || !is_integer_literal(value.number_text())) return invalid_type(value, "u8");
  const std::string& text = value.number_text();
  // "-0" is accepted as 0. from_chars into unsigned stops at any other leading '-', so "-1" fails.
  if (text == "-0") return std::uint8_t{0};
  unsigned style = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), style);
  // Example: "300" fails as "invalid value: integer `300`, expected u8", as does a number too
  // large for unsigned.
  if (error != std::errc{} || end != text.data() + text.size() || style > 255)
    return fail("invalid value: integer `" + text + "`, expected u8");
  return static_cast<std::uint8_t>(style);
}

// The item type of the expected that a reader returns.
template <class Reader>
using ItemOf = typename std::invoke_result_t<Reader, const Value&>::value_type;

template <class Reader>
Read<std::vector<ItemOf<Reader>>> read_list(const Value& value, Reader read_item) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<ItemOf<Reader>> items;
  items.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) {
    auto item = read_item(element);
    // The first failing element's error is returned as is, without its position.
    if (!item) return std::unexpected(std::move(item.error()));
    items.push_back(std::move(*item));
  }
  return items;
}

// A map keyed by text; a key given twice keeps its last value.
template <class Reader>
Read<TextMap<ItemOf<Reader>>> read_map(const Value& value, Reader read_item) {
  if (!value.is_object()) return invalid_type(value, "a map");
  TextMap<ItemOf<Reader>> map;
  for (const json::Member& member : value.as_object().members()) {
    auto item = read_item(member.value);
    if (!item) return std::unexpected(std::move(item.error()));
    // insert_or_assign makes the last value of a repeated key win.
    map.insert_or_assign(member.key, std::move(*item));
  }
  return map;
}

// The items of an array that must hold exactly `count` values.
Read<const json::Array*> read_tuple(const Value& value, std::size_t count) {
  const std::string expected = "a tuple of size " + std::to_string(count);
  if (!value.is_array()) return invalid_type(value, expected);
  if (value.as_array().size() != count) return invalid_length(value.as_array().size(), expected);
  // The pointer points into the given value, so it is valid only while that value lives.
  return &value.as_array();
}

// ---------------------------------------------------------------------------
// Records

template <class Record>
struct Field {
  std::string_view name;
  bool required;
  // The reader of one field, which writes the parsed value into the record or returns the error.
  Status (*read)(const Value& value, Record& record);
};

template <class T>
Status store(T& slot, Read<T> read) {
  // The slot is left untouched when the read failed.
  if (!read) return std::unexpected(std::move(read.error()));
  slot = std::move(*read);
  return {};
}

// Reads a record given as an object of named members or as an array of its
// field values in declared order. Fields that are not given keep the values
// of a default-constructed record.
template <class Record, std::size_t N>
Read<Record> read_record(const Value& value, std::string_view record_name, const Field<Record> (&fields)[N]) {
  Record record{};
  if (value.is_object()) {
    // seen[i] marks field i as given, both to refuse a repeat and to check the required fields
    // afterwards.
    bool seen[N] = {};
    for (const json::Member& member : value.as_object().members()) {
      const auto* field = std::find_if(fields, fields + N, [&](const Field<Record>& f) { return f.name == member.key; });
      // Unknown members are skipped without error.
      if (field == fields + N) continue;  // a member the record does not know
      const std::size_t index = static_cast<std::size_t>(field - fields);
      // This check works only because parse_text keeps repeated members apart.
      if (seen[index]) return fail("duplicate field `" + member.key + "`");
      seen[index] = true;
      if (Status read = field->read(member.value, record); !read) return std::unexpected(std::move(read.error()));
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].required && !seen[i]) return fail("missing field `" + std::string(fields[i].name) + "`");
    }
    return record;
  }
  if (value.is_array()) {
    const json::Array& items = value.as_array();
    // In array form, field i reads item i. A shorter array leaves missing optional fields at their
    // defaults, but a missing required field fails. A longer array fails only after the first N
    // items have been read, so an Output given four items reports "invalid length 4, expected
    // struct Output with 3 elements".
    const std::string expected = "struct " + std::string(record_name) + " with " + std::to_string(N) + " elements";
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= items.size()) {
        if (fields[i].required) return invalid_length(items.size(), expected);
        continue;
      }
      if (Status read = fields[i].read(items[i], record); !read) return std::unexpected(std::move(read.error()));
    }
    if (items.size() > N) return invalid_length(items.size(), expected);
    return record;
  }
  // Anything that is neither an object nor an array is refused with the record's name.
  return invalid_type(value, "struct " + std::string(record_name));
}

// A catalog topic's capability: exactly three texts, key, name and kind.
Read<CatalogCapability> read_catalog_capability(const Value& value) {
  Read<const json::Array*> items = read_tuple(value, 3);
  if (!items) return std::unexpected(std::move(items.error()));
  CatalogCapability capability;
  // The slots follow the tuple's order, so item 0 is the key, item 1 the name and item 2 the kind.
  std::string* slots[] = {&capability.key, &capability.name, &capability.kind};
  for (std::size_t i = 0; i < 3; ++i) {
    if (Status read = store(*slots[i], read_text((**items)[i])); !read) return std::unexpected(std::move(read.error()));
  }
  return capability;
}

Read<IndexTopic> read_index_topic(const Value& value) {
  // The capture-less lambdas convert to the Field function pointers, which lets the table be
  // constexpr.
  static constexpr Field<IndexTopic> fields[] = {
      {"name", true, [](const Value& v, IndexTopic& r) { return store(r.name, read_text(v)); }},
      {"caps", true, [](const Value& v, IndexTopic& r) { return store(r.caps, read_list(v, read_catalog_capability)); }},
  };
  return read_record(value, "IndexTopic", fields);
}

Read<IndexModel> read_index_model(const Value& value) {
  static constexpr Field<IndexModel> fields[] = {
      {"id", true, [](const Value& v, IndexModel& r) { return store(r.id, read_text(v)); }},
      {"display", true, [](const Value& v, IndexModel& r) { return store(r.display, read_text(v)); }},
      {"field", true, [](const Value& v, IndexModel& r) { return store(r.field, read_text(v)); }},
      {"summary", true, [](const Value& v, IndexModel& r) { return store(r.summary, read_text(v)); }},
      {"version", true, [](const Value& v, IndexModel& r) { return store(r.version, read_text(v)); }},
      {"topics", true, [](const Value& v, IndexModel& r) { return store(r.topics, read_list(v, read_index_topic)); }},
  };
  return read_record(value, "IndexModel", fields);
}

// A run of the plain equation: [text, style].
Read<EqRun> read_eq_run(const Value& value) {
  Read<const json::Array*> items = read_tuple(value, 2);
  if (!items) return std::unexpected(std::move(items.error()));
  EqRun run;
  if (Status read = store(run.text, read_text((**items)[0])); !read) return std::unexpected(std::move(read.error()));
  if (Status read = store(run.style, read_style((**items)[1])); !read) return std::unexpected(std::move(read.error()));
  return run;
}

// A worked example's input: [value text, unit text].
Read<ExampleValue> read_example_value(const Value& value) {
  Read<const json::Array*> items = read_tuple(value, 2);
  if (!items) return std::unexpected(std::move(items.error()));
  ExampleValue example;
  if (Status read = store(example.value, read_text((**items)[0])); !read) return std::unexpected(std::move(read.error()));
  if (Status read = store(example.unit, read_text((**items)[1])); !read) return std::unexpected(std::move(read.error()));
  return example;
}

Read<Output> read_output(const Value& value) {
  static constexpr Field<Output> fields[] = {
      {"symbol", false, [](const Value& v, Output& r) { return store(r.symbol, read_text(v)); }},
      {"meaning", false, [](const Value& v, Output& r) { return store(r.meaning, read_text(v)); }},
      {"unit", false, [](const Value& v, Output& r) { return store(r.unit, read_text(v)); }},
  };
  return read_record(value, "Output", fields);
}

Read<Explain> read_explain(const Value& value) {
  static constexpr Field<Explain> fields[] = {
      {"short", false, [](const Value& v, Explain& r) { return store(r.short_text, read_text(v)); }},
      {"standard", false, [](const Value& v, Explain& r) { return store(r.standard, read_text(v)); }},
  };
  return read_record(value, "Explain", fields);
}

Read<CapData> read_cap_data(const Value& value) {
  static constexpr Field<CapData> fields[] = {
      {"name", true, [](const Value& v, CapData& r) { return store(r.name, read_text(v)); }},
      {"kind", false, [](const Value& v, CapData& r) { return store(r.kind, read_text(v)); }},
      {"purpose", false, [](const Value& v, CapData& r) { return store(r.purpose, read_text(v)); }},
      {"eq", false, [](const Value& v, CapData& r) { return store(r.eq, read_list(v, read_eq_run)); }},
      {"math", false, [](const Value& v, CapData& r) { return store(r.math, read_optional_any(v)); }},
      {"conditions", false, [](const Value& v, CapData& r) { return store(r.conditions, read_list(v, read_any)); }},
      {"cond_math", false,
       [](const Value& v, CapData& r) { return store(r.cond_math, read_list(v, read_optional_any)); }},
      {"outputs", false, [](const Value& v, CapData& r) { return store(r.outputs, read_list(v, read_output)); }},
      {"question", false, [](const Value& v, CapData& r) { return store(r.question, read_text(v)); }},
      {"target", false, [](const Value& v, CapData& r) { return store(r.target, read_optional_text(v)); }},
      {"example", false, [](const Value& v, CapData& r) { return store(r.example, read_map(v, read_example_value)); }},
  };
  return read_record(value, "CapData", fields);
}

// The manifest's "field", "summary" and "topics" members are read past: topic
// order comes from the catalog.
Read<ModelManifest> read_model_manifest(const Value& value) {
  // Only id, display and caps are required; every other field keeps its default when absent.
  static constexpr Field<ModelManifest> fields[] = {
      {"id", true, [](const Value& v, ModelManifest& r) { return store(r.id, read_text(v)); }},
      {"dist", false, [](const Value& v, ModelManifest& r) { return store(r.dist, read_text(v)); }},
      {"display", true, [](const Value& v, ModelManifest& r) { return store(r.display, read_text(v)); }},
      {"version", false, [](const Value& v, ModelManifest& r) { return store(r.version, read_text(v)); }},
      {"caps", true, [](const Value& v, ModelManifest& r) { return store(r.caps, read_map(v, read_cap_data)); }},
      {"explain", false, [](const Value& v, ModelManifest& r) { return store(r.explain, read_map(v, read_explain)); }},
  };
  return read_record(value, "ModelManifest", fields);
}

Read<Value> parse_text(std::string_view text) {
  // Repeated members stay apart so that a record can refuse a field given
  // twice; maps keep the last value of a repeated key themselves.
  auto parsed = json::parse(text, json::RepeatedKeys::Keep);
  // The parser's own error text becomes the read error.
  if (!parsed) return fail(parsed.error().text());
  return std::move(*parsed);
}

}  // namespace

// ---------------------------------------------------------------------------
// Catalog

std::expected<std::vector<IndexModel>, std::string> read_catalog(std::string_view text) {
  Read<Value> document = parse_text(text);
  if (!document) return std::unexpected(std::move(document.error()));
  return read_catalog(*document);
}

std::expected<std::vector<IndexModel>, std::string> read_catalog(const json::Value& document) {
  return read_list(document, read_index_model);
}

std::vector<IndexModel> catalog_from_text(std::string_view text) {
  auto catalog = read_catalog(text);
  // The bundled catalog must read; if it does not, the error text is thrown with this prefix as a
  // logic_error.
  if (!catalog) throw std::logic_error("the bundled index is valid: " + catalog.error());
  std::vector<IndexModel> entries;
  for (IndexModel& entry : *catalog) {
    // Entries for any id other than model_id are dropped.
    if (entry.id == model_id) entries.push_back(std::move(entry));
  }
  return entries;
}

const std::vector<IndexModel>& load_catalog() {
  // A function-local static is built once even under concurrent callers; if building throws, a
  // later call tries again.
  static const std::vector<IndexModel> catalog = catalog_from_text(me::data::catalog_text());
  return catalog;
}

const IndexModel* find_model(std::span<const IndexModel> catalog, std::string_view id) {
  for (const IndexModel& entry : catalog) {
    // Returns the first entry with the id, or nullptr when there is none.
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

std::string_view topic_name_of(const IndexModel& model, std::string_view key) {
  for (const IndexTopic& topic : model.topics) {
    for (const CatalogCapability& capability : topic.caps) {
      // The first topic that lists the key wins; an empty view means no topic lists it.
      if (capability.key == key) return topic.name;
    }
  }
  return {};
}

std::size_t capability_count(const IndexModel& model) {
  std::size_t count = 0;
  for (const IndexTopic& topic : model.topics) count += topic.caps.size();
  return count;
}

// ---------------------------------------------------------------------------
// Manifest

std::expected<ModelManifest, std::string> read_manifest(std::string_view text) {
  Read<Value> document = parse_text(text);
  if (!document) return std::unexpected(std::move(document.error()));
  return read_model_manifest(*document);
}

std::expected<ModelManifest, std::string> read_manifest(const json::Value& document) {
  return read_model_manifest(document);
}

ModelManifest manifest_from_text(std::string_view text) {
  auto manifest = read_manifest(text);
  // A manifest that fails to read becomes a default-constructed one with no capabilities, and its
  // error is dropped.
  if (!manifest) return ModelManifest{};
  return std::move(*manifest);
}

const ModelManifest& load_manifest(const DesktopModel& model) {
  // One slot per model of the table, each filled on its model's first call.
  struct Slot {
    std::once_flag once;
    ModelManifest manifest;
  };
  static const std::span<const DesktopModel> table = model_table();
  // The table and the slots are made once with the same size, so slot i belongs to table[i].
  static const std::unique_ptr<Slot[]> slots = std::make_unique<Slot[]>(table.size());

  for (std::size_t i = 0; i < table.size(); ++i) {
    // Slots are matched by id, not by address, so a copy of a table model finds the same slot.
    if (table[i].id != model.id) continue;
    Slot& slot = slots[i];
    // call_once parses each manifest at most once; concurrent callers wait until it is filled.
    std::call_once(slot.once, [&] { slot.manifest = manifest_from_text(table[i].manifest); });
    return slot.manifest;
  }
  // A model whose id is not in the table throws.
  throw std::logic_error("load_manifest: no model " + std::string(model.id) + " in the model table");
}

}  // namespace ov::desktop
