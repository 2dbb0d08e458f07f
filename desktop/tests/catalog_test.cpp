/*
 * Tests reading the bundled model catalog and the model manifests. load_catalog and load_manifest
 * are checked for their contents and for handing every thread one shared object. read_catalog and
 * read_manifest are checked for the exact message each malformed text gives. The two *_from_text
 * wrappers are then set against each other: a bad catalog throws, while a bad manifest comes back
 * empty. Records are accepted either as JSON objects or as arrays of field values in order. The
 * helpers catalog_with_topics and manifest_with_cap splice one fragment into an otherwise valid
 * text, so each case isolates a single fault.
 */
#include "desktop/data/catalog.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "desktop/data/desktop_model.hpp"

namespace ov::desktop {
namespace {

// A catalog text with one entry whose topics are given as JSON text.
std::string catalog_with_topics(std::string_view topics) {
  // The fragment is concatenated verbatim after "topics":, so the fixed prefix decides the column
  // numbers that error messages report for faults in or after it.
  return R"([{"id":"mechanical_engineering","display":"Mechanical Engineering","field":"Engineering",)"
         R"("summary":"s","version":"1.0.3","topics":)" +
         std::string(topics) + "}]";
}

// The expected topics must match in this exact order and count, not just as a set, because they
// are compared by index.
TEST(LoadCatalog, HoldsThisModelWithItsTopicsInOrder) {
  const std::vector<IndexModel>& catalog = load_catalog();
  ASSERT_EQ(catalog.size(), 1u);
  const IndexModel& model = catalog.front();
  EXPECT_EQ(model.id, "mechanical_engineering");
  EXPECT_EQ(model.display, "Mechanical Engineering");
  EXPECT_EQ(model.field, "Engineering");
  EXPECT_EQ(model.summary,
            "statics, stress and strain, beams and frames, section properties, torsion, columns, fatigue, machine "
            "elements, vibrations and structural analysis");
  EXPECT_EQ(model.version, "1.0.3");

  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"Beams", 10},          {"Columns", 3},           {"Failure theories", 2}, {"Fatigue", 14},
      {"Machine elements", 15}, {"Pressure vessels", 4}, {"Section properties", 10}, {"Statics", 3},
      {"Stress analysis", 5}, {"Stress and strain", 3}, {"Structural analysis", 2}, {"Torsion", 5},
      {"Vibrations", 14},
  };
  ASSERT_EQ(model.topics.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(model.topics[i].name, expected[i].first);
    // Streaming the topic name makes a failing count report which topic it belongs to.
    EXPECT_EQ(model.topics[i].caps.size(), expected[i].second) << expected[i].first;
    for (const CatalogCapability& capability : model.topics[i].caps) EXPECT_EQ(capability.kind, "procedure");
  }
  // 90 is the sum of the per-topic counts above: 10+3+2+14+15+4+10+3+5+3+2+5+14.
  EXPECT_EQ(capability_count(model), 90u);
  EXPECT_EQ(model.topics.front().caps.front().key, "cantilever_point_load");
  EXPECT_EQ(model.topics.back().caps.back().key, "rotating_unbalance_response");
  EXPECT_EQ(topic_name_of(model, "solid_shaft_torsion"), "Torsion");
  // A key that no topic holds gives an empty name rather than an error.
  EXPECT_EQ(topic_name_of(model, "no_such_capability"), "");
}

// Two threads call load_catalog at once, and both must get the same address as a later call, so
// the catalog is built once and shared rather than returned fresh per call.
TEST(LoadCatalog, IsBuiltOnceAndShared) {
  // Zero-initialised, so a thread that never stored its result shows up as a null mismatch.
  const std::vector<IndexModel>* seen[2] = {};
  std::thread first([&] { seen[0] = &load_catalog(); });
  std::thread second([&] { seen[1] = &load_catalog(); });
  // Both joins come before the reads of seen, so the threads' stores are visible to the checks.
  first.join();
  second.join();
  EXPECT_EQ(seen[0], &load_catalog());
  EXPECT_EQ(seen[1], &load_catalog());
}

