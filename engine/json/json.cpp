#include "engine/json/json.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"

namespace ov::json {

// ---------------------------------------------------------------------------
// Object

const Value* Object::find(std::string_view key) const {
  for (const Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

void Object::insert(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members_.push_back(Member{std::move(key), std::move(value)});
}

void Object::push_back(std::string key, Value value) {
  members_.push_back(Member{std::move(key), std::move(value)});
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

// ---------------------------------------------------------------------------
// Value

Value Value::boolean(bool b) {
  Value v;
  v.data_ = b;
  return v;
}

Value Value::number(double x) {
  if (!std::isfinite(x)) return Value();
  return number_literal(base::float_repr(x));
}

Value Value::integer(std::int64_t n) { return number_literal(std::to_string(n)); }

Value Value::number_literal(std::string text) {
  Value v;
  v.data_.emplace<Number>(Number{std::move(text)});
  return v;
}

Value Value::string(std::string text) {
  Value v;
  v.data_.emplace<std::string>(std::move(text));
  return v;
}

Value Value::array(Array items) {
  Value v;
  v.data_.emplace<Array>(std::move(items));
  return v;
}

Value Value::object(Object members) {
  Value v;
  v.data_.emplace<Object>(std::move(members));
  return v;
}

// std::get throws on a wrong type: asking a value for a type it does not have
// is a broken invariant of the caller.
bool Value::as_bool() const { return std::get<bool>(data_); }
const std::string& Value::number_text() const { return std::get<Number>(data_).text; }
const std::string& Value::as_string() const { return std::get<std::string>(data_); }
const Array& Value::as_array() const { return std::get<Array>(data_); }
Array& Value::as_array() { return std::get<Array>(data_); }
const Object& Value::as_object() const { return std::get<Object>(data_); }
Object& Value::as_object() { return std::get<Object>(data_); }

const Value* Value::find(std::string_view key) const {
  const Object* object = std::get_if<Object>(&data_);
  return object ? object->find(key) : nullptr;
}

bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

std::string ParseError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// ---------------------------------------------------------------------------
// Reader

namespace {

// Offset of the first byte that does not begin a well-formed UTF-8 sequence
// (Unicode's table of well-formed byte sequences: no overlong forms, no
// encoded surrogates, nothing above U+10FFFF), or npos when the whole text is
// well formed.
std::size_t first_invalid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + length > n) return i;
    if (s[i + 1] < low || s[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
    i += length;
  }
  return std::string_view::npos;
}

// Line and column (both 1-based, the column in code points) of the character
// at offset; at the end of the text, the position just after the last
// character. The text before offset is well-formed UTF-8.
ParseError error_at(std::string_view text, std::size_t offset, const char* message) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return ParseError{message, line, column};
}

// Bytes that end the plain run of a string: the quote, the backslash and the
// control characters.
constexpr auto string_stops = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

// Sixteen bytes of text, compared all at once.
using Block = unsigned char __attribute__((vector_size(16)));

Block load_block(const char* p) {
  Block block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

// Whether a block holds a byte below 0x20, a quote or a backslash.
bool holds_string_stop(Block block) {
  const auto stops = (block < 0x20) | (block == '"') | (block == '\\');
  std::uint64_t halves[2];
  std::memcpy(halves, &stops, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The first byte of [p, end) that string_stops holds, or end; sixteen bytes
// at a time while no block holds one.
const char* find_string_stop(const char* p, const char* end) {
  while (end - p >= 16) {
    if (holds_string_stop(load_block(p))) break;
    p += 16;
  }
  while (p != end && !string_stops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps the first place and the last value of every repeated key, like
// Object::insert, in one pass over the members as read. Small objects compare
// keys pairwise; large ones (the knowledge base's tables) use a hash index.
void merge_repeated_keys(std::vector<Member>& members) {
  const std::size_t n = members.size();
  if (n < 2) return;
  std::size_t kept = 0;
  if (n <= 16) {
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = 0;
      while (j < kept && members[j].key != members[i].key) ++j;
      if (j < kept) {
        members[j].value = std::move(members[i].value);
      } else {
        if (kept != i) members[kept] = std::move(members[i]);
        ++kept;
      }
    }
  } else {
    // The views point into members[0, kept), which never move again.
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto found = first.find(members[i].key);
      if (found != first.end()) {
        members[found->second].value = std::move(members[i].value);
      } else {
        if (kept != i) members[kept] = std::move(members[i]);
        first.emplace(members[kept].key, kept);
        ++kept;
      }
    }
  }
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
}

// The scratch stacks of the open containers. Each thread keeps one pair from
// document to document, so reading a small document allocates only for what
// it keeps; stacks grown past a bound by a large document are let go.
struct Scratch {
  std::vector<Value> items;
  std::vector<Member> members;
  bool in_use = false;

  void release_if_large() {
    constexpr std::size_t kept = 256;
    items.clear();
    members.clear();
    if (items.capacity() > kept) items = {};
    if (members.capacity() > kept) members = {};
  }
};

// A recursive-descent reader. The recursion goes one level per array or
// object and stops at max_depth, so the C stack stays bounded for any input.
// The items and members of the open containers wait on two scratch stacks, so
// each container is built once at its final size.
//
// The value-reading functions return the value read; after an error they
// return null with the error recorded, and every caller returns at once. The
// helpers that read into a given place return false after an error.
class Reader {
 public:
  Reader(std::string_view text, RepeatedKeys repeated, std::size_t depth_limit, Scratch& scratch)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        repeated_(repeated),
        depth_limit_(std::min(depth_limit, max_depth)),
        items_(scratch.items),
        members_(scratch.members) {}

  bool read_document(Value& out) {
    out = read_value(0);
    if (failed()) return false;
    skip_white_space();
    if (p_ != end_) return fail("trailing characters", p_);
    return true;
  }

  std::size_t error_offset() const { return static_cast<std::size_t>(error_at_ - begin_); }
  const char* error_message() const { return message_; }

 private:
  bool failed() const { return message_ != nullptr; }

  bool fail(const char* message, const char* at) {
    message_ = message;
    error_at_ = at;
    return false;
  }
  bool fail_at_end(const char* message) { return fail(message, end_); }
  Value error(const char* message, const char* at) {
    fail(message, at);
    return Value();
  }
  Value error_at_end(const char* message) { return error(message, end_); }

  void skip_white_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  Value read_value(std::size_t depth) {
    skip_white_space();
    if (p_ == end_) return error_at_end("EOF while parsing a value");
    switch (*p_) {
      case '"': {
        std::string text;
        if (!read_string(text)) return Value();
        return Value::string(std::move(text));
      }
      case '[':
        return read_array(depth);
      case '{':
        return read_object(depth);
      case 't':
        return read_word("true") ? Value::boolean(true) : Value();
      case 'f':
        return read_word("false") ? Value::boolean(false) : Value();
      case 'n':
        read_word("null");
        return Value();
      default:
        if (*p_ == '-' || is_digit(*p_)) return read_number();
        return error("expected value", p_);
    }
  }

  bool read_word(std::string_view word) {
    for (char expected : word) {
      if (p_ == end_) return fail_at_end("EOF while parsing a value");
      if (*p_ != expected) return fail("expected value", p_);
      ++p_;
    }
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written.
  Value read_number() {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_) return error_at_end("EOF while parsing a value");
    if (*p_ == '0') {
      ++p_;
      if (p_ != end_ && is_digit(*p_)) return error("invalid number", p_);
    } else if (is_digit(*p_)) {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    } else {
      return error("invalid number", p_);
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!read_digits()) return Value();
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!read_digits()) return Value();
    }
    return Value::number_literal(std::string(start, p_));
  }

  // One or more digits.
  bool read_digits() {
    if (p_ == end_) return fail_at_end("EOF while parsing a value");
    if (!is_digit(*p_)) return fail("invalid number", p_);
    while (p_ != end_ && is_digit(*p_)) ++p_;
    return true;
  }

  // p_ is at the opening quote. Plain runs are copied whole; the text was
  // checked as UTF-8 before reading began.
  bool read_string(std::string& out) {
    ++p_;
    const char* run = p_;
    for (;;) {
      p_ = find_string_stop(p_, end_);
      if (p_ == end_) return fail_at_end("EOF while parsing a string");
      if (*p_ == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (*p_ != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string", p_);
      out.append(run, p_);
      ++p_;
      if (!read_escape(out)) return false;
      run = p_;
    }
  }

  // p_ is just after a backslash.
  bool read_escape(std::string& out) {
    if (p_ == end_) return fail_at_end("EOF while parsing a string");
    char c = *p_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        break;
      case 'b':
        c = '\b';
        break;
      case 'f':
        c = '\f';
        break;
      case 'n':
        c = '\n';
        break;
      case 'r':
        c = '\r';
        break;
      case 't':
        c = '\t';
        break;
      case 'u':
        ++p_;
        return read_unicode_escape(out);
      default:
        return fail("invalid escape", p_);
    }
    out += c;
    ++p_;
    return true;
  }

  // Four hex digits after "\u".
  bool read_hex4(char32_t& unit) {
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      if (p_ == end_) return fail_at_end("EOF while parsing a string");
      const int d = hex_digit(*p_);
      if (d < 0) return fail("unexpected end of hex escape", p_);
      unit = unit * 16 + static_cast<char32_t>(d);
      ++p_;
    }
    return true;
  }

  // p_ is just after "\u". A surrogate has no UTF-8 form of its own: a
  // leading one must be followed by an escaped trailing one, and the pair
  // stands for one code point; any other surrogate is an error.
  bool read_unicode_escape(std::string& out) {
    char32_t unit;
    if (!read_hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("invalid unicode code point", p_ - 1);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      for (char expected : {'\\', 'u'}) {
        if (p_ == end_) return fail_at_end("EOF while parsing a string");
        if (*p_ != expected) return fail("lone leading surrogate in hex escape", p_);
        ++p_;
      }
      char32_t trailing;
      if (!read_hex4(trailing)) return false;
      if (trailing < 0xDC00 || trailing > 0xDFFF) return fail("lone leading surrogate in hex escape", p_ - 1);
      unit = 0x10000 + ((unit - 0xD800) << 10) + (trailing - 0xDC00);
    }
    base::append_utf8(out, unit);
    return true;
  }

  // p_ is at '['.
  Value read_array(std::size_t depth) {
    if (depth >= depth_limit_) return error("recursion limit exceeded", p_);
    ++p_;
    const std::size_t first = items_.size();
    skip_white_space();
    if (p_ == end_) return error_at_end("EOF while parsing a list");
    if (*p_ != ']') {
      for (;;) {
        items_.push_back(read_value(depth + 1));
        if (failed()) return Value();
        skip_white_space();
        if (p_ == end_) return error_at_end("EOF while parsing a list");
        if (*p_ == ']') break;
        if (*p_ != ',') return error("expected `,` or `]`", p_);
        ++p_;
        skip_white_space();
        if (p_ != end_ && *p_ == ']') return error("trailing comma", p_);
      }
    }
    ++p_;
    const auto from = items_.begin() + static_cast<std::ptrdiff_t>(first);
    Array items(std::make_move_iterator(from), std::make_move_iterator(items_.end()));
    items_.erase(from, items_.end());
    return Value::array(std::move(items));
  }

  // p_ is at '{'.
  Value read_object(std::size_t depth) {
    if (depth >= depth_limit_) return error("recursion limit exceeded", p_);
    ++p_;
    const std::size_t first = members_.size();
    skip_white_space();
    if (p_ == end_) return error_at_end("EOF while parsing an object");
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') return error("key must be a string", p_);
        const std::size_t index = members_.size();
        members_.emplace_back();
        if (!read_string(members_.back().key)) return Value();
        skip_white_space();
        if (p_ == end_) return error_at_end("EOF while parsing an object");
        if (*p_ != ':') return error("expected `:`", p_);
        ++p_;
        // Reading the value may grow members_: index it afresh afterwards.
        Value value = read_value(depth + 1);
        if (failed()) return Value();
        members_[index].value = std::move(value);
        skip_white_space();
        if (p_ == end_) return error_at_end("EOF while parsing an object");
        if (*p_ == '}') break;
        if (*p_ != ',') return error("expected `,` or `}`", p_);
        ++p_;
        skip_white_space();
        if (p_ == end_) return error_at_end("EOF while parsing an object");
        if (*p_ == '}') return error("trailing comma", p_);
      }
    }
    ++p_;
    Object object;
    const auto from = members_.begin() + static_cast<std::ptrdiff_t>(first);
    object.members().assign(std::make_move_iterator(from), std::make_move_iterator(members_.end()));
    members_.erase(from, members_.end());
    if (repeated_ == RepeatedKeys::Merge) merge_repeated_keys(object.members());
    return Value::object(std::move(object));
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  RepeatedKeys repeated_;
  std::size_t depth_limit_;
  const char* message_ = nullptr;
  const char* error_at_ = nullptr;
  std::vector<Value>& items_;     // items of the open arrays, innermost last
  std::vector<Member>& members_;  // members of the open objects, innermost last
};

}  // namespace

std::expected<Value, ParseError> parse(std::string_view text, RepeatedKeys repeated, std::size_t depth_limit) {
  if (std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos)
    return std::unexpected(error_at(text, bad, "invalid UTF-8"));
  thread_local Scratch kept;
  Scratch own;
  struct Lease {
    Scratch& scratch;
    explicit Lease(Scratch& taken) : scratch(taken) { scratch.in_use = true; }
    ~Lease() {
      scratch.release_if_large();
      scratch.in_use = false;
    }
  } lease(kept.in_use ? own : kept);
  Reader reader(text, repeated, depth_limit, lease.scratch);
  Value value;
  if (!reader.read_document(value))
    return std::unexpected(error_at(text, reader.error_offset(), reader.error_message()));
  return value;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// Copies a text of piece to 2 * piece bytes to out, as its first and its
// last piece, when it needs no escape: gives n, else 0 with nothing copied.
// The pieces are checked together in a block of spaces.
template <std::size_t piece>
std::size_t copy_plain_ends(char* out, const char* p, std::size_t n) {
  Block block;
  std::memset(&block, ' ', sizeof block);
  std::memcpy(&block, p, piece);
  std::memcpy(reinterpret_cast<char*>(&block) + 8, p + n - piece, piece);
  if (holds_string_stop(block)) return 0;
  std::memcpy(out, &block, piece);
  std::memcpy(out + n - piece, reinterpret_cast<const char*>(&block) + 8, piece);
  return n;
}

// Copies the start of a text that needs no escape to out in blocks: whole
// blocks while none holds a byte to escape, then the last sixteen bytes of
// the text, which overlap bytes already copied as they stand. A shorter text
// goes as two overlapping pieces of eight or four bytes, or its first, middle
// and last byte. Gives how much was copied: all of the text, or a start that
// leaves the rest to the byte-wise writer.
std::size_t copy_plain_start(char* out, std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 16) {
    std::size_t done = 0;
    for (; n - done >= 16; done += 16) {
      const Block block = load_block(p + done);
      if (holds_string_stop(block)) return done;
      std::memcpy(out + done, &block, sizeof block);
    }
    if (done == n) return n;
    const Block last = load_block(p + n - 16);
    if (holds_string_stop(last)) return done;
    std::memcpy(out + n - 16, &last, sizeof last);
    return n;
  }
  if (n >= 8) return copy_plain_ends<8>(out, p, n);
  if (n >= 4) return copy_plain_ends<4>(out, p, n);
  if (n == 0) return 0;
  const char first = p[0], middle = p[n / 2], last = p[n - 1];
  for (const char c : {first, middle, last}) {
    if (string_stops[static_cast<unsigned char>(c)]) return 0;
  }
  out[0] = first;
  out[n / 2] = middle;
  out[n - 1] = last;
  return n;
}

// Writes [run, end) at out with its bytes escaped, and gives the end of what
// was written.
[[gnu::noinline]] char* write_escaped(char* out, const char* run, const char* end) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto put = [&](const char* from, std::size_t count) {
    std::memcpy(out, from, count);
    out += count;
  };
  for (const char* p = find_string_stop(run, end); p != end; p = find_string_stop(p + 1, end)) {
    put(run, static_cast<std::size_t>(p - run));
    run = p + 1;
    const auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"':
        put("\\\"", 2);
        break;
      case '\\':
        put("\\\\", 2);
        break;
      case '\b':
        put("\\b", 2);
        break;
      case '\f':
        put("\\f", 2);
        break;
      case '\n':
        put("\\n", 2);
        break;
      case '\r':
        put("\\r", 2);
        break;
      case '\t':
        put("\\t", 2);
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        put(escape, sizeof escape);
      }
    }
  }
  put(run, static_cast<std::size_t>(end - run));
  return out;
}

}  // namespace

