// The short texts every figure writes: clipped labels, case changes of a
// first letter, the value texts of inputs and outputs, the labels that name
// an output or one entry of a list output, and the request inputs with one
// input replaced by a text. All are pure; characters are counted as Unicode
// code points.
#pragma once

#include "engine/base/chars.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/core/solve.hpp"
#include "engine/json/json.hpp"

namespace ov::fig {

// One output of an answer as the figures read it.
struct OutputRecord {
  std::string name;
  std::string unit;
  std::string meaning;
  json::Value value;
};
using OutputRecords = std::vector<OutputRecord>;

// A whole output or input, or one entry (0-based) of a list output or input.
struct ValueRef {
  std::string name;
  std::optional<std::size_t> index;
  friend bool operator==(const ValueRef&, const ValueRef&) = default;
};

// The count of code points of a text.
std::size_t char_count(std::string_view text);
// A unit text that is shown: neither empty nor "1".
bool shows_unit(std::string_view unit);
// The value of a JSON number whose text reads as a finite double.
std::optional<double> finite_number(const json::Value& value);

std::string clip_text(std::string_view text, std::size_t n);
// A text shortened to what `fits` takes by leaving out whole words, with
// `mark` where they were; a bracket is never left open, and a start does not
// end in a stop or a word such as "of" or "the". With `keep_unit` the ending
// that tells it apart (`distinguishing_ending`) and a unit it names in words
// (" in kN", ", MPa") stay whole: the words after that unit go first, then
// those before it. None when not one whole word fits.
using TextFits = std::function<bool(std::span<const char32_t>)>;
std::optional<std::string> without_words(std::string_view text, bool keep_unit, std::u32string_view mark,
                                         const TextFits& fits);
// A text of at most n characters, cut between words with "..." after them
// (clip_text where not one word fits): clip_words for a list of names,
// clip_label for a label, whose unit and entry stay whole.
std::string clip_words(std::string_view text, std::size_t n);
std::string clip_label(std::string_view text, std::size_t n);
// What a cut start drops at its end before its mark: white space, and the
// dots and separators that would stand beside it ("A,…", "same...…").
bool dropped_before_mark(char32_t c);
// Where the ending that tells a label apart from its neighbours starts: a
// unit in brackets at its end (" (MPa)"), and before it or alone an entry
// (", entry 3", ", row 2 column 1"); the text's size when it has neither.
std::size_t distinguishing_ending(std::string_view text);
std::string clip_start(std::string_view text, std::size_t n);
std::string capitalize_first(std::string_view text);
std::string lowercase_first(std::string_view text);
std::string strip_paren_suffix(std::string_view text);

std::optional<std::string> short_value_text(const json::Value& value);
std::optional<std::string> input_value_text(const core::InputValue& value);
std::optional<std::vector<double>> finite_numbers(const json::Value& value);

std::optional<std::string> value_label(const OutputRecord& record);
std::string value_ref_name(const ValueRef& ref);
// A label without the units that its last bracket names for the quantity
// that `unit` measures, for a title that writes `unit` after it: "speed (rpm
// or rad/s)" with rad/s gives "speed", "speed (signed; rpm)" "speed (signed)".
std::string without_unit_note(std::string_view label, std::string_view unit);
std::string value_ref_label(std::span<const OutputRecord> records, const ValueRef& ref);
std::optional<double> value_ref_number(std::span<const OutputRecord> records, const ValueRef& ref);
std::vector<std::string> choice_value_texts(std::span<const std::string> choices,
                                            std::span<const std::optional<double>> results);

core::RequestInputs with_text_value(const core::RequestInputs& inputs, std::string_view name, std::string_view text);

struct Complex {
  double re = 0.0;
  double im = 0.0;
};
std::optional<Complex> complex_value(const json::Value& value);
std::string complex_text(double re, double im);

// The first record of this name, or nullptr.
const OutputRecord* find_record(std::span<const OutputRecord> records, std::string_view name);
// Texts joined with a separator (base's).
using base::join_texts;

}  // namespace ov::fig