TEST(ReadCatalog, KeepsOnlyThisModelAndReadsRecordsInEitherForm) {
  // Entries of other models are read and dropped; records may be arrays of
  // their field values; unknown members are read past.
  const std::string text = R"([
    {"id":"other_model","display":"Other","field":"F","summary":"s","version":"1","topics":[]},
    ["mechanical_engineering","Mechanical Engineering","Engineering","s","1.0.3",
     [{"caps":[["k","Name","procedure"]],"name":"T","order":7}, ["U", []]]],
    {"id":"mechanical_engineering_2","display":"x","field":"F","summary":"s","version":"1","topics":[]}
  ])";
  const std::vector<IndexModel> catalog = catalog_from_text(text);
  ASSERT_EQ(catalog.size(), 1u);
  EXPECT_EQ(catalog[0].display, "Mechanical Engineering");
  // The two topics show both record forms: an object whose members come in any order and may
  // include an unknown "order", and a two-element array of name and capabilities.
  ASSERT_EQ(catalog[0].topics.size(), 2u);
  EXPECT_EQ(catalog[0].topics[0].name, "T");
  // A capability is a three-element array of key, name and kind.
  EXPECT_EQ(catalog[0].topics[0].caps, (std::vector<CatalogCapability>{{"k", "Name", "procedure"}}));
  EXPECT_EQ(catalog[0].topics[1].name, "U");
  EXPECT_TRUE(catalog[0].topics[1].caps.empty());

  // An empty array, or a catalog whose only entry is another model, reads as an empty catalog
  // rather than an error.
  EXPECT_TRUE(catalog_from_text("[]").empty());
  EXPECT_TRUE(catalog_from_text(R"( [{"id":"x","display":"X","field":"F","summary":"s","version":"1","topics":[]}] )")
                  .empty());
}

// Pairs a malformed text with the exact message read_catalog must return for it.
struct BadCatalog {
  std::string text;
  std::string error;
};

TEST(ReadCatalog, DescribesWhatIsWrong) {
  // The messages are compared character for character, so any change in the reader's wording
  // breaks these cases. The cases cover trailing text, early end of input, wrong top-level type,
  // and wrong array length (6 for a model, 2 for a topic, exactly 3 for a capability, too few or
  // too many). They also cover a missing field, null, non-string scalars and duplicate object
  // fields.
  const BadCatalog cases[] = {
      {"[] []", "trailing characters at line 1 column 4"},
      {"[", "EOF while parsing a list at line 1 column 2"},
      {"{}", "invalid type: map, expected a sequence"},
      {R"(["x"])", R"(invalid type: string "x", expected struct IndexModel)"},
      {R"([{"id":"mechanical_engineering"}])", "missing field `display`"},
      {R"([{"id":null}])", "invalid type: null, expected a string"},
      {R"([["a","b","c","d","e"]])", "invalid length 5, expected struct IndexModel with 6 elements"},
      {R"([["a","b","c","d","e",[],7]])", "invalid length 7, expected struct IndexModel with 6 elements"},
      {catalog_with_topics(R"({})"), "invalid type: map, expected a sequence"},
      {catalog_with_topics(R"([["Beams"]])"), "invalid length 1, expected struct IndexTopic with 2 elements"},
      {catalog_with_topics(R"([{"caps":[]}])"), "missing field `name`"},
      {catalog_with_topics(R"([{"name":"Beams","caps":[["k","n"]]}])"), "invalid length 2, expected a tuple of size 3"},
      {catalog_with_topics(R"([{"name":"Beams","caps":[["k","n","procedure","x"]]}])"),
       "invalid length 4, expected a tuple of size 3"},
      {catalog_with_topics(R"([{"name":"Beams","caps":[["k",5,"procedure"]]}])"),
       "invalid type: integer `5`, expected a string"},
      {catalog_with_topics(R"([{"name":"Beams","caps":["k"]}])"), R"(invalid type: string "k", expected a tuple of size 3)"},
      {catalog_with_topics(R"([{"name":true,"caps":[]}])"), "invalid type: boolean `true`, expected a string"},
      {catalog_with_topics(R"([{"name":1.5,"caps":[]}])"), "invalid type: floating point `1.5`, expected a string"},
      {catalog_with_topics(R"([{"name":"Beams","caps":[],"name":"Columns"}])"), "duplicate field `name`"},
      {R"([{"id":"a","id":"b"}])", "duplicate field `id`"},
  };
  // ASSERT_FALSE ends the whole test on the first text that reads successfully; the streamed text
  // names that case.
  for (const BadCatalog& bad : cases) {
    const auto read = read_catalog(bad.text);
    ASSERT_FALSE(read.has_value()) << bad.text;
    EXPECT_EQ(read.error(), bad.error) << bad.text;
  }
}

