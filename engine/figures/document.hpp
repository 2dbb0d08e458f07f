// The figure record and its SVG document: a 520 x 340 canvas with its own
// style sheet, accessible title and description, and ids unique to the
// figure's position in the answer's list of at most four figures.
#pragma once

#include <array>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::fig {

struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
};
using FigureList = std::vector<Figure>;

// What a builder yields for one figure; the body may hold "CLIPID".
struct FigureText {
  std::string title;
  std::string body;
  std::string caption;
};
using FigureContent = std::optional<FigureText>;

inline constexpr std::size_t max_figures = 4;

// The style sheet of every figure document (30 rules, 1230 characters).
extern const std::string_view figure_style_sheet;

// The text with &, <, > and " escaped, and every character XML 1.0 forbids
// replaced by U+FFFD so that the document always parses.
std::string xml_escape(std::string_view text);

// Wraps the content into a document and appends it, while the list holds
// fewer than four figures.
void push_figure(std::string_view caption_suffix, std::string_view figure_key, FigureList& list,
                 FigureContent content);

// Fills "{}" (next argument) and "{N}" (argument N) in a pattern with the
// texts of the arguments: texts as they are, integers in decimal.
namespace detail {
inline std::string to_text(std::string_view text) { return std::string(text); }
inline std::string to_text(const char* text) { return text; }
inline std::string to_text(const std::string& text) { return text; }
inline std::string to_text(char c) { return std::string(1, c); }
template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>)
std::string to_text(T n) {
  return std::to_string(n);
}
std::string substitute(std::string_view pattern, std::span<const std::string> texts);
}  // namespace detail

template <class... Args>
std::string format_text(std::string_view pattern, const Args&... args) {
  const std::array<std::string, sizeof...(Args)> texts{detail::to_text(args)...};
  return detail::substitute(pattern, texts);
}

// A coordinate with one decimal ("{:.1}").
std::string fmt1(double x);
// A number with two decimals ("{:.2}"), for opacities.
std::string fmt2(double x);
// Whether every value is finite: elements with a non-finite coordinate are
// left out of a body.
bool all_finite(std::initializer_list<double> values);

}  // namespace ov::fig
