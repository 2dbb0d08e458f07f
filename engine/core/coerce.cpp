/*
 * Turns a request value (text, 64-bit integer, double or JSON value) into the native input its
 * spec's declared type asks for, or into a failure whose message starts with the input's symbol.
 * coerce_input picks one rule by spec.type. The rules for vectors, matrices and edge lists first
 * gather a run of values, split from a text or taken from a JSON array or object, then read each
 * one through coerce_number, the shared number rule. One helper checks length limits. Texts are
 * trimmed and lower-cased before comparison, and failure messages quote values with reprs that
 * write None, True and False.
 */
#include "engine/core/coerce.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <span>
#include <utility>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/runtime/regex.hpp"
#include "engine/runtime/text_forms.hpp"

namespace ov::core {

namespace {

using Coerced = std::expected<rt::NativeInput, CoerceFailure>;

// U+2212 MINUS SIGN in UTF-8, three bytes long; it is accepted wherever an ASCII hyphen is.
constexpr std::string_view minus_sign = "\u2212";

// ---- the kinds of a request value ----

const std::string* text_of(const InputValue& value) { return std::get_if<std::string>(&value); }
const std::int64_t* int_of(const InputValue& value) { return std::get_if<std::int64_t>(&value); }
const double* float_of(const InputValue& value) { return std::get_if<double>(&value); }
const json::Value* json_of(const InputValue& value) { return std::get_if<json::Value>(&value); }
InputValue text_value(std::string text) { return InputValue(std::move(text)); }

// Lets coerce_number give a JSON boolean its own message instead of "is not a number".
bool is_bool_value(const InputValue& value) {
  const json::Value* j = json_of(value);
  return j != nullptr && j->is_bool();
}

// ---- texts ----

std::string bool_repr(bool b) { return b ? "True" : "False"; }

// Every U+2212 MINUS SIGN written as the ASCII "-".
std::string minus_signs_as_hyphens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // substr is clipped at the end of the text, so a shorter tail never matches and is copied one
    // byte at a time.
    if (text.substr(i, minus_sign.size()) == minus_sign) {
      out += '-';
      i += minus_sign.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Matching is per byte; callers remove only the ASCII ',' and '_', so no multi-byte character is
// split.
std::string remove_chars(std::string_view text, std::string_view removed) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (removed.find(c) == std::string_view::npos) out += c;
  return out;
}

// The full lower-case mapping of the root locale (no language's special
// rules apply, whatever the process's locale). ICU counts in 32 bits; a text
// past that size is far longer than any word it is compared with, so it is
// left as it is.
std::string lower_case(std::string_view text) {
  // On ASCII text the mapping changes A-Z alone, one for one.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string out;
  if (text.size() > static_cast<std::size_t>(INT32_MAX) / 4) return std::string(text);
  // The sink appends the mapped UTF-8 to out; the empty locale name selects the root rules, and no
  // edits are recorded.
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, nullptr,
                            status);
  // A failed mapping hands back the text unchanged rather than a partial result.
  if (U_FAILURE(status)) return std::string(text);
  return out;
}


// The characters of a text, each as a one-character text value.
std::vector<InputValue> characters_of(std::string_view text) {
  std::vector<InputValue> out;
  // Each decoded code point is encoded again on its own, so "né" gives two values, "n" and "é".
  for (char32_t c : base::collect_chars(text)) {
    std::string one;
    base::append_utf8(one, c);
    out.push_back(text_value(std::move(one)));
  }
  return out;
}

// A literal that is a signed 64-bit decimal integer ("-" and digits only).
std::optional<std::int64_t> read_int64(std::string_view literal) {
  if (literal.empty() || literal.front() == '+') return std::nullopt;
  std::int64_t n = 0;
  // A value past the int64 range sets an error and yields nothing: "9223372036854775808" fails.
  // Trailing text such as "12.0" fails the end check.
  const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), n);
  if (error != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
  return n;
}

// ---- repr of the JSON values a list or map holds ----