char* write_string(char* out, std::string_view text) {
  *out++ = '"';
  const std::size_t plain = copy_plain_start(out, text);
  out += plain;
  if (plain != text.size()) out = write_escaped(out, text.data() + plain, text.data() + text.size());
  *out++ = '"';
  return out;
}

void write_string(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  // Without anything to escape, the common case, the literal takes exactly
  // the text and its quotes.
  const bool plain = find_string_stop(text.data(), text.data() + text.size()) == text.data() + text.size();
  const std::size_t room = plain ? text.size() + 2 : string_room(text.size());
  out.resize_and_overwrite(at + room, [&](char* data, std::size_t) {
    return static_cast<std::size_t>(write_string(data + at, text) - data);
  });
}

void write_to(std::string& out, const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      out += "null";
      return;
    case Value::Type::Bool:
      out += value.as_bool() ? "true" : "false";
      return;
    case Value::Type::Number:
      out += value.number_text();
      return;
    case Value::Type::String:
      write_string(out, value.as_string());
      return;
    case Value::Type::Array: {
      out += '[';
      bool first = true;
      for (const Value& item : value.as_array()) {
        if (!first) out += ',';
        first = false;
        write_to(out, item);
      }
      out += ']';
      return;
    }
    case Value::Type::Object: {
      out += '{';
      bool first = true;
      for (const Member& member : value.as_object().members()) {
        if (!first) out += ',';
        first = false;
        write_string(out, member.key);
        out += ':';
        write_to(out, member.value);
      }
      out += '}';
      return;
    }
  }
}

std::string write(const Value& value) {
  std::string out;
  write_to(out, value);
  return out;
}

}  // namespace ov::json
