/*
 * Turns a request text into a key, its inputs and an optional target, solves it and writes the
 * Answer back as JSON. A one-pass reader handles the plain form of a request; on any text outside
 * that form it gives up, and solve_json falls back to the full JSON parser. Both paths must build
 * the same Request, for example in how a repeated input name is merged and how number literals
 * become Int or Float. The key is a view into the request text or into the parsed document, and
 * solve_json keeps each alive until solve has returned.
 */
#include "engine/core/request.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/chars.hpp"
#include "engine/core/answer.hpp"
#include "engine/base/number_text.hpp"
#include "engine/base/short_decimal.hpp"
#include "engine/core/solve.hpp"

namespace ov::core {

namespace {

// An optional sign followed by decimal digits only.
bool is_integer_literal(std::string_view text) {
  // The sign is removed before the emptiness check, so "-" or "+" alone is refused while "-12"
  // passes.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A number literal that fits 64 bits becomes Int. Otherwise it becomes a double, read exactly when
// it is short, else by the float reader.
InputValue number_input(std::string_view text) {
  if (is_integer_literal(text)) {
    std::string_view digits = text;
    // from_chars does not take a leading '+', so it is stripped here.
    if (digits.front() == '+') digits.remove_prefix(1);
    std::int64_t whole = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, whole);
    // An overflowing literal such as "9223372036854775808" sets ec, so it falls through and
    // becomes a double.
    if (ec == std::errc() && ptr == end) return whole;
  }
  if (const std::optional<double> exact = base::read_short_decimal(text)) return *exact;
  std::optional<double> x = base::parse_float_text(text);
  // A literal like "1e999" reads as infinite and is stored as NaN.
  if (!x || !std::isfinite(*x)) return std::numeric_limits<double>::quiet_NaN();
  return *x;
}

// The one-pass reader of plain requests. Every step accepts only what the
// JSON reader accepts in the same place and gives up on anything else, so a
// text it reads to the end is a well-formed document (all of it ASCII, hence
// well-formed UTF-8) with the members it found.
class PlainRequestReader {
 public:
  // The reader keeps only pointers, so the text must outlive it and any Request it returns.
  explicit PlainRequestReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<Request> read() {
    Request request;
    bool seen_key = false, seen_inputs = false, seen_target = false;
    if (!take('{')) return std::nullopt;
    if (!take('}')) {
      do {
        const std::optional<std::string_view> name = string();
        if (!name || !take(':')) return std::nullopt;
        // Members other than these three are still parsed to keep the reader in step, then
        // dropped.
        bool* seen = *name == "key"      ? &seen_key
                     : *name == "inputs" ? &seen_inputs
                     : *name == "target" ? &seen_target
                                         : nullptr;
        if (seen) {
          // A repeated member would keep its last value: left to the reader.
          if (*seen) return std::nullopt;
          *seen = true;
        }
        // Only an "inputs" object is read here. An "inputs" scalar passes through scalar() and is
        // ignored, leaving no inputs, as request_inputs does. An array fails scalar() and goes to
        // the JSON reader.
        if (seen == &seen_inputs && peek('{')) {
          if (!inputs(request.inputs)) return std::nullopt;
          continue;
        }
        const std::optional<Scalar> value = scalar();
        if (!value) return std::nullopt;
        // A key or target that is not a text leaves the key empty or the target unset, as
        // request_of does.
        if (value->kind == Scalar::Kind::String) {
          if (seen == &seen_key) request.key = value->text;
          if (seen == &seen_target) request.target.emplace(value->text);
        }
      } while (take(','));
      if (!take('}')) return std::nullopt;
    }
    skip_white_space();
    // Trailing white space is allowed, but any other byte after the object refuses the whole text.
    if (p_ != end_) return std::nullopt;
    return request;
  }

 private:
  struct Scalar {
    enum class Kind : std::uint8_t { String, Number, True, False, Null };
    Kind kind;
    std::string_view text;  // String and Number
  };