std::string json_repr(const json::Value& value) {
  switch (value.type()) {
    case json::Value::Type::Null:
      return "None";
    case json::Value::Type::Bool:
      return bool_repr(value.as_bool());
    case json::Value::Type::Number: {
      // Integer text keeps its exact digits; any other number goes through a double, and one that
      // reads as no finite double is written "nan".
      if (const auto n = read_int64(value.number_text())) return std::to_string(*n);
      const std::optional<double> x = base::parse_float_text(value.number_text());
      return x && std::isfinite(*x) ? base::float_repr(*x) : "nan";
    }
    case json::Value::Type::String:
      return rt::str_repr(value.as_string());
    case json::Value::Type::Array: {
      std::vector<std::string> items;
      for (const json::Value& item : value.as_array()) items.push_back(json_repr(item));
      return "[" + base::join_texts(items, ", ") + "]";
    }
    case json::Value::Type::Object: {
      std::vector<std::string> entries;
      for (const json::Member& member : value.as_object().members())
        entries.push_back(rt::str_repr(member.key) + ": " + json_repr(member.value));
      return "{" + base::join_texts(entries, ", ") + "}";
    }
  }
  // Every enumerator returns inside the switch; this line is reached only if the type holds some
  // other value.
  return "None";
}

// "[" then the values' reprs joined with ", " then "]".
std::string values_repr(std::span<const InputValue> values) {
  std::vector<std::string> items;
  for (const InputValue& v : values) items.push_back(input_value_repr(v));
  return "[" + base::join_texts(items, ", ") + "]";
}

// The shared length checks of texts, vectors and edge lists.
std::optional<CoerceFailure> check_count(const InputSpec& spec, std::uint64_t count) {
  // Both limits are inclusive and optional. With min_length 2 and a count of 1, the message reads
  // "needs at least 2 entries, got 1".
  if (spec.min_length && count < *spec.min_length)
    return CoerceFailure::with_message(spec.symbol + ": needs at least " + std::to_string(*spec.min_length) +
                                       " entries, got " + std::to_string(count));
  if (spec.max_length && count > *spec.max_length)
    return CoerceFailure::with_message(spec.symbol + ": allows at most " + std::to_string(*spec.max_length) +
                                       " entries, got " + std::to_string(count));
  return std::nullopt;
}

// The numbers of a run of values, read in order; the first failure ends it.
std::expected<std::vector<double>, CoerceFailure> read_numbers(std::span<const InputValue> values,
                                                               std::string_view symbol) {
  std::vector<double> numbers;
  numbers.reserve(values.size());
  for (const InputValue& v : values) {
    auto x = coerce_number(v, symbol);
    // coerce_number returns only a message, which is wrapped here; later values are not read.
    if (!x) return std::unexpected(CoerceFailure::with_message(std::move(x.error())));
    numbers.push_back(*x);
  }
  return numbers;
}

// ---- the rules by declared type ----

Coerced coerce_text(const InputSpec& spec, const InputValue& value) {
  const std::string* text = text_of(value);
  if (text == nullptr)
    return std::unexpected(
        CoerceFailure::with_message(spec.symbol + ": expected text, got " + input_value_repr(value)));
  // The length is counted in code points, not bytes, so "é" counts as 1.
  if (auto failure = check_count(spec, base::collect_chars(*text).size())) return std::unexpected(std::move(*failure));
  return rt::NativeInput(*text);
}

Coerced coerce_boolean(const InputSpec& spec, const InputValue& value) {
  // Only a JSON boolean is taken as it is. Any other value becomes text (its repr when it is not
  // text), so the integer 1 gives "1" and so true, while 2 fails.
  if (const json::Value* j = json_of(value); j != nullptr && j->is_bool()) return rt::NativeInput(j->as_bool());
  const std::string word = lower_case(base::trim_white_space(input_value_text(value)));
  if (word == "1" || word == "yes" || word == "true") return rt::NativeInput(true);
  if (word == "0" || word == "no" || word == "false") return rt::NativeInput(false);
  return std::unexpected(
      CoerceFailure::with_message(spec.symbol + ": expected true or false, got " + input_value_repr(value)));
}

Coerced coerce_choice(const InputSpec& spec, const InputValue& value) {
  const std::string given = lower_case(base::trim_white_space(input_value_text(value)));
  // The declared spelling is returned, not the given one; if two choices lower-case alike, the
  // first wins.
  for (const std::string& choice : spec.choices)
    if (lower_case(choice) == given) return rt::NativeInput(choice);
  return std::unexpected(CoerceFailure::with_message(spec.symbol + ": one of " + base::join_texts(spec.choices, ", ") + "; got " +
                                                     input_value_repr(value)));
}