// For the bundled text, a read error is treated as a programming fault: catalog_from_text throws
// std::logic_error, prefixing read_catalog's message with "the bundled index is valid: ".
TEST(ReadCatalog, CorruptTextIsAFault) {
  try {
    catalog_from_text(catalog_with_topics("[]") + " []");
    // Reached only if no exception was thrown.
    FAIL() << "no fault";
  } catch (const std::logic_error& fault) {
    EXPECT_EQ(std::string(fault.what()), "the bundled index is valid: trailing characters at line 1 column 136");
  }
}

// --- manifest ---------------------------------------------------------------

// A manifest text whose "caps" holds the one record given as JSON text.
std::string manifest_with_cap(std::string_view record) {
  // Only id, display and caps are supplied, the least a manifest needs, with the record stored
  // under the key "k" that only_cap looks up.
  return R"({"id":"m","display":"M","caps":{"k":)" + std::string(record) + "}}";
}

// Returns a reference into the manifest, or a static empty CapData when "k" is absent, so the
// caller must keep the manifest alive while using the result.
const CapData& only_cap(const ModelManifest& manifest) {
  static const CapData none{};
  const auto found = manifest.caps.find(std::string_view("k"));
  return found == manifest.caps.end() ? none : found->second;
}

TEST(ReadManifest, ReadsEveryField) {
  const std::string text = R"({
    "id":"mechanical_engineering","dist":"d","display":"Mechanical Engineering","field":"Engineering",
    "summary":"s","version":"1.0.3","topics":[{"name":"Beams"}],
    "caps":{"k":{
      "name":"Name","kind":"procedure","purpose":"p",
      "eq":[["T",0],["R",2],["2",1]],
      "math":["g",{"b":1.50,"a":[]}],
      "conditions":["d > 0",{"x":1e400}],
      "cond_math":[null,["n","0.10"]],
      "outputs":[{"symbol":"T","meaning":"torque","unit":"N*m"},["tau","shear stress"]],
      "question":"q?","target":"T",
      "example":{"T":["5000",""],"d":["0.05","m"],"T":["6000",""]}}},
    "explain":{"k":{"short":"s {out:T}","standard":"t {in:d}"},"j":["only short"]}
  })";
  const auto read = read_manifest(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  const ModelManifest& manifest = *read;
  EXPECT_EQ(manifest.id, "mechanical_engineering");
  EXPECT_EQ(manifest.dist, "d");
  EXPECT_EQ(manifest.display, "Mechanical Engineering");
  EXPECT_EQ(manifest.version, "1.0.3");

  const CapData& cap = only_cap(manifest);
  EXPECT_EQ(cap.name, "Name");
  EXPECT_EQ(cap.kind, "procedure");
  EXPECT_EQ(cap.purpose, "p");
  // Each eq entry is a [text, small integer] pair read into an EqRun.
  EXPECT_EQ(cap.eq, (std::vector<EqRun>{{"T", 0}, {"R", 2}, {"2", 1}}));
  // Maths trees and conditions stay as read: member order and number text.
  ASSERT_TRUE(cap.math.has_value());
  // Maths trees are kept as JSON values: writing one back keeps "1.50" and the member order b
  // before a, so numbers are not normalised and keys are not sorted.
  EXPECT_EQ(json::write(*cap.math), R"(["g",{"b":1.50,"a":[]}])");
  ASSERT_EQ(cap.conditions.size(), 2u);
  // 1e400 lies beyond the range of a double, yet it survives as written because the number's text
  // is kept.
  EXPECT_EQ(json::write(cap.conditions[1]), R"({"x":1e400})");
  ASSERT_EQ(cap.cond_math.size(), 2u);
  // A null in cond_math reads as an empty optional, which keeps its positions aligned with
  // conditions.
  EXPECT_FALSE(cap.cond_math[0].has_value());
  EXPECT_EQ(json::write(*cap.cond_math[1]), R"(["n","0.10"])");
  // Outputs may be objects or arrays; the array form here gives only symbol and meaning, so the
  // unit reads as empty.
  EXPECT_EQ(cap.outputs, (std::vector<Output>{{"T", "torque", "N*m"}, {"tau", "shear stress", ""}}));
  EXPECT_EQ(cap.question, "q?");
  EXPECT_EQ(cap.target, "T");
  // A repeated key inside example collapses to one entry, unlike a repeated struct field, which
  // the error cases reject.
  ASSERT_EQ(cap.example.size(), 2u);
  EXPECT_EQ(cap.example.at("T").value, "6000");  // a repeated key keeps its last value
  EXPECT_EQ(cap.example.at("d").unit, "m");

  ASSERT_EQ(manifest.explain.size(), 2u);
  EXPECT_EQ(manifest.explain.at("k").short_text, "s {out:T}");
  EXPECT_EQ(manifest.explain.at("k").standard, "t {in:d}");
  // The array form of an explanation may stop after the short text; the missing standard text
  // reads as empty.
  EXPECT_EQ(manifest.explain.at("j").short_text, "only short");
  EXPECT_EQ(manifest.explain.at("j").standard, "");
}