  void skip_white_space() {
    // Every white space character lies at or below the space.
    while (p_ != end_ && static_cast<unsigned char>(*p_) <= ' ' &&
           (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
      ++p_;
  }
  bool peek(char c) {
    skip_white_space();
    return p_ != end_ && *p_ == c;
  }
  bool take(char c) {
    if (!peek(c)) return false;
    ++p_;
    return true;
  }
  bool take_word(std::string_view word) {
    // There is no word-boundary check: in "trueX", the X is left behind and the caller's next
    // take(',') or take('}') fails.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // A string of ASCII characters from the space on, without escapes.
  std::optional<std::string_view> string() {
    if (!take('"')) return std::nullopt;
    const char* start = p_;
    while (p_ != end_ && *p_ != '"') {
      const auto c = static_cast<unsigned char>(*p_);
      // Raw control bytes are not valid JSON. A backslash would need escape decoding, and
      // non-ASCII bytes would need UTF-8 checks, so both are refused and left to the JSON reader.
      if (c < 0x20 || c >= 0x80 || c == '\\') return std::nullopt;
      ++p_;
    }
    if (p_ == end_) return std::nullopt;
    // The view excludes both quotes, and p_ moves past the closing one.
    return std::string_view(start, static_cast<std::size_t>(p_++ - start));
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<std::string_view> number() {
    const char* start = p_;
    const auto digits = [&] {
      const char* first = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ != first;
    };
    if (p_ != end_ && *p_ == '-') ++p_;
    // A leading zero takes no more digits, so in "01" the '1' is left over and the caller fails.
    // "1." and ".5" are refused by the digit checks.
    if (p_ != end_ && *p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return std::nullopt;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return std::nullopt;
    }
    return std::string_view(start, static_cast<std::size_t>(p_ - start));
  }

  std::optional<Scalar> scalar() {
    skip_white_space();
    if (p_ == end_) return std::nullopt;
    if (*p_ == '"') {
      const std::optional<std::string_view> text = string();
      if (!text) return std::nullopt;
      return Scalar{Scalar::Kind::String, *text};
    }
    if (take_word("true")) return Scalar{Scalar::Kind::True, {}};
    if (take_word("false")) return Scalar{Scalar::Kind::False, {}};
    if (take_word("null")) return Scalar{Scalar::Kind::Null, {}};
    const std::optional<std::string_view> text = number();
    if (!text) return std::nullopt;
    return Scalar{Scalar::Kind::Number, *text};
  }

  // Maps each scalar onto an InputValue alternative as input_from_json would; null becomes the
  // JSON null value.
  static InputValue input_value(const Scalar& value) {
    switch (value.kind) {
      case Scalar::Kind::String:
        return std::string(value.text);
      case Scalar::Kind::Number:
        return number_input(value.text);
      case Scalar::Kind::True:
        return json::Value::boolean(true);
      case Scalar::Kind::False:
        return json::Value::boolean(false);
      case Scalar::Kind::Null:
        break;
    }
    return json::Value::null();
  }

  // The members of the "inputs" object; a repeated name keeps its first
  // place and takes the later value, as the JSON reader merges them.
  bool inputs(RequestInputs& out) {
    constexpr std::size_t usual_count = 8;
    out.reserve(usual_count);
    // read() has already seen the '{' with peek, so this take always succeeds.
    take('{');
    if (take('}')) return true;
    do {
      const std::optional<std::string_view> name = string();
      if (!name || !take(':')) return false;
      const std::optional<Scalar> value = scalar();
      if (!value) return false;
      // A linear search per member: {"a":1,"b":2,"a":3} gives a=3 then b=2, in that order.
      const auto earlier = std::find_if(out.begin(), out.end(),
                                        [&](const auto& input) { return base::same_short_text(input.first, *name); });
      if (earlier != out.end()) {
        earlier->second = input_value(*value);
      } else {
        out.emplace_back(std::string(*name), input_value(*value));
      }
    } while (take(','));
    // A trailing comma, as in {"a":1,}, fails at string() before reaching this point.
    return take('}');
  }

  const char* p_;
  const char* end_;
};

}  // namespace

// Gives nothing whenever the text is not fully in the plain form.
std::optional<Request> read_plain_request(std::string_view text) { return PlainRequestReader(text).read(); }

// The request's inputs: an object's members in document order, or an array
// of [name, value] pairs; anything else gives none.
RequestInputs request_inputs(const json::Value& request) {
  RequestInputs inputs;
  const json::Value* given = request.find("inputs");
  if (!given) return inputs;
  if (given->is_object()) {
    const auto& members = given->as_object().members();
    inputs.reserve(members.size());
    for (const json::Member& member : members) inputs.emplace_back(member.key, input_from_json(member.value));
  } else if (given->is_array()) {
    const json::Array& items = given->as_array();
    inputs.reserve(items.size());
    for (const json::Value& item : items) {
      std::string name;
      InputValue value = json::Value::null();
      // An item that is not an array, or a pair without a text name or a value, still adds an
      // entry with an empty name or a null value. This keeps one entry per item.
      if (item.is_array()) {
        const json::Array& pair = item.as_array();
        if (!pair.empty() && pair[0].is_string()) name = pair[0].as_string();
        if (pair.size() >= 2) value = input_from_json(pair[1]);
      }
      inputs.emplace_back(std::move(name), std::move(value));
    }
  }
  return inputs;
}

InputValue input_from_json(const json::Value& value) {
  switch (value.type()) {
    case json::Value::Type::String:
      return value.as_string();
    case json::Value::Type::Number:
      // The literal text, not a parsed double, is passed on, so a number converts exactly as on
      // the plain path.
      return number_input(value.number_text());
    default:
      return value;
  }
}

Request request_of(const json::Value& document) {
  Request request;
  request.inputs = request_inputs(document);
  // A missing key, or one that is not a text, leaves the key empty, and solve reports an unknown
  // capability.
  if (const json::Value* key = document.find("key"); key && key->is_string()) request.key = key->as_string();
  if (const json::Value* target = document.find("target"); target && target->is_string()) {
    request.target = target->as_string();
  }
  return request;
}

std::string solve_json(const Engine& engine, std::string_view request) {
  // Most requests take the plain path and never build a document tree.
  if (std::optional<Request> plain = read_plain_request(request)) {
    return answer_to_json(solve(engine, plain->key, plain->inputs, plain->target));
  }
  auto parsed = json::parse(request);
  if (!parsed) {
    // This is the only answer built without answer_to_json; it carries the parser's own error
    // text.
    std::string out = "{\"outcome\":\"UNRECOGNIZED_FORMAT\",\"message\":";
    json::write_string(out, "not a JSON request: " + parsed.error().text());
    out += '}';
    return out;
  }
  // read.key points into *parsed, which lives until this function returns, after solve has
  // finished.
  const Request read = request_of(*parsed);
  return answer_to_json(solve(engine, read.key, read.inputs, read.target));
}

}  // namespace ov::core