Coerced coerce_integer(const InputSpec& spec, const InputValue& value) {
  const auto not_exact = [&] {
    return std::unexpected(CoerceFailure::with_message(spec.symbol + ": expected a whole number written exactly, got " +
                                                       input_value_repr(value)));
  };
  // Booleans are rejected before any reading, with a message naming True or False.
  if (const json::Value* j = json_of(value); j != nullptr && j->is_bool())
    return std::unexpected(
        CoerceFailure::with_message(spec.symbol + ": expected a whole number, got " + bool_repr(j->as_bool())));

  std::int64_t n = 0;
  const std::string* text = text_of(value);
  if (const std::int64_t* i = int_of(value)) {
    n = *i;
  } else if (text != nullptr && is_integer_text(*text)) {
    std::string digits = remove_chars(minus_signs_as_hyphens(base::trim_white_space(*text)), ",_");
    if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
    const std::optional<std::int64_t> read = read_int64(digits);
    // A text too long for 64 bits fails as not exact, not as out of range.
    if (!read) return not_exact();
    n = *read;
  } else {
    // Other values go through the number rule: "1e3" reads as 1000 and passes, while 2.5 fails.
    // The 2^53 bound also keeps the cast below within int64.
    auto x = coerce_number(value, spec.symbol);
    if (!x) return std::unexpected(CoerceFailure::with_message(std::move(x.error())));
    constexpr double two_53 = 9007199254740992.0;
    if (*x != std::trunc(*x) || std::fabs(*x) > two_53) return not_exact();
    n = static_cast<std::int64_t>(*x);
  }

  // The bounds are compared as doubles, so an n beyond 2^53 is rounded for this comparison only.
  const double as_double = static_cast<double>(n);
  if (spec.min && spec.min->value > as_double)
    return std::unexpected(CoerceFailure::with_message(spec.symbol + ": must be at least " + spec.min->text + ", got " +
                                                       base::format_number(as_double, 6)));
  if (spec.max && as_double > spec.max->value)
    return std::unexpected(CoerceFailure::with_message(spec.symbol + ": must be at most " + spec.max->text + ", got " +
                                                       base::format_number(as_double, 6)));
  return rt::NativeInput(n);
}

Coerced coerce_vector(const InputSpec& spec, const InputValue& value) {
  std::vector<InputValue> elements;
  if (const std::string* text = text_of(value)) {
    // Text is split on white space, commas and semicolons. A non-list JSON value fails as the
    // wrong kind, with no message.
    for (std::string& piece : split_items(*text)) elements.push_back(text_value(std::move(piece)));
  } else {
    auto listed = value_as_list(value);
    if (!listed) return std::unexpected(CoerceFailure::wrong_kind());
    elements = std::move(*listed);
  }
  auto numbers = read_numbers(elements, spec.symbol);
  if (!numbers) return std::unexpected(std::move(numbers.error()));
  // Elements are read before the length is checked, so a bad element is reported ahead of a wrong
  // count.
  if (auto failure = check_count(spec, numbers->size())) return std::unexpected(std::move(*failure));
  return rt::NativeInput(std::move(*numbers));
}

// ---- matrices ----

// The row texts of a matrix written with brackets: the run of "[" at the
// start and of "]" at the end removed, then a new row after every "]" that is
// followed by optional white space, at most one ",", optional white space
// and "[".
std::vector<std::string> bracket_rows(std::string_view trimmed) {
  // For example, "[[1, 2], [3, 4]]" keeps "1, 2], [3, 4" after stripping, then cuts at "], [" into
  // rows "1, 2" and "3, 4". The work is on code points, so Unicode white space between rows
  // counts.
  std::vector<char32_t> chars = base::collect_chars(trimmed);
  std::size_t begin = 0;
  std::size_t end = chars.size();
  while (begin < end && chars[begin] == U'[') ++begin;
  while (end > begin && chars[end - 1] == U']') --end;

  std::vector<std::string> rows;
  std::vector<char32_t> row;
  std::size_t i = begin;
  while (i < end) {
    if (chars[i] == U']') {
      std::size_t j = i + 1;
      while (j < end && base::is_white_space(chars[j])) ++j;
      if (j < end && chars[j] == U',') ++j;
      while (j < end && base::is_white_space(chars[j])) ++j;
      if (j < end && chars[j] == U'[') {
        rows.push_back(base::string_from_chars(row));
        row.clear();
        i = j + 1;
        continue;
      }
    }
    row.push_back(chars[i]);
    ++i;
  }
  rows.push_back(base::string_from_chars(row));
  return rows;
}

