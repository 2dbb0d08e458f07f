#include "engine/ask/search.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

namespace {

constexpr std::size_t max_matches = 40;
constexpr std::size_t max_query_chars = 200;
constexpr std::size_t max_query_words = 12;
constexpr std::size_t max_distance_chars = 40;
constexpr std::size_t snippet_chars = 160;

// Levenshtein distance of a and b when it is at most max_edits; more than
// max_edits otherwise (stops at the first row whose smallest value exceeds it).
std::size_t bounded_distance(const std::vector<char32_t>& a, const std::vector<char32_t>& b, std::size_t max_edits) {
  std::vector<std::uint64_t> row = range_to_vec(0, b.size());
  std::vector<std::uint64_t> next(row.size());
  for (std::size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    std::uint64_t smallest = next[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::uint64_t substitution = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, substitution});
      smallest = std::min(smallest, next[j]);
    }
    if (smallest > max_edits) return max_edits + 1;
    std::swap(row, next);
  }
  return row[b.size()];
}

bool by_score_then_key(const SearchIndex& index, const DocumentScore& x, const DocumentScore& y) {
  if (x.score != y.score) return x.score > y.score;
  return index.documents[x.document].key < index.documents[y.document].key;
}

void sort_scores(const SearchIndex& index, std::vector<DocumentScore>& scores) {
  std::ranges::stable_sort(
      scores, [&](const DocumentScore& x, const DocumentScore& y) { return by_score_then_key(index, x, y); });
}

// The 3-decimal score text of a hit: round half away from zero.
json::Value score_value(float score) {
  const double rounded = std::round(static_cast<double>(score) * 1000.0) / 1000.0;
  return json::Value::number(rounded);  // null when not finite
}

bool has_matched_term(const std::string& text, const TextSet& matched) {
  return std::ranges::any_of(content_words(text), [&](const std::string& word) { return matched.contains(word); });
}

std::string snippet_of(const SearchDocument& document, const TextSet& matched) {
  const std::string* chosen = &document.default_snippet;
  if (!matched.empty()) {
    const auto it =
        std::ranges::find_if(document.snippets, [&](const std::string& s) { return has_matched_term(s, matched); });
    if (it != document.snippets.end()) chosen = &*it;
  }
  std::string snippet = take_chars(*chosen, snippet_chars);
  if (char_count(*chosen) > snippet_chars) snippet += "\u2026";
  return snippet;
}

}  // namespace

MatchList match_word(const std::vector<std::string>& vocabulary, std::string_view word, bool typing) {
  const std::size_t n = char_count(word);
  const std::size_t max_edits = n >= 7 ? 2 : 1;
  const float prefix_weight = typing ? 0.85f : 0.7f;
  const bool prefixes = n >= 4 || n == 3 || (n == 2 && typing);
  std::vector<char32_t> a;
  if (n >= 4) a = first_code_points(word, max_distance_chars);

  MatchList matches;
  for (const std::string& term : vocabulary) {
    if (term == word) {
      matches.push_back({term, 1.0f});
    } else if (n >= 2 && prefixes && term.starts_with(word)) {
      matches.push_back({term, prefix_weight});
    } else if (n >= 4) {
      // Only terms whose length can be within the allowed distance are
      // decoded; a term's code points number between bytes / 4 and bytes.
      if (term.size() + max_edits < a.size()) continue;
      const std::vector<char32_t> b = first_code_points(term, max_distance_chars);
      const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
      if (gap > max_edits) continue;
      const std::size_t distance = bounded_distance(a, b, max_edits);
      if (distance <= max_edits) matches.push_back({term, distance <= 1 ? 0.65f : 0.5f});
    }
  }
  std::ranges::stable_sort(matches, [](const WordMatch& x, const WordMatch& y) { return x.weight > y.weight; });
  if (matches.size() > max_matches) matches.resize(max_matches);
  return matches;
}

