/*
 * Builds and caches the search index of an engine. build_search_index turns each relation and
 * procedure into a document with seven weighted term fields and its snippets. It then gives each
 * term a log factor from how many documents hold it, and adds the sorted vocabulary, name words,
 * compiled forms, lower-cased input symbols and input signatures. get_search_index keys a
 * process-wide cache by engine address plus a SipHash-1-3 fingerprint of selected engine fields,
 * so a changed record gets a newly built index.
 */
#include "engine/ask/search_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

namespace ov::ask {

namespace {

constexpr std::size_t cache_capacity = 64;

std::string blanks_for_underscores(std::string_view text) {
  std::string out(text);
  std::ranges::replace(out, '_', ' ');
  return out;
}

// A field's terms are the content words of all its texts merged into one set, so a word repeated
// across texts counts once.
void push_field(std::vector<WeightedField>& fields, float weight, const std::vector<std::string>& texts) {
  WeightedField field{weight, {}};
  for (const std::string& text : texts)
    for (std::string& word : content_words(text)) insert_text(field.terms, std::move(word));
  fields.push_back(std::move(field));
}

SearchDocument formula_document(const core::Relation& relation) {
  // The relation records of this engine carry their key only; the fields of
  // the other texts stay in place, empty.
  SearchDocument document{relation.key, "", "formulas", {}, {""}, "", "formula", {}};
  // The name is empty here, so matches come through the key field; e.g. key "gear_ratio" is
  // indexed as "gear ratio".
  push_field(document.fields, 4.0f, {document.name});
  push_field(document.fields, 3.5f, {blanks_for_underscores(relation.key)});
  // Four empty fields keep the seven weights in the same order as a procedure document's fields.
  for (float weight : {2.0f, 1.5f, 1.0f, 0.7f}) push_field(document.fields, weight, {});
  return document;
}

SearchDocument procedure_document(const core::Procedure& procedure) {
  SearchDocument document;
  document.key = procedure.key;
  document.name = procedure.name;
  // An empty topic is shown as "other", while the weight-2 field below is built from the raw
  // topic.
  document.topic = procedure.topic.empty() ? "other" : blanks_for_underscores(procedure.topic);
  document.kind = "procedure";
  std::vector<std::string> meanings;
  for (const core::InputSpec& input : procedure.inputs) meanings.push_back(input.meaning);
  for (const core::OutputSpec& output : procedure.outputs) meanings.push_back(output.meaning);
  std::vector<std::string> examples = procedure.templates;
  examples.insert(examples.end(), procedure.questions.begin(), procedure.questions.end());

  push_field(document.fields, 4.0f, {procedure.name});
  push_field(document.fields, 3.5f, {blanks_for_underscores(procedure.key)});
  push_field(document.fields, 3.0f, procedure.keywords);
  push_field(document.fields, 2.0f, {blanks_for_underscores(procedure.topic)});
  push_field(document.fields, 1.5f, meanings);
  push_field(document.fields, 1.0f, examples);
  push_field(document.fields, 0.7f, {procedure.method});

  // Snippets run templates, then questions, then the method, which is also the default snippet.
  document.snippets = std::move(examples);
  document.snippets.push_back(procedure.method);
  document.default_snippet = procedure.method;
  return document;
}

// ---- SipHash-1-3 ----

std::uint64_t rotl(std::uint64_t x, int b) { return std::rotl(x, b); }

struct SipState {
  // The standard SipHash initial words; XOR with a zero key leaves them unchanged.
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  // One round per eight-byte block, the "1" of SipHash-1-3.
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Fewer than eight bytes leave the high bytes of the word zero.
std::uint64_t little_endian_word(const unsigned char* bytes, std::size_t count) {
  std::uint64_t m = 0;
  for (std::size_t k = 0; k < count; ++k) m |= static_cast<std::uint64_t>(bytes[k]) << (8 * k);
  return m;
}

void append_u64(std::string& out, std::uint64_t n) {
  for (int k = 0; k < 8; ++k) out += static_cast<char>((n >> (8 * k)) & 0xFF);
}

struct CacheEntry {
  const core::Engine* engine;
  std::uint64_t fingerprint;
  std::shared_ptr<const SearchIndex> index;
};

struct IndexCache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
};

IndexCache& index_cache() {
  static IndexCache cache;  // created once, on first use
  return cache;
}

}  // namespace

float SearchIndex::factor(const std::string& term) const {
  const auto it = term_factors.find(term);
  return it == term_factors.end() ? 0.0f : it->second;
}

std::uint64_t siphash13(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  SipState state;  // the key is 0, so the initial words are the constants
  std::size_t offset = 0;
  for (; offset + 8 <= length; offset += 8) state.absorb(little_endian_word(bytes + offset, 8));
  // The final block is the 0 to 7 remaining bytes plus the length's low byte at the top; e.g. a
  // 10-byte text absorbs bytes 0 to 7, then bytes 8 and 9 with 10 << 56.
  std::uint64_t last = little_endian_word(bytes + offset, length - offset);
  last |= static_cast<std::uint64_t>(length & 0xFF) << 56;
  state.absorb(last);
  // Finalization: 0xFF into v2, then three rounds, the "3" of SipHash-1-3.
  state.v2 ^= 0xFF;
  for (int k = 0; k < 3; ++k) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::string fingerprint_bytes(const core::Engine& engine) {
  std::string out;
  const auto text = [&](std::string_view t) {
    out += t;
    // Each text ends with 0xFF, a byte well-formed UTF-8 never holds, so ("ab", "c") and ("a",
    // "bc") give different streams.
    out += '\xFF';
  };
  text(engine.model);
  text(engine.version);
  // Counts go in as eight little-endian bytes; fields not listed here do not change the
  // fingerprint.
  append_u64(out, engine.forms.size());
  for (const core::Relation& relation : engine.relations) text(relation.key);
  for (const core::Procedure& procedure : engine.procedures) {
    text(procedure.key);
    text(procedure.name);
    append_u64(out, procedure.templates.size());
    append_u64(out, procedure.inputs.size());
  }
  return out;
}

std::uint64_t engine_fingerprint(const core::Engine& engine) { return siphash13(fingerprint_bytes(engine)); }

InputSignature input_signature(const std::vector<core::InputSpec>& inputs, bool required_only) {
  InputSignature signature;
  for (const core::InputSpec& input : inputs)
    if (!required_only || input.required)
      signature.emplace_back(input.type.empty() ? "number" : input.type, input.kind);
  std::ranges::stable_sort(signature);
  return signature;
}

void sort_texts(std::vector<std::string>& texts) { std::ranges::stable_sort(texts); }

void dedup_texts(std::vector<std::string>& texts) {
  // Removes adjacent repeats only, so the texts must be sorted first.
  const auto [first, last] = std::ranges::unique(texts);
  texts.erase(first, last);
}

SearchIndex build_search_index(const core::Engine& engine) {
  SearchIndex index;
  for (const core::Relation& relation : engine.relations) index.documents.push_back(formula_document(relation));
  for (const core::Procedure& procedure : engine.procedures) index.documents.push_back(procedure_document(procedure));
  for (SearchDocument& document : index.documents)
    for (const std::string& snippet : document.snippets) {
      std::vector<std::string> words = content_words(snippet);
      document.snippet_words.emplace_back(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    }

  // Document frequency: a term counts once per document, however many of its fields hold it.
  std::unordered_map<std::string, std::uint32_t> frequency;
  for (const SearchDocument& document : index.documents) {
    TextSet distinct;
    for (const WeightedField& field : document.fields) distinct.insert(field.terms.begin(), field.terms.end());
    for (const std::string& term : distinct) ++frequency[term];
  }
  const float n = index.documents.empty() ? 1.0f : static_cast<float>(index.documents.size());
  for (const auto& [term, d] : frequency) {
    // Factor log(1 + N/d): with N=10 documents and d=2 holding the term it is log 6 ≈ 1.79; a term
    // in every document gets log 2 ≈ 0.69, the lowest.
    const float ratio = n / static_cast<float>(d);
    index.term_factors.emplace(term, static_cast<float>(std::log(static_cast<double>(1.0f + ratio))));
    index.vocabulary.push_back(term);
  }
  // The map iterates in no set order, so the vocabulary is sorted afterwards, as match_word
  // expects.
  std::ranges::sort(index.vocabulary);

  for (const json::Value& form : engine.forms)
    if (auto compiled = compile_form(engine, form)) index.forms.push_back(std::move(*compiled));

  for (const core::Procedure& procedure : engine.procedures)
    for (const core::InputSpec& input : procedure.inputs) index.input_symbols.insert(lower_case(input.symbol));

  for (const SearchDocument& document : index.documents) {
    // name_words runs parallel to documents: entry i holds document i's distinct name words and
    // the sum of their factors.
    NameWords name{content_words(document.name), 0.0f};
    sort_texts(name.words);
    dedup_texts(name.words);
    for (const std::string& word : name.words) name.total_factor += index.factor(word);
    index.name_words.push_back(std::move(name));
  }
  for (const core::Procedure& procedure : engine.procedures) {
    index.input_signatures[input_signature(procedure.inputs, true)].push_back(procedure.key);
    InputSignature full = input_signature(procedure.inputs, false);
    // The ("*", "all") marker keeps the full signature apart from the required-only one, which
    // would otherwise be the same key whenever every input is required.
    full.emplace_back("*", "all");
    index.input_signatures[std::move(full)].push_back(procedure.key);
  }
  return index;
}

std::shared_ptr<const SearchIndex> get_search_index(const core::Engine& engine) {
  const std::uint64_t fingerprint = engine_fingerprint(engine);
  IndexCache& cache = index_cache();
  {
    const std::lock_guard lock(cache.mutex);
    for (const CacheEntry& entry : cache.entries)
      if (entry.engine == &engine && entry.fingerprint == fingerprint) return entry.index;
  }
  // The build runs outside the lock, so other lookups are not held up.
  auto index = std::make_shared<const SearchIndex>(build_search_index(engine));
  const std::lock_guard lock(cache.mutex);
  // Once 64 entries are held, the oldest is dropped first.
  if (cache.entries.size() >= cache_capacity) cache.entries.erase(cache.entries.begin());
  cache.entries.push_back({&engine, fingerprint, index});
  return index;
}

}  // namespace ov::ask