// "1 2; 3 4;" gives "1 2", " 3 4" and a final empty row, which the caller drops.
std::vector<std::string> semicolon_rows(std::string_view trimmed) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (true) {
    const std::size_t cut = trimmed.find(';', start);
    rows.emplace_back(trimmed.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return rows;
}

using Table = std::vector<std::vector<InputValue>>;

Table matrix_cells_from_text(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  // Only a leading "[[" selects the bracket form; "[1 2]" is one semicolon row whose brackets
  // split_items removes.
  const std::vector<std::string> rows = trimmed.starts_with("[[") ? bracket_rows(trimmed) : semicolon_rows(trimmed);
  Table table;
  for (const std::string& row : rows) {
    // Rows that are blank after trimming are skipped, so a trailing ";" adds no row.
    if (base::trim_white_space(row).empty()) continue;
    std::vector<InputValue> cells;
    for (std::string& piece : split_items(row)) cells.push_back(text_value(std::move(piece)));
    table.push_back(std::move(cells));
  }
  return table;
}

// The items of a list value: a text item gives its characters, a list or map
// its elements or keys; any other item (or a value that is no list or map)
// gives none.
std::optional<Table> items_of_list(const InputValue& value) {
  // A text element gives a row of its characters, so ["12", "34"] becomes rows 1,2 and 3,4; one
  // number element makes the whole value unreadable.
  auto elements = value_as_list(value);
  if (!elements) return std::nullopt;
  Table table;
  for (const InputValue& element : *elements) {
    if (const std::string* text = text_of(element)) {
      table.push_back(characters_of(*text));
      continue;
    }
    auto inner = value_as_list(element);
    if (!inner) return std::nullopt;
    table.push_back(std::move(*inner));
  }
  return table;
}

Coerced coerce_matrix(const InputSpec& spec, const InputValue& value) {
  Table table;
  if (const std::string* text = text_of(value)) {
    table = matrix_cells_from_text(*text);
  } else {
    auto listed = items_of_list(value);
    if (!listed) return std::unexpected(CoerceFailure::wrong_kind());
    table = std::move(*listed);
  }
  std::vector<std::vector<double>> matrix;
  matrix.reserve(table.size());
  for (const std::vector<InputValue>& row : table) {
    auto numbers = read_numbers(row, spec.symbol);
    if (!numbers) return std::unexpected(std::move(numbers.error()));
    matrix.push_back(std::move(*numbers));
  }
  // At least one row and a non-empty first row are needed; an empty table fails with the same
  // message as a ragged one.
  bool rectangular = !matrix.empty() && !matrix.front().empty();
  for (const std::vector<double>& row : matrix) rectangular = rectangular && row.size() == matrix.front().size();
  if (!rectangular)
    return std::unexpected(
        CoerceFailure::with_message(spec.symbol + ": expected a rectangular matrix (rows of equal length)"));
  return rt::NativeInput(std::move(matrix));
}

// ---- edge lists ----

constexpr std::string_view edge_separator = "[;,]\\s*";
// Dash form: two names without white space, hyphen or en dash, joined by either dash, then an
// optional weight that may carry +, - or U+2212, as in "A-B 4".
constexpr std::string_view dash_edge =
    "\\s*([^\\s\\-\u2013]+)\\s*[-\u2013]\\s*([^\\s\\-\u2013]+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
// Space form: two runs of non-space, then the same optional weight, as in "A B 4".
constexpr std::string_view space_edge = "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

// The values of the edge one piece of an edge-list text holds (the two names,
// and the weight when written), none when the piece fits neither form, or
// the pattern service's error.
rt::Fallible<std::optional<std::vector<InputValue>>> read_edge_piece(const rt::ScriptValue& piece) {
  // The dash form is tried first, so "A-B" is read as an edge before the space form could take
  // "A-B" as one name.
  for (std::string_view form : {dash_edge, space_edge}) {
    const base::Rc<rt::PatternCell> pattern = OV_TRY(rt::re_compile(form));
    const rt::ScriptValue match = OV_TRY(rt::re_match_mode(*pattern, "fullmatch", piece, 0));
    if (match.is_none()) continue;
    std::vector<InputValue> values;
    // Only groups that matched give text; an absent weight group is skipped, so the item has two
    // values.
    for (std::int64_t group = 1; group <= 3; ++group) {
      const rt::ScriptValue text = OV_TRY(rt::match_group(match.match(), rt::ScriptValue::from_int(group)));
      if (text.is_str()) values.push_back(text_value(std::string(text.as_str())));
    }
    return values;
  }
  return std::nullopt;
}

// The items of an edge-list text; every piece is read before any item is
// checked, so a piece that fits no form is reported first.
std::expected<Table, CoerceFailure> edge_items_from_text(const InputSpec& spec, std::string_view text) {
  // A failure to compile or split is reported as the wrong kind, with no message.
  const auto separator = rt::re_compile(edge_separator);
  if (!separator) return std::unexpected(CoerceFailure::wrong_kind());
  const rt::ScriptResult pieces = rt::re_split(**separator, rt::new_str(text), 0);
  // "A-B 4, B-C 2" splits at ", " into "A-B 4" and "B-C 2".
  if (!pieces || !pieces->is_list()) return std::unexpected(CoerceFailure::wrong_kind());
  Table items;
  for (const rt::ScriptValue& piece : pieces->list().items) {
    if (!piece.is_str()) return std::unexpected(CoerceFailure::wrong_kind());
    const std::string_view trimmed = base::trim_white_space(piece.as_str());
    // Empty pieces, such as the one after a trailing ";", are skipped.
    if (trimmed.empty()) continue;
    auto values = read_edge_piece(piece);
    // An error from the pattern service also becomes the wrong kind; only a piece that fits no
    // form gets a message.
    if (!values) return std::unexpected(CoerceFailure::wrong_kind());
    if (!*values)
      return std::unexpected(CoerceFailure::with_message(spec.symbol + ": cannot read the edge " +
                                                         rt::str_repr(trimmed) + "; write 'A-B 4' or 'A B 4'"));
    items.push_back(std::move(**values));
  }
  return items;
}

Coerced coerce_edges(const InputSpec& spec, const InputValue& value) {
  Table items;
  if (const std::string* text = text_of(value)) {
    auto read = edge_items_from_text(spec, *text);
    if (!read) return std::unexpected(std::move(read.error()));
    items = std::move(*read);
  } else {
    auto listed = items_of_list(value);
    if (!listed) return std::unexpected(CoerceFailure::wrong_kind());
    items = std::move(*listed);
  }

  std::vector<rt::Edge> edges;
  edges.reserve(items.size());
  for (const std::vector<InputValue>& item : items) {
    // From a list value a text item gives its characters, so "AB" is the edge from A to B, while
    // "ABC" is read as A, B and weight C.
    if (item.size() != 2 && item.size() != 3)
      return std::unexpected(CoerceFailure::with_message(spec.symbol + ": each edge is (u, v) or (u, v, weight); got " +
                                                         values_repr(item)));
    std::string u(base::trim_white_space(input_value_text(item[0])));
    std::string v(base::trim_white_space(input_value_text(item[1])));
    if (u.empty() || v.empty())
      return std::unexpected(
          CoerceFailure::with_message(spec.symbol + ": an edge needs two node names; got " + values_repr(item)));
    std::optional<double> weight;
    if (item.size() == 3) {
      auto w = coerce_number(item[2], spec.symbol);
      if (!w) return std::unexpected(CoerceFailure::with_message(std::move(w.error())));
      weight = *w;
    }
    edges.push_back(rt::Edge{std::move(u), std::move(v), weight});
  }

  bool some_weighted = false;
  bool some_unweighted = false;
  // Each edge sets one of the two flags; a mix of weighted and unweighted edges fails.
  for (const rt::Edge& edge : edges) (edge.weight ? some_weighted : some_unweighted) = true;
  if (some_weighted && some_unweighted)
    return std::unexpected(CoerceFailure::with_message(spec.symbol + ": give a weight for every edge or for none"));
  // The count is checked last, after every edge has been read.
  if (auto failure = check_count(spec, edges.size())) return std::unexpected(std::move(*failure));
  return rt::NativeInput(std::move(edges));
}

}  // namespace

