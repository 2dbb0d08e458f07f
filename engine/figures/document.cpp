/*
 * Builds the SVG document of each figure and appends it to an answer's list. push_figure escapes
 * the title and caption for XML and swaps the body's "CLIPID" placeholder for an id made from the
 * figure key and list position. It then wraps everything in a fixed 520 x 340 svg element that
 * carries the shared style sheet and a title and description the svg points to by id. The file
 * also holds the helpers every builder shares: fixed-decimal number text and the "{}"/"{N}"
 * substitution behind format_text.
 */
#include "engine/figures/document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/chars.hpp"

namespace ov::fig {

const std::string_view figure_style_sheet =
    ".ovp-g{stroke:#8a879455;stroke-width:1}"
    ".ovp-f{fill:none;stroke:#8a8794}"
    ".ovp-t{fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".ovp-l{fill:#7f7c8a;font-size:15px;font-weight:600}"
    ".ovp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".ovp-c2,.ovp-c3,.ovp-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".ovp-c2{stroke:#18a874}"
    ".ovp-c3{stroke:#7a5cf0}"
    ".ovp-c4{stroke:#8a8794;stroke-width:1.8}"
    ".ovp-m{fill:#18a874;stroke:#8a8794;stroke-width:1}"
    ".ovp-mt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".ovp-d{fill:#e0306f}"
    ".ovp-d2{fill:#18a874}"
    ".ovp-d3{fill:#7a5cf0}"
    ".ovp-d4{fill:#8a8794}"
    ".ovp-b{fill:#e0306f99}"
    ".ovp-b2{fill:#18a87499}"
    ".ovp-b3{fill:#7a5cf099}"
    ".ovp-b4{fill:#8a879473}"
    ".ovp-s{fill:#e8961c40}"
    ".ovp-s2{fill:#2b8ad640}"
    ".ovp-s3{fill:#a3a81c40}"
    ".ovp-s4{fill:#a0522d40}"
    ".ovp-bt{fill:#7f7c8a;font-size:13px;font-weight:600}"
    ".ovp-lt{fill:#7f7c8a;font-size:13px}"
    ".ovp-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".ovp-vt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".ovp-hp{fill:#e0306f}"
    ".ovp-hn{fill:#7a5cf0}"
    ".ovp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}";

namespace {

// The characters XML 1.0 does not allow in a document.
bool forbidden_in_xml(char32_t c) {
  // The C0 control characters other than tab, line feed and carriage return, plus the two
  // noncharacters U+FFFE and U+FFFF.
  return (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || c == 0xFFFE || c == 0xFFFF;
}

// Builds a fresh string of the non-overlapping matches, searched left to right, then moves it over
// the text.
void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(pattern, from)) != std::string::npos; from = at + pattern.size())
    out.append(text, from, at - from).append(replacement);
  out.append(text, from);
  text = std::move(out);
}

}  // namespace

// Works on decoded characters, so a multi-byte UTF-8 character comes out re-encoded rather than
// byte by byte. The four markup characters become entities and each forbidden character becomes
// U+FFFD.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : base::collect_chars(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: base::append_utf8(out, forbidden_in_xml(c) ? U'\uFFFD' : c);
    }
  }
  return out;
}

void push_figure(std::string_view caption_suffix, std::string_view figure_key, FigureList& list,
                 FigureContent content) {
  // An empty content adds nothing and uses no list position.
  if (!content) return;
  std::string caption = content->caption + std::string(caption_suffix);
  // The caption already carries the suffix, but nothing is appended once the list holds
  // max_figures documents.
  if (list.size() >= max_figures) return;
  // The position is 1-based. For the third figure with key "beam-load" the id is
  // "ovr-beam-load-3", the clip id "ovr-beam-load-3-k" and the slug "beam-load-live-3".
  const std::size_t n = list.size() + 1;
  const std::string id = format_text("ovr-{}-{}", figure_key, n);
  std::string body = std::move(content->body);
  // The body goes in unescaped, so builders must emit well-formed markup. Each placeholder gets
  // the figure's own clip id.
  replace_all(body, "CLIPID", id + "-k");
  // Argument {0} is used four times: the two aria references and the ids of title and desc must
  // agree.
  std::string svg = format_text(
      "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"{0}-t\" aria-describedby=\"{0}-d\" "
      "xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" "
      "height=\"340\"><style>{1}</style><title id=\"{0}-t\">{2}</title><desc id=\"{0}-d\">{3}</desc>{4}</svg>",
      id, figure_style_sheet, xml_escape(content->title), xml_escape(caption), body);
  list.push_back({format_text("{}-live-{}", figure_key, n), std::move(content->title), std::move(svg),
                  std::move(caption)});
}

namespace {

// Formats into a 512-byte buffer. If the text would be longer, the length is clamped to the 511
// characters actually written; a negative snprintf result (an encoding error) gives an empty
// string.
std::string fixed(const char* layout, double x) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, layout, x);
  return std::string(buffer, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1) : 0);
}

}  // namespace

std::string fmt1(double x) { return fixed("%.1f", x); }

std::string fmt2(double x) { return fixed("%.2f", x); }

namespace detail {

// Each "{" with a later "}" is a placeholder; a "{" with no "}" after it is copied as it is. "{}"
// takes the next automatic argument, while "{N}" reads N in decimal and leaves the automatic count
// alone. An index past the argument list inserts nothing, so "{0}-{}-{5}" with ("a", "b") gives
// "a-a-".
std::string substitute(std::string_view pattern, std::span<const std::string> texts) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        const std::string_view inside = pattern.substr(i + 1, close - i - 1);
        std::size_t index = next;
        if (inside.empty()) {
          ++next;
        } else {
          index = 0;
          for (const char c : inside) index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        if (index < texts.size()) out += texts[index];
        i = close;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace detail

// False as soon as one value is NaN or infinite; an empty list gives true.
bool all_finite(std::initializer_list<double> values) {
  for (const double x : values)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace ov::fig