TEST(ReadManifest, AbsentMembersReadAsEmpty) {
  // Copied into a value because the manifest returned by manifest_from_text is a temporary, and
  // only_cap's reference would outlive it.
  const CapData only_name = only_cap(manifest_from_text(manifest_with_cap(R"({"name":"N"})")));
  EXPECT_EQ(only_name.name, "N");
  EXPECT_EQ(only_name.kind, "");
  EXPECT_EQ(only_name.purpose, "");
  EXPECT_TRUE(only_name.eq.empty());
  EXPECT_FALSE(only_name.math.has_value());
  EXPECT_TRUE(only_name.conditions.empty());
  EXPECT_TRUE(only_name.cond_math.empty());
  EXPECT_TRUE(only_name.outputs.empty());
  EXPECT_EQ(only_name.question, "");
  // An absent target is an empty optional, not an empty string.
  EXPECT_FALSE(only_name.target.has_value());
  EXPECT_TRUE(only_name.example.empty());

  // null for the optional members target and math reads as absent, whereas null for a plain string
  // such as purpose is an error in the next test.
  EXPECT_FALSE(only_cap(manifest_from_text(manifest_with_cap(R"({"name":"N","target":null,"math":null})")))
                   .target.has_value());
  // A capability in array form holding only its name is accepted, although an empty array is
  // rejected.
  EXPECT_EQ(only_cap(manifest_from_text(manifest_with_cap(R"(["N"])"))).name, "N");

  // Members in another order are fine, and dist, version and explain may be absent; caps may not.
  const ModelManifest bare = manifest_from_text(R"({"caps":{},"display":"M","id":"m"})");
  EXPECT_EQ(bare.id, "m");
  EXPECT_EQ(bare.dist, "");
  EXPECT_EQ(bare.version, "");
  EXPECT_TRUE(bare.explain.empty());
}

struct BadManifest {
  std::string text;
  std::string error;
};