// ---- entry ----

std::expected<rt::NativeInput, CoerceFailure> coerce_input(const InputSpec& spec, const InputValue& value) {
  const std::string& type = spec.type;
  // The type name must match exactly; case is not folded here.
  if (type == "text") return coerce_text(spec, value);
  if (type == "boolean") return coerce_boolean(spec, value);
  if (type == "choice") return coerce_choice(spec, value);
  if (type == "integer") return coerce_integer(spec, value);
  if (type == "vector") return coerce_vector(spec, value);
  if (type == "matrix") return coerce_matrix(spec, value);
  if (type == "edges") return coerce_edges(spec, value);
  return std::unexpected(CoerceFailure::with_message(spec.symbol + ": unknown input type " + rt::str_repr(type)));
}

// The failure is a plain message; callers wrap it in a CoerceFailure.
std::expected<double, std::string> coerce_number(const InputValue& value, std::string_view symbol) {
  const std::string prefix = std::string(symbol) + ": ";
  double x = 0.0;
  if (const std::int64_t* i = int_of(value)) {
    // Integers beyond 2^53 round to the nearest double here.
    x = static_cast<double>(*i);
  } else if (const double* f = float_of(value)) {
    x = *f;
  } else if (const std::string* text = text_of(value)) {
    // Commas are removed, not read as decimal points: "1,234.5" reads as 1234.5, and "1,5" reads
    // as 15.
    const std::optional<double> read = base::parse_float_text(remove_chars(minus_signs_as_hyphens(*text), ","));
    if (!read) return std::unexpected(prefix + input_value_repr(value) + " is not a number");
    x = *read;
  } else if (is_bool_value(value)) {
    return std::unexpected(prefix + "expected a number, got " + input_value_repr(value));
  } else {
    return std::unexpected(prefix + input_value_repr(value) + " is not a number");
  }
  // A double given as infinity or NaN, or a text that parses to one, fails here.
  if (!std::isfinite(x)) return std::unexpected(prefix + input_value_repr(value) + " is not a finite number");
  return x;
}