std::vector<DocumentScore> score_documents(const SearchIndex& index, const std::vector<MatchList>& query_words) {
  std::vector<DocumentScore> scores;
  if (index.documents.empty() || query_words.empty()) return scores;
  for (std::size_t d = 0; d < index.documents.size(); ++d) {
    const SearchDocument& document = index.documents[d];
    float base = 0.0f;
    for (const MatchList& matches : query_words) {
      float v = 0.0f;
      for (const WordMatch& match : matches)
        for (const WeightedField& field : document.fields)
          if (field.terms.contains(match.term))
            v = std::max(v, (field.weight * match.weight) * index.factor(match.term));
      base += v;
    }
    if (base > 0.0f) scores.push_back({d, base});
  }
  sort_scores(index, scores);

  TextSet exact;
  for (const MatchList& matches : query_words)
    for (const WordMatch& match : matches)
      if (match.weight == 1.0f) exact.insert(match.term);
  for (DocumentScore& score : scores) {
    const NameWords& name = index.name_words[score.document];
    if (!(name.total_factor > 0.0f)) continue;
    float covered = 0.0f;
    for (const std::string& word : name.words)
      if (exact.contains(word)) covered += index.factor(word);
    score.score += (covered * 4.0f) / name.total_factor;
  }
  sort_scores(index, scores);
  return scores;
}

std::string search_capabilities(const core::Engine& engine, std::string_view query, std::size_t limit) {
  const std::shared_ptr<const SearchIndex> shared = get_search_index(engine);
  const SearchIndex& index = *shared;
  const std::string q = take_chars(query, max_query_chars);
  const std::vector<char32_t> q_chars = base::collect_chars(q);
  const bool typing = q_chars.empty() || !base::is_white_space(q_chars.back());

  std::vector<std::string> words;
  for (const QuestionToken& token : tokenize_question(q)) {
    if (token.kind != TokenKind::Word) continue;
    words.push_back(without_char(token.text, '\''));
    if (words.size() == max_query_words) break;
  }
  std::vector<MatchList> query_words;
  for (std::size_t p = 0; p < words.size(); ++p) {
    const bool last = p + 1 == words.size() && typing;
    if (is_stop_word(words[p]) && !last) continue;
    query_words.push_back(match_word(index.vocabulary, normalize_word(words[p]), last));
    if (words[p].find('-') == std::string::npos) continue;
    for (std::string_view piece : split_text(words[p], '-'))
      if (piece.size() >= 2) query_words.push_back(match_word(index.vocabulary, normalize_word(piece), false));
  }
  std::vector<DocumentScore> scores = score_documents(index, query_words);
  if (scores.empty()) return "[]";

  const std::string ql = lower_case(base::trim_white_space(q));
  std::string ql_key = ql;
  std::ranges::replace(ql_key, ' ', '_');
  for (DocumentScore& score : scores) {
    const SearchDocument& document = index.documents[score.document];
    const NameWords& name = index.name_words[score.document];
    if (!name.words.empty()) {
      float sum = 0.0f;
      for (const std::string& word : name.words) {
        float best = 0.0f;
        for (const MatchList& matches : query_words)
          for (const WordMatch& match : matches)
            if (match.term == word) best = std::max(best, match.weight);
        sum += best;
      }
      score.score += (sum * 3.0f) / static_cast<float>(name.words.size());
    }
    if (!ql.empty() && lower_case(document.key) == ql_key) {
      score.score += 10.0f;
    } else if (char_count(ql) >= 3 && lower_case(document.name).find(ql) != std::string::npos) {
      score.score += 3.0f;
    }
  }
  if (scores.size() >= 2) sort_scores(index, scores);

  TextSet matched;
  for (const MatchList& matches : query_words)
    for (const WordMatch& match : matches) matched.insert(match.term);
  json::Array hits;
  for (std::size_t k = 0; k < std::min(limit, scores.size()); ++k) {
    const SearchDocument& document = index.documents[scores[k].document];
    json::Object hit;
    hit.push_back("key", json::Value::string(document.key));
    hit.push_back("name", json::Value::string(document.name));
    hit.push_back("kind", json::Value::string(std::string(document.kind)));
    hit.push_back("topic", json::Value::string(document.topic));
    hit.push_back("score", score_value(scores[k].score));
    hit.push_back("snippet", json::Value::string(snippet_of(document, matched)));
    hits.push_back(json::Value::object(std::move(hit)));
  }
  return json::write(json::Value::array(std::move(hits)));
}

}  // namespace ov::ask
