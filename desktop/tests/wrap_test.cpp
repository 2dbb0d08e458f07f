// Wrapped text breaks at blanks and after commas only, so no number is ever
// split across lines.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "desktop/style/theme.hpp"
#include "desktop/style/wrap.hpp"

namespace ov::desktop {
namespace {

// One unit per character, as a monospace face measures.
float characters(std::string_view text) {
  float count = 0.0f;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
  return count;
}

std::vector<std::string> wrapped(std::string_view text, float width) {
  std::vector<std::string> lines;
  for (const std::string_view line : wrap_lines(text, width, characters)) lines.emplace_back(line);
  return lines;
}

// Expected lines from CPython's textwrap.wrap(text, width,
// break_long_words=False, break_on_hyphens=False).
TEST(WrapLines, BreaksAtBlanksLikeTextwrap) {
  const struct {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"The first mode is [3.55881, 7.11763] with the masses in order.", 30,
       {"The first mode is [3.55881,", "7.11763] with the masses in", "order."}},
      {"The first mode is [3.55881, 7.11763] with the masses in order.", 21,
       {"The first mode is", "[3.55881, 7.11763]", "with the masses in", "order."}},
      {"The crank angle theta2 = 0.5235987755982988 rad puts the coupler at its place.", 40,
       {"The crank angle theta2 =", "0.5235987755982988 rad puts the coupler", "at its place."}},
      {"The largest range is 63.855 MPa, counted 1.5 times.", 23,
       {"The largest range is", "63.855 MPa, counted 1.5", "times."}},
      {"Ranges 63.855, 12.5 and 1e-07 with -0.25 and 2.1e+11 Pa.", 14,
       {"Ranges 63.855,", "12.5 and 1e-07", "with -0.25 and", "2.1e+11 Pa."}},
      {"σ = 5786.13 N/m, τ = 0.25", 12, {"σ = 5786.13", "N/m, τ =", "0.25"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST(WrapLines, NewlinesCommasAndWordsWiderThanALine) {
  const struct {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"one\n\ntwo three", 5, {"one", "", "two", "three"}},
      {"a 0.52359877559 b", 6, {"a", "0.5235", "987755", "9 b"}},
      {"ab  cd", 2, {"ab", "cd"}},
      {"αβγδε", 2, {"αβ", "γδ", "ε"}},
      {"[1.5,22.25,3.125]", 8, {"[1.5,", "22.25,", "3.125]"}},
      {"x = [199.669,199.2705]", 12, {"x =", "[199.669,", "199.2705]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

// With the interface's own fonts at every width that holds the widest word,
// each line ends where the text has a blank or a comma (or at its end), so
// no number is cut.
TEST(WrapLines, RealFontBreaksOnlyAtBlanks) {
  ImGuiContext* toolkit = ImGui::CreateContext();
  install_fonts(toolkit);
  const char* texts[] = {
      "The chain's natural frequencies are [3.55881, 7.11763, 12.4471] rad/s, and the first mode "
      "shape is [1, 1.80194, 2.24698].",
      "Crank at theta2 = 0.5235987755982988 rad, coupler at theta3 = 0.241823 rad, output at "
      "theta4 = 1.32582 rad.",
      "The largest range, 63.855 MPa, is counted 1.5 times; damage 4.37e-05 per block of -12.5 to 51.355.",
      "[199.669,199.2705,198.9637,198.8818,198.8406,197.7459,197.7098,195.5949,197.1845,196.4418,196.1048]",
  };
  for (const TextStyle style : {TextStyle::Body, TextStyle::Small}) {
    ImFont* f = font(style);
    const auto measure = [&](std::string_view part) {
      return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, part.data(), part.data() + part.size()).x;
    };
    for (const std::string_view text : texts) {
      // From the widest word on, which alone would have to be cut.
      float widest = 0.0f;
      for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
        if (end < text.size() && text[end] == ',') ++end;
        widest = std::max(widest, measure(text.substr(at, end - at)));
        at = end < text.size() && text[end] == ' ' ? end + 1 : end;
      }
      for (float width = widest; width <= 700.0f; width += 7.0f) {
        const std::vector<std::string_view> lines = wrap_lines(text, width, measure);
        for (const std::string_view line : lines) {
          const std::size_t end = static_cast<std::size_t>(line.data() - text.data()) + line.size();
          EXPECT_TRUE(end == text.size() || text[end] == ' ' || text[end - 1] == ',') << "'" << line << "' at " << width;
          EXPECT_LE(measure(line), width) << "'" << line << "' at " << width;
        }
      }
    }
  }
  ImGui::DestroyContext(toolkit);
}

// A figure card's title takes as many lines as it needs: on the narrowest
// card (half of a 900-point figures section, less the table's cell padding
// and the card's margins of 16 points) the longest title the figures make,
// 60 characters of an output's label and 50 of an input's with their units
// and entries, takes a third line and comes back whole.
TEST(WrapLines, FigureCardTitleTakesAThirdLineWhole) {
  ImGuiContext* toolkit = ImGui::CreateContext();
  install_fonts(toolkit);
  ImFont* f = font(Family::Bold, 15.0f);
  const auto measure = [&](std::string_view part) {
    return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, part.data(), part.data() + part.size()).x;
  };
  const float card = 900.0f / 2 - 2 * 4.0f - 2 * 16.0f;
  const std::string title =
      "Largest shear stress at the surface of the thinnest..., MPa as segment diameters in mm, from the end..., "
      "entry 2 varies";
  const std::vector<std::string_view> lines = wrap_lines(title, card, measure);
  EXPECT_EQ(lines.size(), 3u);
  std::string joined;
  for (const std::string_view line : lines) {
    EXPECT_LE(measure(line), card) << line;
    joined += (joined.empty() ? "" : " ") + std::string(line);
  }
  EXPECT_EQ(joined, title);
  ImGui::DestroyContext(toolkit);
}

}  // namespace
}  // namespace ov::desktop