// After trimming, one optional sign, then a digit, then only digits, commas and underscores:
// "1_000" and "−7" pass, while "_1", "1.0", "-" and "- 5" fail.
bool is_integer_text(std::string_view text) {
  std::string_view rest = base::trim_white_space(text);
  if (rest.starts_with('+') || rest.starts_with('-'))
    rest.remove_prefix(1);
  else if (rest.starts_with(minus_sign))
    rest.remove_prefix(minus_sign.size());
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return false;
  for (char c : rest)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  return true;
}

// Array items are converted one by one through input_from_json; an object gives its keys as texts
// in member order; any other value gives nothing.
std::optional<std::vector<InputValue>> value_as_list(const InputValue& value) {
  const json::Value* j = json_of(value);
  if (j == nullptr) return std::nullopt;
  std::vector<InputValue> out;
  if (j->is_array()) {
    for (const json::Value& item : j->as_array()) out.push_back(input_from_json(item));
    return out;
  }
  if (j->is_object()) {
    for (const json::Member& member : j->as_object().members()) out.push_back(text_value(member.key));
    return out;
  }
  return std::nullopt;
}

// One pair of outer brackets is removed only when both ends have one. Runs of separators leave no
// empty pieces, so "[1, 2,,3]" gives "1", "2", "3", and "[[1,2]]" gives "[1" and "2]".
std::vector<std::string> split_items(std::string_view text) {
  std::vector<char32_t> chars = base::collect_chars(base::trim_white_space(text));
  std::size_t begin = 0;
  std::size_t end = chars.size();
  if (end >= 2 && chars.front() == U'[' && chars.back() == U']') {
    ++begin;
    --end;
  }
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = chars[i];
    if (base::is_white_space(c) || c == U',' || c == U';') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      base::append_utf8(piece, c);
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::string input_value_repr(const InputValue& value) {
  if (const std::string* text = text_of(value)) return rt::str_repr(*text);
  if (const std::int64_t* i = int_of(value)) return std::to_string(*i);
  if (const double* f = float_of(value)) return base::float_repr(*f);
  // A value that is none of text, integer or double is treated as JSON.
  return json_repr(*json_of(value));
}

// Text is returned as it stands; any other value as its repr, so 7 gives "7" and a JSON true gives
// "True".
std::string input_value_text(const InputValue& value) {
  if (const std::string* text = text_of(value)) return *text;
  return input_value_repr(value);
}

}  // namespace ov::core
