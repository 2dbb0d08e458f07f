// The project's JSON value, reader and writer.
//
// Objects keep their members in document order, and numbers keep the literal
// text they were written with ("1.50", "-0", "1e400", integers of any size):
// the engine's requests and answers, the knowledge base, the manifest and the
// catalog all rely on both. The reader accepts exactly RFC 8259 JSON in UTF-8,
// bounds the nesting depth so no document can exhaust the stack, and reports
// errors as "{message} at line {line} column {column}". The writer is compact
// (no white space) and never writes NaN or an infinity: a double that is not
// finite becomes null when it is turned into a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ov::json {

class Value;
struct Member;

using Array = std::vector<Value>;

// An insertion-ordered object. Lookups scan the members in order; the objects
// of this program are small.
class Object {
 public:
  // The special members are defined below, where Member is complete.
  Object();
  Object(const Object&);
  Object(Object&&) noexcept;
  Object& operator=(const Object&);
  Object& operator=(Object&&) noexcept;
  ~Object();

  // The value of the first member named key, or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);

  // Adds a member. A key that is already present keeps its place and takes
  // the new value (the reader's rule for a repeated key).
  void insert(std::string key, Value value);
  // Adds a member at the end without looking for an earlier one of that name.
  void push_back(std::string key, Value value);

  const std::vector<Member>& members() const { return members_; }
  std::vector<Member>& members() { return members_; }
  std::size_t size() const;
  bool empty() const;

  friend bool operator==(const Object&, const Object&);

 private:
  std::vector<Member> members_;
};

// A JSON number as its literal text.
struct Number {
  std::string text;
  friend bool operator==(const Number&, const Number&) = default;
};

class Value {
 public:
  enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Value() = default;  // null
  static Value null() { return Value(); }
  static Value boolean(bool b);
  // A double in its shortest round-trip text (Python's repr layout: "0.5",
  // "250.0", "1e+16"); null when x is NaN or infinite.
  static Value number(double x);
  static Value integer(std::int64_t n);
  // A number with the given literal text; the caller guarantees that the text
  // is a JSON number literal.
  static Value number_literal(std::string text);
  static Value string(std::string text);
  static Value array(Array items = {});
  static Value object(Object members = {});

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Accessors assert the type.
  bool as_bool() const;
  const std::string& number_text() const;
  const std::string& as_string() const;
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  Object& as_object();

  // The member named key when this is an object that has one, else nullptr.
  const Value* find(std::string_view key) const;

  // Structural equality; numbers compare by their literal text.
  friend bool operator==(const Value&, const Value&);

 private:
  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

inline Object::Object() = default;
inline Object::Object(const Object&) = default;
inline Object::Object(Object&&) noexcept = default;
inline Object& Object::operator=(const Object&) = default;
inline Object& Object::operator=(Object&&) noexcept = default;
inline Object::~Object() = default;
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }

// The deepest nesting of arrays and objects the reader accepts.
inline constexpr std::size_t max_depth = 512;

struct ParseError {
  std::string message;  // e.g. "expected `:`"
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in code points
  // "{message} at line {line} column {column}"
  std::string text() const;
};

// What the reader does with a key repeated in one object: Merge keeps the
// first place and the last value (the default); Keep leaves every member as
// written, for readers of typed records that refuse a repeated field.
enum class RepeatedKeys : std::uint8_t { Merge, Keep };

// Reads one JSON document; white space may surround it, anything else after
// it is an error ("trailing characters"). Arrays and objects nested deeper
// than depth_limit are an error ("recursion limit exceeded").
std::expected<Value, ParseError> parse(std::string_view text, RepeatedKeys repeated = RepeatedKeys::Merge,
                                       std::size_t depth_limit = max_depth);

// The compact text of a value: no white space, strings escaped by the JSON
// rules (quote, backslash and control characters; other text as UTF-8),
// numbers as their literal text.
std::string write(const Value& value);
void write_to(std::string& out, const Value& value);
// The JSON string literal of a text, quotes included.
void write_string(std::string& out, std::string_view text);
// The most chars the literal of a text of n bytes takes: every byte escaped
// as \u00XX, and the quotes.
constexpr std::size_t string_room(std::size_t n) { return 6 * n + 2; }
// The same literal written at out, which has room for string_room(text.size())
// chars; gives the end of what was written.
char* write_string(char* out, std::string_view text);

}  // namespace ov::json