// Every text must fail in read_manifest with the exact message, while manifest_from_text swallows
// the error and returns an empty manifest instead of throwing as the catalog does.
TEST(ReadManifest, AnyErrorGivesTheEmptyManifest) {
  const BadManifest cases[] = {
      {R"({"id":"m","display":"M"})", "missing field `caps`"},
      {R"({"id":"m","display":"M","caps":{})", "EOF while parsing an object at line 1 column 34"},
      {"", "EOF while parsing a value at line 1 column 1"},
      {R"(["m","d"])", "invalid length 2, expected struct ModelManifest with 6 elements"},
      {R"({"id":"m","display":"M","caps":[]})", "invalid type: sequence, expected a map"},
      {manifest_with_cap(R"({"kind":"procedure"})"), "missing field `name`"},
      {manifest_with_cap("[]"), "invalid length 0, expected struct CapData with 11 elements"},
      {manifest_with_cap(R"("N")"), R"(invalid type: string "N", expected struct CapData)"},
      {manifest_with_cap(R"({"name":"N","eq":[["T",256]]})"), "invalid value: integer `256`, expected u8"},
      {manifest_with_cap(R"({"name":"N","eq":[["T",-1]]})"), "invalid value: integer `-1`, expected u8"},
      {manifest_with_cap(R"({"name":"N","eq":[["T",1.0]]})"), "invalid type: floating point `1.0`, expected u8"},
      {manifest_with_cap(R"({"name":"N","eq":[["T"]]})"), "invalid length 1, expected a tuple of size 2"},
      {manifest_with_cap(R"({"name":"N","target":5})"), "invalid type: integer `5`, expected a string"},
      {manifest_with_cap(R"({"name":"N","purpose":null})"), "invalid type: null, expected a string"},
      {manifest_with_cap(R"({"name":"N","conditions":{}})"), "invalid type: map, expected a sequence"},
      {manifest_with_cap(R"({"name":"N","outputs":[{"unit":null}]})"), "invalid type: null, expected a string"},
      {manifest_with_cap(R"({"name":"N","outputs":[3]})"), "invalid type: integer `3`, expected struct Output"},
      {manifest_with_cap(R"({"name":"N","example":{"d":["1","m","x"]}})"),
       "invalid length 3, expected a tuple of size 2"},
      {R"({"id":"m","display":"M","caps":{},"explain":{"k":[1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"id":"m","display":"M","caps":{},"explain":{"k":"s"}})", R"(invalid type: string "s", expected struct Explain)"},
      {manifest_with_cap(R"({"name":"N","purpose":"a","purpose":"b"})"), "duplicate field `purpose`"},
      {R"({"id":"m","display":"M","caps":{},"id":"n"})", "duplicate field `id`"},
  };
  for (const BadManifest& bad : cases) {
    const auto read = read_manifest(bad.text);
    ASSERT_FALSE(read.has_value()) << bad.text;
    EXPECT_EQ(read.error(), bad.error) << bad.text;
    // Each bad text is read a second time to check the fallback.
    const ModelManifest manifest = manifest_from_text(bad.text);
    EXPECT_EQ(manifest.id, "");
    EXPECT_EQ(manifest.display, "");
    EXPECT_TRUE(manifest.caps.empty());
    EXPECT_TRUE(manifest.explain.empty());
  }
}

// As with the catalog, concurrent first calls must yield the very object that a later call
// returns.
TEST(LoadManifest, ReadsTheEmbeddedManifestOnceForAllThreads) {
  const ModelManifest* seen[2] = {};
  std::thread first([&] { seen[0] = &load_manifest(desktop_model()); });
  std::thread second([&] { seen[1] = &load_manifest(desktop_model()); });
  first.join();
  second.join();
  const ModelManifest& manifest = load_manifest(desktop_model());
  EXPECT_EQ(seen[0], &manifest);
  EXPECT_EQ(seen[1], &manifest);

  EXPECT_EQ(manifest.id, "mechanical_engineering");
  EXPECT_EQ(manifest.dist, "mechanical-engineering-orvane");
  EXPECT_EQ(manifest.display, "Mechanical Engineering");
  EXPECT_EQ(manifest.version, "1.0.3");
  // These capabilities have no explanation entry, so the page has no template to fill for them.
  for (const char* key : {"i_section_properties", "shaft_fatigue_safety_factor", "t_section_properties"})
    EXPECT_FALSE(manifest.explain.contains(key)) << key;
  // The embedded records read (a manifest with any error would be empty).
  ASSERT_TRUE(manifest.caps.contains("truss_member_forces"));
  // An exact name from the embedded data confirms its records were read rather than replaced by
  // the empty fallback.
  EXPECT_EQ(manifest.caps.at("truss_member_forces").name, "Member forces of a plane truss (method of joints)");
  EXPECT_TRUE(manifest.explain.contains("truss_member_forces"));
}

}  // namespace
}  // namespace ov::desktop
