/*
 * Checks coerce_input and its helpers against tables of cases. Each case pairs a declared input
 * (symbol, type and limits) with a request value written as JSON and the expected outcome as one
 * line of text. value_of turns the JSON text into an InputValue. coerce_input converts that value
 * under the spec. outcome flattens the resulting NativeInput or CoerceFailure, so a single string
 * comparison checks the variant, the payload and the message together. Later tests call the
 * lower-level pieces directly: coerce_number, the repr and text renderers, split_items,
 * is_integer_text and value_as_list.
 */
#include "engine/core/coerce.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/json/json.hpp"
#include "tests/support/numbers.hpp"

namespace ov::core {
namespace {

// A request value written as JSON text, converted as the request reader does.
InputValue value_of(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  // A malformed table entry records a non-fatal failure and returns an input built from a default
  // json::Value. The rest of the table still runs, and the broken row then fails on its own
  // comparison.
  if (!parsed) {
    ADD_FAILURE() << "bad JSON in the test table: " << json_text;
    return InputValue(json::Value());
  }
  return input_from_json(*parsed);
}

// Renders doubles as a bracketed, comma-separated list through float_repr. The expected strings
// show whole numbers keeping a decimal point, so {1, 2.5} becomes "[1.0, 2.5]". An empty vector
// gives "[]".
std::string numbers_text(const std::vector<double>& numbers) {
  std::string out = "[";
  // The separator goes before every element except the first, so the text never has a leading or
  // trailing comma.
  for (std::size_t i = 0; i < numbers.size(); ++i) out += (i > 0 ? ", " : "") + base::float_repr(numbers[i]);
  return out + "]";
}

// A coercion outcome as one line: the variant's name and payload, the
// message of a failure, or "WrongKind".
std::string outcome(const std::expected<rt::NativeInput, CoerceFailure>& result) {
  // Failures are handled before the switch. A wrong-kind failure becomes the fixed word
  // "WrongKind", because its message is not what the tables compare. Every other failure is
  // compared by its full message.
  if (!result) return result.error().is_wrong_kind() ? "WrongKind" : result.error().message;
  const rt::NativeInput& input = *result;
  // The index is cast to InputVariant so that each alternative can be named. Each case reads the
  // alternative that its enumerator stands for, so the enumerators must follow the order of
  // NativeInput's alternatives. If they did not, std::get would throw std::bad_variant_access.
  switch (static_cast<rt::InputVariant>(input.index())) {
    case rt::InputVariant::Float:
      return "Float " + base::float_repr(std::get<double>(input));
    case rt::InputVariant::Int:
      return "Int " + std::to_string(std::get<std::int64_t>(input));
    case rt::InputVariant::Str:
      // Angle brackets mark where the text begins and ends, so leading and trailing spaces stay
      // visible, as in "Str <  a >".
      return "Str <" + std::get<std::string>(input) + ">";
    case rt::InputVariant::Bool:
      return std::get<bool>(input) ? "Bool true" : "Bool false";
    case rt::InputVariant::Vector:
      return "Vector " + numbers_text(std::get<std::vector<double>>(input));
    case rt::InputVariant::Matrix: {
      std::string out = "Matrix [";
      const auto& rows = std::get<std::vector<std::vector<double>>>(input);
      for (std::size_t i = 0; i < rows.size(); ++i) out += (i > 0 ? ", " : "") + numbers_text(rows[i]);
      return out + "]";
    }
    case rt::InputVariant::Edges: {
      std::string out = "Edges";
      for (const rt::Edge& edge : std::get<std::vector<rt::Edge>>(input)) {
        // Node names get the same brackets as texts. The weight is appended only when the edge has
        // one, so "(<1> <2>)" and "(<1> <2> 3.0)" tell unweighted and weighted edges apart.
        out += " (<" + edge.a + "> <" + edge.b + ">";
        if (edge.weight) out += " " + base::float_repr(*edge.weight);
        out += ")";
      }
      return out;
    }
  }
  // Reached only when the index matches no enumerator; "?" then fails every comparison in the
  // tables.
  return "?";
}

// Optional limits for spec_of, written with designated initialisers at each call, such as
// {.min_length = 2}. Every member defaults to empty, so a case names only the limits it tests.
struct Limits {
  std::optional<std::uint64_t> min_length = {};
  std::optional<std::uint64_t> max_length = {};
  std::optional<Bound> min = {};
  std::optional<Bound> max = {};
  std::vector<std::string> choices = {};
};

// Copies the symbol, the type and every limit into a fresh InputSpec. With the default Limits, all
// length, bound and choice fields stay empty.
InputSpec spec_of(std::string symbol, std::string type, const Limits& limits = {}) {
  InputSpec spec;
  spec.symbol = std::move(symbol);
  spec.type = std::move(type);
  spec.min_length = limits.min_length;
  spec.max_length = limits.max_length;
  spec.min = limits.min;
  spec.max = limits.max;
  spec.choices = limits.choices;
  return spec;
}

// One coercion: the declared input, the value as JSON text, the outcome.
struct Case {
  InputSpec spec;
  std::string value;
  // Written in the form that outcome produces: a variant name and payload, a failure message, or
  // "WrongKind".
  std::string expected;
};

// Each case is coerced on its own. On a mismatch, the streamed context names the type, the symbol
// and the raw JSON, so the failing row can be found in the table.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(outcome(coerce_input(c.spec, value_of(c.value))), c.expected)
        << c.spec.type << " " << c.spec.symbol << " given " << c.value;
}

// Type names are matched exactly, with case counted and no aliases, so "Vector" and "number" are
// refused. The third row shows the type quoted in repr style: double quotes are used because the
// name holds an apostrophe.
TEST(Coerce, TypeIsMatchedExactly) {
  run_cases({
      {spec_of("v", "Vector"), R"("1 2")", "v: unknown input type 'Vector'"},
      {spec_of("x", "number"), "3", "x: unknown input type 'number'"},
      {spec_of("x", "it's"), "3", R"(x: unknown input type "it's")"},
  });
}

// Length limits on text count code points, not bytes. "é" is two bytes in UTF-8 but one character,
// so it fails min_length 2, while "ééé" is six bytes and still passes max_length 3. Text is kept
// exactly as given, spaces included. Values that are not text are refused and shown by their repr.
TEST(Coerce, Text) {
  const InputSpec at_least_2 = spec_of("t", "text", {.min_length = 2});
  const InputSpec at_most_3 = spec_of("t", "text", {.max_length = 3});
  run_cases({
      // characters are code points, not bytes
      {at_least_2, R"("éa")", "Str <éa>"},
      {at_least_2, R"("é")", "t: needs at least 2 entries, got 1"},
      {at_most_3, R"("ééé")", "Str <ééé>"},
      {at_most_3, R"("abcd")", "t: allows at most 3 entries, got 4"},
      {spec_of("t", "text"), R"("")", "Str <>"},
      {spec_of("t", "text"), R"("  a ")", "Str <  a >"},
      {spec_of("t", "text"), "5", "t: expected text, got 5"},
      {spec_of("t", "text"), R"([1, "x"])", "t: expected text, got [1, 'x']"},
      {spec_of("t", "text"), "null", "t: expected text, got None"},
  });
}

TEST(Coerce, Boolean) {
  const InputSpec b = spec_of("b", "boolean");
  run_cases({
      {b, "false", "Bool false"},
      {b, "0", "Bool false"},
      {b, R"("0")", "Bool false"},
      {b, R"(" No ")", "Bool false"},
      {b, R"("\u00a0FALSE\n")", "Bool false"},
      {b, "true", "Bool true"},
      {b, "1", "Bool true"},
      {b, R"("YES")", "Bool true"},
      {b, R"("True")", "Bool true"},
      {b, "0.0", "b: expected true or false, got 0.0"},
      {b, "1.0", "b: expected true or false, got 1.0"},
      {b, "2", "b: expected true or false, got 2"},
      {b, R"("off")", "b: expected true or false, got 'off'"},
      {b, "null", "b: expected true or false, got None"},
      {b, "[1]", "b: expected true or false, got [1]"},
  });
}

// Given text is trimmed and matched against the choices with case ignored, and the result is the
// choice as declared: "pinned" yields "Pinned". A JSON integer is compared by its text, so 1
// matches the choice "1", but 1.0 does not. With no choices declared, the message lists nothing
// before the semicolon.
TEST(Coerce, Choice) {
  const InputSpec support = spec_of("support", "choice", {.choices = {"simply-supported", "cantilever"}});
  const InputSpec numbered = spec_of("case", "choice", {.choices = {"1", "2"}});
  const InputSpec capitalised = spec_of("end", "choice", {.choices = {"Fixed", "Pinned"}});
  run_cases({
      {support, R"("  CANTILEVER ")", "Str <cantilever>"},
      {support, R"("Simply-Supported")", "Str <simply-supported>"},
      {support, R"("fixed")", "support: one of simply-supported, cantilever; got 'fixed'"},
      {support, "1", "support: one of simply-supported, cantilever; got 1"},
      {numbered, "1", "Str <1>"},
      {numbered, "1.0", "case: one of 1, 2; got 1.0"},
      {capitalised, R"("pinned")", "Str <Pinned>"},
      {spec_of("end", "choice"), R"("x")", "end: one of ; got 'x'"},
  });
  // Every printable ASCII character, and texts beyond ASCII by the full mapping.
  const InputSpec ascii = spec_of("a", "choice", {.choices = {R"(!#$%&'()*+,-./0-9:;<=>?@AZ[]^_`az{|}~)"}});
  const InputSpec wide = spec_of("w", "choice", {.choices = {"ÄRGER", "Straße", "Fixed"}});
  run_cases({
      {ascii, R"("!#$%&'()*+,-./0-9:;<=>?@az[]^_`AZ{|}~")", R"(Str <!#$%&'()*+,-./0-9:;<=>?@AZ[]^_`az{|}~>)"},
      {ascii, R"("!#$%&'()*+,-./0-9:;<=>?@az[]^_`AZ{|}")", R"(a: one of !#$%&'()*+,-./0-9:;<=>?@AZ[]^_`az{|}~; )"
                                                             R"(got "!#$%&'()*+,-./0-9:;<=>?@az[]^_`AZ{|}")"},
      {wide, R"("ärger")", "Str <ÄRGER>"},
      {wide, R"("STRAßE")", "Str <Straße>"},
      {wide, R"("STRASSE")", "w: one of ÄRGER, Straße, Fixed; got 'STRASSE'"},
      {wide, R"("FİXED")", "w: one of ÄRGER, Straße, Fixed; got 'FİXED'"},
  });
}

// Integers are read along two paths. A JSON integer, or text that is_integer_text accepts, is
// parsed exactly into 64 bits. That is why 9007199254740993 survives, although no double holds it,
// and why a value outside int64 is refused rather than rounded. Any other value goes through the
// number reader as a double and must be whole and no larger than 2^53 in magnitude.
// 9007199254740992.0 passes, while 9007199254740994.0 is refused even though it is a whole double.
TEST(Coerce, Integer) {
  const InputSpec n = spec_of("n", "integer");
  // In the limit rows, the refused value is printed with six significant digits, so 1234567
  // appears as 1.23457e+06. half tests a fractional lower bound against integers: 0 fails and 1
  // passes.
  const InputSpec mode = spec_of("n", "integer", {.min = Bound{1.0, "1"}, .max = Bound{6.0, "6"}});
  const InputSpec half = spec_of("k", "integer", {.min = Bound{0.5, "0.5"}});
  run_cases({
      {n, "true", "n: expected a whole number, got True"},
      {n, "false", "n: expected a whole number, got False"},
      // ints at any 64-bit size, integer texts without floating point
      {n, "9007199254740993", "Int 9007199254740993"},
      {n, "-9223372036854775808", "Int -9223372036854775808"},
      {n, R"("9007199254740993")", "Int 9007199254740993"},
      {n, R"(" 1,000 ")", "Int 1000"},
      {n, R"("1_000")", "Int 1000"},
      {n, R"("−5")", "Int -5"},
      {n, R"("+7")", "Int 7"},
      {n, R"("99999999999999999999")", "n: expected a whole number written exactly, got '99999999999999999999'"},
      {n, R"("-9223372036854775809")", "n: expected a whole number written exactly, got '-9223372036854775809'"},
      // everything else through the number reader
      {n, "2.0", "Int 2"},
      {n, R"("2.0")", "Int 2"},
      {n, R"("1e3")", "Int 1000"},
      {n, R"("1.5e3")", "Int 1500"},
      {n, R"("1,500.0")", "Int 1500"},
      {n, R"(",5")", "Int 5"},
      {n, "-0.0", "Int 0"},
      {n, "9007199254740992.0", "Int 9007199254740992"},
      {n, "-9007199254740992.0", "Int -9007199254740992"},
      {n, "9007199254740994.0", "n: expected a whole number written exactly, got 9007199254740994.0"},
      {n, R"("9007199254740995.0")", "n: expected a whole number written exactly, got '9007199254740995.0'"},
      {n, "9223372036854775808", "n: expected a whole number written exactly, got 9.223372036854776e+18"},
      {n, R"("2.5")", "n: expected a whole number written exactly, got '2.5'"},
      {n, "0.5", "n: expected a whole number written exactly, got 0.5"},
      {n, R"("12abc")", "n: '12abc' is not a number"},
      {n, "null", "n: None is not a number"},
      {n, "[1]", "n: [1] is not a number"},
      {n, R"({"a": 1})", "n: {'a': 1} is not a number"},
      {n, R"("inf")", "n: 'inf' is not a finite number"},
      {n, "1e400", "n: nan is not a finite number"},
      // limits, compared as doubles and shown with six digits
      {mode, "0", "n: must be at least 1, got 0"},
      {mode, "1", "Int 1"},
      {mode, "6", "Int 6"},
      {mode, "7", "n: must be at most 6, got 7"},
      {mode, "1234567", "n: must be at most 6, got 1.23457e+06"},
      {mode, R"("-3")", "n: must be at least 1, got -3"},
      {mode, R"("2.5")", "n: expected a whole number written exactly, got '2.5'"},
      {half, "0", "k: must be at least 0.5, got 0"},
      {half, "1", "Int 1"},
  });
}

// A text is split into pieces at commas, semicolons and white space, with outer square brackets
// dropped, and each piece is read as a number. That is why "1,000" becomes 1 and 0. A JSON list
// reads each element, and a JSON object contributes its keys. A scalar is not a vector at all and
// gives WrongKind. Element errors come before length limits, so "1 x" with min_length 5 fails on
// x, not on the count.
TEST(Coerce, Vector) {
  const InputSpec v = spec_of("v", "vector");
  run_cases({
      // the comma separates pieces, so thousands separators split numbers
      {v, R"("1,000, 2,000")", "Vector [1.0, 0.0, 2.0, 0.0]"},
      {v, R"("[1 2 3]")", "Vector [1.0, 2.0, 3.0]"},
      {v, R"("1;2 , 3")", "Vector [1.0, 2.0, 3.0]"},
      {v, R"("[1, −2.5e1]")", "Vector [1.0, -25.0]"},
      {v, R"("5")", "Vector [5.0]"},
      {v, R"("")", "Vector []"},
      {v, R"(" [] ")", "Vector []"},
      {v, R"("[")", "v: '[' is not a number"},
      {v, "\"(1, 2)\"", "v: '(1' is not a number"},
      {v, R"("1, x, 3")", "v: 'x' is not a number"},
      {v, R"("1 inf")", "v: 'inf' is not a finite number"},
      {v, R"([1, 2.5, "3", "−4"])", "Vector [1.0, 2.5, 3.0, -4.0]"},
      {v, "[]", "Vector []"},
      {v, R"({"1": null, "2.5": [7]})", "Vector [1.0, 2.5]"},
      {v, "[[1, 2], 3]", "v: [1, 2] is not a number"},
      {v, "[true]", "v: expected a number, got True"},
      {v, "[null]", "v: None is not a number"},
      {v, "[1e400]", "v: nan is not a finite number"},
      {v, R"(["1e999"])", "v: '1e999' is not a finite number"},
      {v, "5", "WrongKind"},
      {v, "2.5", "WrongKind"},
      {v, "true", "WrongKind"},
      {v, "null", "WrongKind"},
      // element checks come before the count checks
      {spec_of("v", "vector", {.min_length = 1}), R"("[]")", "v: needs at least 1 entries, got 0"},
      {spec_of("v", "vector", {.min_length = 5}), R"("1 x")", "v: 'x' is not a number"},
      {spec_of("v", "vector", {.max_length = 2}), "[1, 2, 3]", "v: allows at most 2 entries, got 3"},
      {spec_of("v", "vector", {.min_length = 2, .max_length = 2}), "[1, 2]", "Vector [1.0, 2.0]"},
  });
}

// In a text, rows are separated either by "]" directly followed by "[" or by semicolons, and each
// row is read like a vector. A JSON list takes each item as a row, and a text item is read as its
// characters: "12" is the row [1, 2], and "1 2" fails on the space. Cells are read first. After
// that, an empty matrix, an empty row or rows of unequal length all give the rectangular message.
// Scalars, and lists with scalar rows, give WrongKind.
TEST(Coerce, Matrix) {
  const InputSpec m = spec_of("m", "matrix");
  const std::string rectangular = "m: expected a rectangular matrix (rows of equal length)";
  run_cases({
      {m, R"("[[1, 2], [3, 4]]")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"("[[1,2],[3,4]]")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"(" [[1, 2] ,\n  [3, 4]]\n")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"("[[1 2] [3 4]]")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"("[[1, 2]]")", "Matrix [[1.0, 2.0]]"},
      {m, R"("1 2 3")", "Matrix [[1.0, 2.0, 3.0]]"},
      {m, R"("1 2; 3 4")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"("1,2;3,4")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"("1 2;; 3 4;  ")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, R"("[1, 2]; [3, 4]")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      // one leading bracket: cut at the semicolon, "[1" is a cell
      {m, R"("[1, 2; 3, 4]")", "m: '[1' is not a number"},
      // a "]" not followed by "[" stays in the row
      {m, R"("[[1, 2], 3]")", "m: '2]' is not a number"},
      {m, R"(["12", "34"])", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
      {m, "[[1, 2.5], [\"3\", \"−4\"]]", "Matrix [[1.0, 2.5], [3.0, -4.0]]"},
      {m, R"([{"1": 0, "2": 0}])", "Matrix [[1.0, 2.0]]"},
      {m, R"(["1 2"])", "m: ' ' is not a number"},
      {m, "[[1, true]]", "m: expected a number, got True"},
      {m, "[[1, null]]", "m: None is not a number"},
      {m, "[[1e400]]", "m: nan is not a finite number"},
      // cells are read before the shape is checked
      {m, R"("1 2; x")", "m: 'x' is not a number"},
      {m, R"("")", rectangular},
      {m, R"("  ;  ")", rectangular},
      {m, "[]", rectangular},
      {m, "[[]]", rectangular},
      {m, R"([""])", rectangular},
      {m, "[[], [1]]", rectangular},
      {m, R"("1 2; 3 4 5")", rectangular},
      {m, "[[1, 2], [3]]", rectangular},
      {m, "5", "WrongKind"},
      {m, "null", "WrongKind"},
      {m, "[5]", "WrongKind"},
      {m, "[[1, 2], true]", "WrongKind"},
      // length limits are not applied to matrices
      {spec_of("m", "matrix", {.min_length = 5, .max_length = 1}), R"("1 2; 3 4")", "Matrix [[1.0, 2.0], [3.0, 4.0]]"},
  });
}

// Pieces are separated by commas and semicolons. A piece is either "A-B", using an ASCII hyphen or
// an en dash with an optional weight after it, or two or three words separated by white space, the
// third being the weight. The minus sign U+2212 does not join names, so "1−2" cannot be read, yet
// it still makes a weight negative in "A – B −3". The shape of every piece is checked before any
// weight is parsed as a number. After that comes the rule of weights for all edges or none, and
// last the count limits.
TEST(Coerce, EdgesFromText) {
  const InputSpec e = spec_of("e", "edges");
  run_cases({
      {e, R"("1-2, 2-3")", "Edges (<1> <2>) (<2> <3>)"},
      {e, R"("1 – 2")", "Edges (<1> <2>)"},
      {e, R"("1 - 2")", "Edges (<1> <2>)"},
      {e, R"(" A - B ")", "Edges (<A> <B>)"},
      {e, R"("1 2 3")", "Edges (<1> <2> 3.0)"},
      {e, R"("1\u00a02")", "Edges (<1> <2>)"},
      {e, R"("A-B 4; B-C 5")", "Edges (<A> <B> 4.0) (<B> <C> 5.0)"},
      {e, R"("A-B -4")", "Edges (<A> <B> -4.0)"},
      {e, R"("A – B −3, B C 4e2")", "Edges (<A> <B> -3.0) (<B> <C> 400.0)"},
      {e, R"("n1-n2 1.5")", "Edges (<n1> <n2> 1.5)"},
      // trailing and repeated separators leave empty pieces, which are skipped
      {e, R"("1-2,, ;2-3;")", "Edges (<1> <2>) (<2> <3>)"},
      {e, R"("")", "Edges"},
      {e, R"("1−2")", "e: cannot read the edge '1−2'; write 'A-B 4' or 'A B 4'"},
      {e, R"("A-B-C")", "e: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'"},
      {e, R"("1-2,  A  ")", "e: cannot read the edge 'A'; write 'A-B 4' or 'A B 4'"},
      {e, R"("A B C D")", "e: cannot read the edge 'A B C D'; write 'A-B 4' or 'A B 4'"},
      {e, R"("A-B 1.2.3")", "e: '1.2.3' is not a number"},
      {e, R"("A-B 1e999")", "e: '1e999' is not a finite number"},
      // every piece is read before any edge is checked
      {e, R"("A-B 1.2.3, C D E")", "e: cannot read the edge 'C D E'; write 'A-B 4' or 'A B 4'"},
      {e, R"("A B 4, B C")", "e: give a weight for every edge or for none"},
      {spec_of("e", "edges", {.min_length = 1}), R"(" , ;  ")", "e: needs at least 1 entries, got 0"},
      {spec_of("e", "edges", {.max_length = 1}), R"("1-2, 2-3")", "e: allows at most 1 entries, got 2"},
      // the weights message comes before the counts
      {spec_of("e", "edges", {.max_length = 1}), R"("1-2 3, 2-3")", "e: give a weight for every edge or for none"},
  });
}

// Each list item gives two node names and an optional weight. Names are trimmed, and a name that
// is empty after trimming is refused. A text item is split into its characters, so "12" is the
// edge from 1 to 2, and "1-2" gives the nodes 1 and "-" with weight 2. An object item contributes
// its keys. The first failing item ends the scan. A scalar item or a non-list value gives
// WrongKind.
TEST(Coerce, EdgesFromList) {
  const InputSpec e = spec_of("e", "edges");
  run_cases({
      {e, R"([[1, 2], ["2", "3"]])", "Edges (<1> <2>) (<2> <3>)"},
      {e, R"([["A", "B", 4], ["B", "C", "−2.5"]])", "Edges (<A> <B> 4.0) (<B> <C> -2.5)"},
      {e, R"([[" a ", "b "]])", "Edges (<a> <b>)"},
      {e, R"([{"A": 0, "B": 0}])", "Edges (<A> <B>)"},
      // a text item is read as its characters
      {e, R"(["12"])", "Edges (<1> <2>)"},
      {e, R"(["1-2"])", "Edges (<1> <-> 2.0)"},
      {e, "[]", "Edges"},
      {e, "[[1]]", "e: each edge is (u, v) or (u, v, weight); got [1]"},
      {e, R"([[1, "b", 3, 4]])", "e: each edge is (u, v) or (u, v, weight); got [1, 'b', 3, 4]"},
      {e, R"([""])", "e: each edge is (u, v) or (u, v, weight); got []"},
      {e, R"([[" ", "B"]])", "e: an edge needs two node names; got [' ', 'B']"},
      {e, R"([["A", ""]])", "e: an edge needs two node names; got ['A', '']"},
      {e, R"([["A", "B", true]])", "e: expected a number, got True"},
      {e, R"([["A", "B", "x"]])", "e: 'x' is not a number"},
      {e, R"([["A", "B", null]])", "e: None is not a number"},
      {e, R"([["A", "B", 1e400]])", "e: nan is not a finite number"},
      {e, "[[1, 2, 3], [2, 3]]", "e: give a weight for every edge or for none"},
      // the first item that fails ends the list
      {e, R"([[1], ["A", ""]])", "e: each edge is (u, v) or (u, v, weight); got [1]"},
      {e, "5", "WrongKind"},
      {e, "null", "WrongKind"},
      {e, "[5]", "WrongKind"},
      {e, "[[1, 2], null]", "WrongKind"},
      {spec_of("e", "edges", {.min_length = 2}), "[[1, 2]]", "e: needs at least 2 entries, got 1"},
  });
}

// coerce_number with the values of the number messages.
TEST(Coerce, NumberReader) {
  struct NumberCase {
    std::string value;
    std::string expected;  // the number's repr, or the message
  };
  // The reader trims white space and accepts the minus sign U+2212, a leading or trailing decimal
  // point, and an exponent. It drops commas wherever they stand, so "1,5" is 15, and accepts
  // underscores only between digits. A digit outside ASCII is refused. Infinity and nan texts, and
  // text that overflows, are reported as not finite. JSON 1e400 already arrives as nan, so its
  // message shows nan.
  const std::vector<NumberCase> cases = {
      {"7", "7.0"},
      {"-2.5", "-2.5"},
      {R"("  2e3 ")", "2000.0"},
      {R"(".5")", "0.5"},
      {R"("5.")", "5.0"},
      {R"("1,5")", "15.0"},
      {R"("1_000.5")", "1000.5"},
      {R"("−3.5")", "-3.5"},
      {R"("1__0")", "x: '1__0' is not a number"},
      {R"("_1")", "x: '_1' is not a number"},
      {R"("1_")", "x: '1_' is not a number"},
      {R"("")", "x: '' is not a number"},
      {R"("e5")", "x: 'e5' is not a number"},
      {R"("٣")", "x: '٣' is not a number"},
      {R"("inf")", "x: 'inf' is not a finite number"},
      {R"("-Infinity")", "x: '-Infinity' is not a finite number"},
      {R"("nan")", "x: 'nan' is not a finite number"},
      {R"("1e999")", "x: '1e999' is not a finite number"},
      {R"("−1,e999")", "x: '−1,e999' is not a finite number"},
      {"1e400", "x: nan is not a finite number"},
      {"true", "x: expected a number, got True"},
      {"null", "x: None is not a number"},
      {R"({"a": [1, "x"]})", "x: {'a': [1, 'x']} is not a number"},
  };
  for (const NumberCase& c : cases) {
    const auto read = coerce_number(value_of(c.value), "x");
    // A successful read is rendered with float_repr, so the same expected column holds either a
    // number's repr or a message.
    EXPECT_EQ(read ? base::float_repr(*read) : read.error(), c.expected) << c.value;
  }
  // values that a request cannot carry but a caller may build
  EXPECT_EQ(coerce_number(InputValue(-ov::test::inf), "x").error(), "x: -inf is not a finite number");
  EXPECT_EQ(coerce_number(InputValue(ov::test::nan), "x").error(),
            "x: nan is not a finite number");
}

// The repr renders in Python style. Texts take single quotes, or double quotes when they contain
// an apostrophe and no double quote; otherwise the apostrophe is escaped. null becomes None,
// booleans become True and False, and floats show a point or an exponent. The text form differs
// only for a top-level text, which appears bare, while nested texts keep their quotes. JSON -0
// stays the integer 0, and 9223372036854775808 overflows int64 and becomes a float.
TEST(Coerce, ValueRepr) {
  struct ReprCase {
    std::string value;
    std::string repr;
    std::string text;
  };
  const std::vector<ReprCase> cases = {
      {R"("a b")", "'a b'", "a b"},
      {R"("it's")", R"("it's")", "it's"},
      {R"("say \"it's\"")", R"('say "it\'s"')", R"(say "it's")"},
      {R"("tab\there")", R"('tab\there')", "tab\there"},
      {"-3", "-3", "-3"},
      {"2.0", "2.0", "2.0"},
      {"0.00001", "1e-05", "1e-05"},
      {"1e16", "1e+16", "1e+16"},
      {"1e400", "nan", "nan"},
      {"null", "None", "None"},
      {"true", "True", "True"},
      {R"([1, "x", 1.5, 1e400, null, false, [], {}])", "[1, 'x', 1.5, nan, None, False, [], {}]",
       "[1, 'x', 1.5, nan, None, False, [], {}]"},
      {"[-0, 1E2, 2.50, 9223372036854775808]", "[0, 100.0, 2.5, 9.223372036854776e+18]",
       "[0, 100.0, 2.5, 9.223372036854776e+18]"},
      {R"({"a": [1, "x"]})", "{'a': [1, 'x']}", "{'a': [1, 'x']}"},
      {R"({"it's": {"b": null}, "c": "d"})", R"({"it's": {'b': None}, 'c': 'd'})",
       R"({"it's": {'b': None}, 'c': 'd'})"},
  };
  for (const ReprCase& c : cases) {
    const InputValue value = value_of(c.value);
    EXPECT_EQ(input_value_repr(value), c.repr) << c.value;
    EXPECT_EQ(input_value_text(value), c.text) << c.value;
  }
  EXPECT_EQ(input_value_repr(InputValue(ov::test::inf)), "inf");
}

// split_items cuts at commas, semicolons and Unicode white space and drops one pair of outer
// square brackets, so "[[1]]" leaves "[1]". Parentheses stay attached to their pieces.
// is_integer_text accepts an optional sign, including U+2212, followed by digits with commas or
// underscores between them, and a trailing comma is allowed. A leading comma or underscore, a
// decimal point, an exponent, an inner space or a non-ASCII digit makes it false.
TEST(Coerce, TextPieces) {
  struct SplitCase {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<SplitCase> splits = {
      {"[1, 2, 3]", {"1", "2", "3"}},
      {"1;2 , 3", {"1", "2", "3"}},
      {" 1 2\t3\u3000", {"1", "2", "3"}},
      {"(1, 2)", {"(1", "2)"}},
      {"[[1]]", {"[1]"}},
      {"[", {"["}},
      {"[]", {}},
      {",;  ,", {}},
  };
  for (const SplitCase& c : splits) EXPECT_EQ(split_items(c.text), c.pieces) << c.text;

  struct IntegerTextCase {
    std::string text;
    bool integer;
  };
  const std::vector<IntegerTextCase> integers = {
      {"12", true},  {" -1,000 ", true}, {"+1_0", true}, {"−5", true},   {"1,", true},  {"", false},      {"-", false},
      {",5", false}, {"+-5", false},     {"1.0", false}, {"1e3", false}, {"_1", false}, {"1 000", false}, {"٣", false},
  };
  for (const IntegerTextCase& c : integers) EXPECT_EQ(is_integer_text(c.text), c.integer) << c.text;

  // a map's keys are its elements; scalars have none
  EXPECT_FALSE(value_as_list(value_of(R"("1 2")")));
  EXPECT_FALSE(value_as_list(value_of("3")));
  EXPECT_FALSE(value_as_list(value_of("true")));
  const auto keys = value_as_list(value_of(R"({"b": 1, "a": 2})"));
  ASSERT_TRUE(keys);
  // An object's keys come back in their written order, "b" before "a", not sorted.
  EXPECT_EQ(*keys, (std::vector<InputValue>{std::string("b"), std::string("a")}));
  const auto elements = value_as_list(value_of(R"([3, 3.0, "3", [3]])"));
  ASSERT_TRUE(elements);
  // Elements keep their own kinds: the integer 3, the double 3.0, the text "3" and a nested list
  // are four distinct values.
  EXPECT_EQ(*elements, (std::vector<InputValue>{std::int64_t{3}, 3.0, std::string("3"), *json::parse("[3]")}));
}

}  // namespace
}  // namespace ov::core
