// The figures on synthetic capabilities: texts, documents, ticks, frames,
// bars, entries, graph, plane, parameters and the budgets of re-solving, with
// a solver and a clock that the tests drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/figures/diagrams.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/measure.hpp"
#include "engine/figures/params.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/sweep.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/figures_fakes.hpp"

namespace {

using namespace ov;
using namespace ov::fig;
using namespace ov::fig::testing;
using json::Value;

// ---- texts ----

TEST(FigureTexts, ClipAndCase) {
  // Each case holds the function's result, computed when the array is built, beside the text it
  // must equal, so one loop checks them all.
  struct Case {
    std::string got, want;
  };
  // Worked number for fit_text: a width of 8 * 10 * 1233 / 2048 is about 48.2 units, room for
  // eight monospace glyphs at size 10, so "hello w" plus one ellipsis fills it. At seven glyphs
  // the result is "hello…", six glyphs, so the space before the cut is not kept. At 5 units not
  // even one glyph (about 6.02) fits, and the result is empty. clip_text counts characters, not
  // bytes: ten two-byte "é" fit a limit of 10.
  const Case cases[] = {
      {clip_text("Maximum bending moment along the beam span", 20), "Maximum bending m..."},
      {clip_text("abcd efgh", 8), "abcd..."},
      {clip_text("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 10), "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
      {clip_start("abcdefghij", 6), "..ghij"},
      // Shortened by width: a monospace glyph is 1233/2048 em wide.
      {fit_text("hello world", FigureFont::mono, 10, 8 * 10 * 1233 / 2048.0), "hello w\u2026"},
      {fit_text("hello world", FigureFont::mono, 10, 7 * 10 * 1233 / 2048.0), "hello\u2026"},
      {fit_text("hello world", FigureFont::mono, 10, 11 * 10 * 1233 / 2048.0), "hello world"},
      {fit_text("hello world", FigureFont::mono, 10, 5), ""},
      {capitalize_first("\u00dfeta"), "SSeta"},
      {lowercase_first("Shear stress"), "shear stress"},
      {lowercase_first("NASA limit"), "NASA limit"},
      {lowercase_first("A value"), "A value"},
      {lowercase_first("Young's modulus"), "Young's modulus"},
      {lowercase_first("Two-way joint"), "Two-way joint"},
      {strip_paren_suffix("Force (F) (N)"), "Force (F)"},
      {strip_paren_suffix("Deflection (mm) max"), "Deflection (mm) max"},
      {complex_text(1.5, -2), "1.5 - 2i"},
      {computed_title("The maximum deflection"), "The maximum deflection, as computed"},
      {computed_title("Shear force"), "The computed shear force"},
  };
  // Each case is checked on its own, so one wrong case does not hide the others.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FigureTexts, LabelsAreCutBetweenWordsAndKeepTheirUnit) {
  // clip_label leaves out whole words, those after the unit first, then
  // those before it; the unit (in brackets, after "in", after a comma) and
  // the entry stay whole. clip_words keeps nothing in particular.
  struct Case {
    // got is computed at construction, as in the cases above, and want is the exact expected text.
    std::string got, want;
  };
  // The first argument is the whole label and the second is its character limit. Every result
  // keeps the trailing unit or "entry n" and drops words from the middle, with "..." where they
  // were.
  const Case cases[] = {
      // Two entries of one list keep their numbers.
      {clip_label("segment diameters in mm (a list, same order), entry 2", 50), "segment diameters in mm..., entry 2"},
      {clip_label("span lengths in m, entry 1", 50), "span lengths in m, entry 1"},
      {clip_label("vertices in order (either sense), one row 'x y' per vertex, in mm, row 3 column 2", 50),
       "vertices in order... in mm, row 3 column 2"},
      {clip_label("Maximum bending moment along the beam span", 20), "Maximum bending..."},
      {clip_label("a value at the entry point, entry x of the list", 20), "a value..."},
      // A unit written in words stays; the words around it go.
      {clip_label("Largest member compression as a magnitude in kN (0 when no member is in compression)", 48),
       "Largest member compression... in kN"},
      {clip_label("Reference stress range of the curve at Nc cycles, MPa", 48),
       "Reference stress range of the curve..., MPa"},
      {clip_label("Natural circular frequencies in rad/s, ascending", 34), "Natural circular... in rad/s"},
      {clip_label("Bending moment over each support in kN*m, left to right, hogging negative", 48),
       "Bending moment over each support in kN*m..."},
      {clip_label("Output rocker angle, degrees in [-180, 180)", 34), "Output rocker angle, degrees..."},
      {clip_label("Axial load at the far end of each segment in kN, positive pulling away, entry 2", 50),
       "Axial load at the far end... in kN, entry 2"},
      {clip_label("Life at reliability R in hours of use at the rated speed", 33), "Life at reliability R in hours..."},
      // A bracket is never left open, and no start ends in "of" or "the".
      {clip_label("Fatigue safety factor (ASME-elliptic, proportional loading)", 48), "Fatigue safety factor..."},
      {clip_label("Second moment of area about the horizontal centroidal axis", 48),
       "Second moment of area about the horizontal..."},
      // Words that look like units only where a unit stands: "in the", ", all".
      {clip_label("Stress in the web of the beam, all of it, as computed here", 30), "Stress in the web..."},
      // Not one word fits: cut between characters.
      {clip_label("Counterclockwise-positive moment", 10), "Counter..."},
      {clip_words("alpha, beta, gamma, delta, epsilon", 24), "alpha, beta, gamma..."},
      {clip_words("m, s, kg, N, Pa, J, W, rad", 12), "m, s, kg..."},
  };
  // Each result must match exactly, ellipsis included.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// value_label writes "name = value unit" from one output record, or nothing when the value cannot
// be shown.
TEST(FigureTexts, ValueLabels) {
  // The record's fields are name, unit, label and value; the label is left empty so only the name
  // is written.
  const auto label = [](Value v, std::string unit) { return value_label({"sigma", unit, "", std::move(v)}); };
  // 123.456 is written as 123.5, and the unit follows after a space.
  EXPECT_EQ(label(Value::number(123.456), "MPa"), "sigma = 123.5 MPa");
  // The unit "1" is written as no unit at all.
  EXPECT_EQ(label(Value::number(123.456), "1"), "sigma = 123.5");
  Value list = Value::array();
  for (int i = 1; i <= 6; ++i) list.as_array().push_back(Value::integer(i));
  // Of the six entries, only the first four are written, then "..."; the unit follows the bracket.
  EXPECT_EQ(label(list, "m"), "sigma = [1, 2, 3, 4, ...] m");
  EXPECT_EQ(label(Value::boolean(true), ""), "sigma = yes");
  // An empty list yields no label rather than "[]".
  EXPECT_EQ(label(Value::array(), ""), std::nullopt);
  // A literal beyond the double range, such as 1e400, yields no label rather than an infinite
  // value.
  EXPECT_EQ(label(Value::number_literal("1e400"), ""), std::nullopt);
}

// Each case runs fit_title with both limits of its axis, then checks the exact text, the character
// count, the measured width and that at most one ellipsis appears.
TEST(FigureTexts, ShortenedAxisTitlesKeepTheirUnitAndEntry) {
  // Titles as the sweeps and bars hand them to the axes, shortened to the x
  // title's 62 characters and 436 units or the y title's 34 characters and
  // 318 units: in the middle, with one ellipsis, the unit and the entry whole.
  SweepParameter shaft;
  // This label is long enough that axis_title already clips it with "...", so the case checks that
  // fit_title does not clip it a second time.
  shaft.label = "segment diameters in mm (a list, same order), entry 2";
  // y selects the y title's limits (34 characters, 318 units) over the x title's (62, 436).
  struct Case {
    std::string title;
    bool y;
    std::string want;
  };
  const Case cases[] = {
      // A cut inside a bracket takes the whole bracket; cuts fall between words.
      {"Crank angle from the line of stroke (top dead centre at 0) (rad)", false,
       "Crank angle from the line of stroke\u2026 (rad)"},
      {"Rotation of the axes, counterclockwise from x (rad)", false,
       "Rotation of the axes, counterclockwise\u2026 (rad)"},
      {"Second moment of area in the bending plane (m^4)", false, "Second moment of area in the bending\u2026 (m^4)"},
      // Cut before by the label's own limit: once only.
      {axis_title(shaft), false, "Segment diameters in mm..., entry 2"},
      {"Axial load at the far end of each segment, entry 12 (N)", true, "Axial load\u2026, entry 12 (N)"},
      {"Yield strength (optional: first-cycle yield check) (Pa)", true, "Yield strength\u2026 (Pa)"},
      // A unit written in words stays, after "in" or after a comma.
      {"Natural circular frequencies in rad/s, ascending", true, "Natural circular\u2026 in rad/s"},
      {"Larger principal strain, microstrain", true, "Larger principal\u2026, microstrain"},
      {"Output rocker angle, degrees in [-180, 180)", true, "Output rocker angle, degrees\u2026"},
      {"Internal axial force of each segment in kN (tension positive)", true, "Internal axial force\u2026 in kN"},
      // A bracket that names no unit is not kept: the title is cut at its end.
      {"Uniform wear (worn-in) or uniform pressure (new)", true, "Uniform wear (worn-in) or uniform\u2026"},
      {"Member forces in kN, tension positive (a list...", true, "Member forces in kN, tension\u2026"},
      {"Load, entry 3 (kN*m/rad^2 per metre of the span)", true, "Load, entry 3\u2026"},
      // An ending that leaves no room for a start is cut with the rest.
      {"Stiffness (kN*m/rad/mm/mm/mm/mm/mm/mm/mm)", true, "Stiffness\u2026"},
      {"Short (m)", true, "Short (m)"},
  };
  // The same four checks hold for every case, whichever axis it is on.
  for (const Case& c : cases) {
    const std::size_t n = c.y ? 34 : 62;
    const double width = c.y ? 318 : 436;
    const std::string got = fit_title(c.title, n, FigureFont::bold, title_size, width);
    EXPECT_EQ(got, c.want) << c.title;
    // char_count counts characters, so the "…" counts as one although it takes three bytes.
    EXPECT_LE(char_count(got), n) << c.title;
    EXPECT_LE(text_width(got, FigureFont::bold, title_size), width) << c.title;
    // ellipses counts both "..." and "…", so text clipped twice would fail here.
    EXPECT_LE(ellipses(got), 1u) << got;
  }
  // Text cut before keeps one ellipsis when it is cut again.
  EXPECT_EQ(fit_text(clip_text("pinned-pinned", 12), FigureFont::mono, tick_size, 11.5 * 1233 * tick_size / 2048),
            "pinned-pi\u2026");
  // At 3.5 glyph widths only "A…" fits; the comma after A is dropped with the rest.
  EXPECT_EQ(fit_text("A, b, c", FigureFont::mono, 10, 3.5 * 1233 * 10 / 2048.0), "A\u2026");
}

// without_unit_note takes a label and the unit shown on the axis, and returns the label without a
// last bracket that restates that unit's quantity.
TEST(FigureTexts, UnitNotesGiveWayToTheAxisUnit) {
  // A label's last bracket that names units of the shown unit's quantity
  // goes, as the shown unit follows it; other brackets stay.
  struct Case {
    // label is the input text, unit is the shown unit, and want is the expected label; an empty
    // unit or "1" leaves the label as it is.
    std::string label, unit, want;
  };
  const Case cases[] = {
      {"viscous damping coefficient (N*s/m)", "kg/s", "viscous damping coefficient"},
      {"rotational speed (rpm or rad/s)", "rad/s", "rotational speed"},
      {"forcing frequency (rad/s or rpm)", "rad/s", "forcing frequency"},
      {"sun speed (signed; rpm or rad/s)", "rad/s", "sun speed (signed)"},
      {"speed (rpm)", "rad/s", "speed"},
      {"torsional stiffness of the shaft (N*m/rad)", "N*m/rad", "torsional stiffness of the shaft"},
      {"ring speed (signed)", "rad/s", "ring speed (signed)"},
      {"module (e.g. 4 mm)", "m", "module (e.g. 4 mm)"},
      {"axial force (F)", "N", "axial force (F)"},  // F reads as farad, not a force
      {"design life (hours)", "s", "design life"},  // a unit spelled out
      {"angle (degrees or radians)", "rad", "angle"},
      {"count (hours of use)", "s", "count (hours of use)"},
      {"length (m)", "", "length (m)"},
      {"length (m)", "1", "length (m)"},
      {"length (m) of the span", "m", "length (m) of the span"},
  };
  // Each expectation is tagged with its label, so a failure names the case.
  for (const Case& c : cases) EXPECT_EQ(without_unit_note(c.label, c.unit), c.want) << c.label;

  // axis_title removes the unit note, capitalises the first letter and appends the parameter's own
  // unit in brackets.
  SweepParameter damping;
  damping.label = "viscous damping coefficient (N*s/m)";
  damping.unit = "kg/s";
  EXPECT_EQ(axis_title(damping), "Viscous damping coefficient (kg/s)");
  // The third field is the label that value_ref_label shows, with its unit note handled as above.
  const OutputRecords outputs{{"n", "rad/s", "speed (rpm or rad/s)", Value::number(3)},
                              {"t", "", "tooth count (1)", Value::number(3)}};
  // "rpm or rad/s" names units of the rad/s quantity, so the bracket goes and "(rad/s)" takes its
  // place.
  EXPECT_EQ(value_ref_label(outputs, {"n", std::nullopt}), "Speed (rad/s)");
  // With an empty unit nothing is appended, and the label's own "(1)" stays.
  EXPECT_EQ(value_ref_label(outputs, {"t", std::nullopt}), "Tooth count (1)");
}

// ---- the document ----

TEST(FigureDocument, EscapesAndReplacesForbiddenCharacters) {
  // Every "&" is escaped, even one that already starts an entity, so "&amp;" becomes "&amp;amp;".
  // The apostrophe is left as it is.
  EXPECT_EQ(xml_escape("a<b & \"c\" 'd' &amp;"), "a&lt;b &amp; &quot;c&quot; 'd' &amp;amp;");
  // These are control characters and the two noncharacters U+FFFE and U+FFFF, none of which XML
  // 1.0 allows in text; tab and newline are allowed.
  const std::string forbidden = std::string("x\x01y\x0bz\x1f", 6) + "\xef\xbf\xbe" + "\xef\xbf\xbf" + "\t\n";
  // Each forbidden character becomes U+FFFD, one per character, while tab and newline pass through
  // unchanged.
  EXPECT_EQ(xml_escape(forbidden), "x\xef\xbf\xbdy\xef\xbf\xbdz\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\t\n");
}

// push_figure wraps a figure's text into an SVG document with ids derived from the slug, and
// appends the caller's note to the caption.
TEST(FigureDocument, PushKeepsFourWithIdsAndClipIds) {
  FigureList list;
  // The first argument is appended to the caption. Each "CLIPID" in the body is replaced by an id
  // made from the slug and the figure's number, and the title is escaped inside the SVG but kept
  // raw in the title field.
  push_figure(" Your inputs: a = 1.", "angle-section", list, FigureText{"T <1>", "<g clip=\"CLIPID\"/>CLIPID", "C"});
  // An empty figure adds nothing: the next figure still becomes number 2.
  push_figure("", "angle-section", list, std::nullopt);
  // Five more figures are pushed, but the list stops at four.
  for (int i = 0; i < 5; ++i) push_figure("", "angle-section", list, FigureText{"t", "", "c"});
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].slug, "angle-section-live-1");
  EXPECT_EQ(list[0].title, "T <1>");
  EXPECT_EQ(list[0].caption, "C Your inputs: a = 1.");
  EXPECT_NE(list[0].svg.find("<title id=\"ovr-angle-section-1-t\">T &lt;1&gt;</title>"), std::string::npos);
  // Both "CLIPID" placeholders, the attribute and the bare one, are replaced by the same "-k" id.
  EXPECT_EQ(count_of(list[0].svg, "ovr-angle-section-1-k"), 2u);
  EXPECT_EQ(list[1].slug, "angle-section-live-2");
  EXPECT_EQ(list[3].slug, "angle-section-live-4");
  // The caption of the fourth figure closes the document as its desc element.
  EXPECT_TRUE(list[3].svg.ends_with("<desc id=\"ovr-angle-section-4-d\">c</desc></svg>"));
  // The length of the shared style sheet is pinned, so any edit to it must update this number.
  EXPECT_EQ(figure_style_sheet.size(), 1230u);
}

// ---- ticks, frames and bars ----

TEST(FigureAxes, TickValues) {
  // AxisScale is lo, hi, the two pixel ends of the axis and whether it is logarithmic; only lo, hi
  // and the log flag matter to tick_values.
  struct Case {
    AxisScale scale;
    std::vector<double> ticks;
  };
  // Linear ranges take steps of 1, 2 or 5 times a power of ten: 0..10 steps by 2, and ±1.12 steps
  // by 0.5. Ticks stay inside the range. A zero-width range gives its one value, and an infinite
  // upper end gives only 0.
  const Case cases[] = {
      {{0, 10, 0, 1, false}, {0, 2, 4, 6, 8, 10}},
      {{-1.12, 1.12, 0, 1, false}, {-1, -0.5, 0, 0.5, 1}},
      {{0.88, 3.12, 0, 1, false}, {1, 1.5, 2, 2.5, 3}},
      {{7, 7, 0, 1, false}, {7}},
      {{0.5, 2000, 0, 1, true}, {1, 10, 100, 1000}},
      {{1e-6, 1e6, 0, 1, true}, {1e-6, 1e-3, 1, 1e3, 1e6}},
      {{2, 8, 0, 1, true}, {4}},
      {{0, std::numeric_limits<double>::infinity(), 0, 1, false}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = tick_values(c.scale);
    ASSERT_EQ(got.size(), c.ticks.size()) << c.scale.lo << " " << c.scale.hi;
    // The tolerance is relative, so a tick of 0 must be exactly 0.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9 * std::fabs(c.ticks[i]));
  }
}

// write_axes is given only one axis per case, and the labels are read back from the SVG in the
// order they are written.
TEST(FigureAxes, TickLabelsTellNeighboursApartAndKeepClearOfTheTitle) {
  // Each case: one axis, the y title, and the labels written along it.
  struct Case {
    // Only one of x and y is set in each case; the other is std::nullopt.
    std::optional<AxisScale> x, y;
    std::string y_title;
    std::vector<std::string> labels;
  };
  // The y scale's pixel ends 278 and 44 put its low value at the bottom; the x scale runs from 96
  // to 504.
  const Case cases[] = {
      // A range too narrow for 4 digits takes the digits of its step, set
      // smaller to fit between the y title and the plot.
      {std::nullopt, AxisScale{75 - 5.6e-7, 75 + 5.6e-7, 278, 44, false}, "s1_MPa",
       {"74.9999996", "74.9999998", "75", "75.0000002", "75.0000004"}},
      // Labels written out are shorter than with an exponent, with a y
      // title or without.
      {std::nullopt, AxisScale{29921, 30003, 278, 44, false}, "Reaction at A (N)",
       {"29940", "29960", "29980", "30000"}},
      {std::nullopt, AxisScale{29921, 30003, 278, 44, false}, "", {"29940", "29960", "29980", "30000"}},
      // Without a title to name a power of ten, labels shorter with an
      // exponent all take one; x labels that would touch widen the step:
      // 2e+07 -> 5e+07, 2e+08 -> 5e+08.
      {AxisScale{2.25e7, 1.575e8, 96, 504, false}, std::nullopt, "", {"5e+07", "1e+08", "1.5e+08"}},
      {AxisScale{-1.49e9, -2.1e8, 96, 504, false}, std::nullopt, "", {"-1e+09", "-5e+08"}},
      {AxisScale{0, 10, 96, 504, false}, std::nullopt, "", {"0", "2", "4", "6", "8", "10"}},
  };
  // The capture group is the label text of each tick text element.
  static const std::regex label(R"re(<text class="ovp-t"[^>]*>([^<]*)</text>)re");
  for (const Case& c : cases) {
    std::string body;
    // The empty strings are the x title and the other texts; only the y title varies.
    write_axes(body, c.x, c.y, "", c.y_title, "");
    std::vector<std::string> labels;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), label); it != std::sregex_iterator(); ++it)
      labels.push_back((*it)[1]);
    EXPECT_EQ(labels, c.labels) << body;
    // Each label has its own grid line, so the two counts must agree.
    EXPECT_EQ(count_of(body, "<line class=\"ovp-g\""), c.labels.size()) << body;  // a label on every grid line
  }
}

// write_legend lays out one swatch and one text per entry, shortening names so they fit the canvas
// and stay distinct.
TEST(FigureLegend, StaysOnTheCanvasAndKeepsEntriesApart) {
  // Each case: the series names, and the texts the legend must show.
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> shown;
  };
  // An empty "shown" list means only distinctness and the position checks apply, not the exact
  // texts.
  const Case cases[] = {
      {{"a", "b"}, {"a", "b"}},
      {{"support_moments_kNm[1]", "support_moments_kNm[2]", "support_moments_kNm[3]"}, {}},
      {{"first very long series name", "second very long series name", "third very long series", "fourth one"}, {}},
  };
  // Captures the swatch's x position and the legend text that follows it.
  static const std::regex item(R"re(<rect class="[^"]+" x="([-0-9.]+)"[^>]*/><text class="ovp-lt"[^>]*>([^<]*)</text>)re");
  for (const Case& c : cases) {
    std::vector<LegendEntry> entries;
    // series_class gives each entry the class of its series index.
    for (std::size_t i = 0; i < c.names.size(); ++i) entries.push_back({c.names[i], series_class("ovp-b", i)});
    std::string body;
    write_legend(body, entries);
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), item); it != std::sregex_iterator(); ++it) {
      // A swatch with a negative x would start off the left edge of the canvas.
      EXPECT_GE(std::stod((*it)[1]), 0.0) << body;
      texts.insert(texts.begin(), (*it)[2]);  // written from the right
    }
    // No entry may be dropped, however long the names are.
    ASSERT_EQ(texts.size(), c.names.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j) EXPECT_NE(texts[i], texts[j]) << body;
    if (!c.shown.empty()) {
      EXPECT_EQ(texts, c.shown);
    }
    // Names that end in a bracketed index keep it, so the three support moments end in [1], [2]
    // and [3] in series order.
    if (c.names[0].ends_with("]")) {
      for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_TRUE(texts[i].ends_with(format_text("[{}]", i + 1))) << texts[i];
    }
  }
}

// bar_figure takes category names, series, highlighted indices and three texts, and returns an SVG
// body or an empty string.
TEST(FigureBars, ScalesWidthsAndLabels) {
  const std::vector<std::string> three{"a", "b", "c"};
  // One unnamed series has no legend, and it has one value per category.
  const BarSeries one[] = {{"", {1, 2, 3}}};
  const std::string body = bar_figure(three, one, {}, "", "", "");
  // Each of the three bars is 59.0 units wide.
  EXPECT_EQ(count_of(body, "width=\"59.0\""), 3u);
  // Each bar carries its value label.
  EXPECT_EQ(count_of(body, "class=\"ovp-bt\""), 3u);
  // A single unnamed series writes no legend text.
  EXPECT_EQ(count_of(body, "class=\"ovp-lt\""), 0u);

  const std::size_t highlight[] = {2};
  // Highlighting index 2 changes the class of some rectangles; the two counts below pin how many.
  const std::string marked = bar_figure(three, one, highlight, "", "", "");
  EXPECT_EQ(count_of(marked, "<rect class=\"ovp-b4\""), 2u);
  EXPECT_EQ(count_of(marked, "<rect class=\"ovp-b\""), 1u);

  std::vector<std::string> twenty;
  std::vector<std::optional<double>> values;
  // Twenty categories are too many for value labels or full category names.
  for (int i = 0; i < 20; ++i) twenty.push_back("category" + std::to_string(i)), values.push_back(i + 1);
  const BarSeries many[] = {{"", values}};
  const std::string crowded = bar_figure(twenty, many, {}, "", "", "");
  // Crowded bars drop their value labels.
  EXPECT_EQ(count_of(crowded, "class=\"ovp-bt\""), 0u);
  // Every other label, cut to 6 characters and then to the 41 units between
  // two labels; in the middle, since cut at their ends they would read alike.
  for (const char* label : {"c\u2026y0", "c\u2026y2", "c\u2026y8", "c\u202610", "c\u202618"})
    EXPECT_EQ(count_of(crowded, format_text("text-anchor=\"middle\">{}</text>", label)), 1u) << label;
  // Ten labels are written, one for every other bar.
  EXPECT_EQ(count_of(crowded, "text-anchor=\"middle\">c"), 10u);

  // Values five decades apart switch the axis to a log scale, so 0.001 appears as a tick.
  const BarSeries wide[] = {{"", {0.001, 100}}};
  const std::string log = bar_figure(std::vector<std::string>{"a", "b"}, wide, {}, "", "", "");
  EXPECT_NE(log.find(">0.001</text>"), std::string::npos);  // a log tick
  // With no categories there is no figure, and the result is an empty string.
  EXPECT_EQ(bar_figure({}, one, {}, "", "", ""), "");
  const BarSeries odd[] = {{"", {std::numeric_limits<double>::infinity(), 1e308, std::nan("")}}};
  // An infinite value and NaN must not reach any attribute; 1e308 is included to test the finite
  // extreme.
  EXPECT_EQ(bar_figure(three, odd, {}, "", "", "").find("inf\""), std::string::npos);
}

// plot_frame draws series as paths, adding dots when few points are shown, and skips coordinates
// it cannot place.
TEST(FigurePlot, DotsPathsAndNonFiniteCoordinates) {
  // Builds a series of n points on y = x squared, with x running from 0.
  auto series_of = [](int n) {
    PlotSeries s{"y", {}};
    for (int i = 0; i < n; ++i) s.points.push_back(PlotPoint{double(i), double(i * i)});
    return s;
  };
  PlotFrame frame;
  frame.x_max = 20;
  frame.series = {series_of(12)};
  // Twelve points each get a dot.
  EXPECT_EQ(count_of(plot_frame(frame), "<circle"), 12u);
  frame.series = {series_of(13)};
  // Thirteen points get none.
  EXPECT_EQ(count_of(plot_frame(frame), "<circle"), 0u);
  frame.discrete_x = true;
  frame.series = {series_of(100)};
  // With discrete x, 100 points give 64 dots; the number is pinned here.
  EXPECT_EQ(count_of(plot_frame(frame), "<circle"), 64u);

  // The pixel mapping, as a worked example: x from 0..2 maps onto 96..504, so x = 1 is at 300. y
  // from -60..60 maps onto 278..44, so y = 5 gives 278 - 65/120 * 234 = 151.25, written 151.2.
  const AxisScale x{0, 2, 96, 504, false}, y{-60, 60, 278, 44, false};
  const std::vector<std::optional<PlotPoint>> jump{PlotPoint{0, 5}, PlotPoint{1, 50}, PlotPoint{2, -50}};
  // The drop from 50 to -50 starts a new subpath with M instead of drawing a line to it.
  EXPECT_EQ(path_data(jump, x, y), "M96.0,151.2 L300.0,63.5 M504.0,258.5");

  const double inf = std::numeric_limits<double>::infinity();
  frame = PlotFrame{};
  frame.x_max = 3;
  // One point has a NaN y and one an infinite x, and the marker has a NaN x; none of these may
  // print.
  frame.series = {PlotSeries{"y", {PlotPoint{0, 1}, PlotPoint{1, std::nan("")}, PlotPoint{2, 3}, PlotPoint{inf, 2}}}};
  frame.marker = PlotPoint{std::nan(""), 2};
  frame.marker_label = "x";
  const std::string body = plot_frame(frame);
  EXPECT_EQ(body.find("nan"), std::string::npos);
  EXPECT_EQ(body.find("inf"), std::string::npos);
}

// RegionColours gives each region name a colour slot that it keeps across the figures of one page.
TEST(FigureRegions, ANameKeepsItsColourOnThePage) {
  // The figures of one page in the order they are drawn, with the slot each
  // of their names takes.
  struct Figure {
    std::vector<std::string> names;
    std::vector<std::size_t> slots;
  };
  const std::vector<std::vector<Figure>> pages{
      // a sweep, then a heat map that meets the names the other way round
      {{{"Johnson", "Euler"}, {0, 1}}, {{"Euler", "Johnson"}, {1, 0}}},
      // a name new to the page takes a slot no name of the page holds
      {{{"yes", "no"}, {0, 1}}, {{"no", "maybe"}, {1, 2}}, {{"maybe", "yes", "never"}, {2, 0, 3}}},
      // past four names, a new one shares a slot with a name of another figure
      {{{"a", "b", "c", "d"}, {0, 1, 2, 3}}, {{"e", "a"}, {1, 0}}, {{"a", "e", "b"}, {0, 1, 2}}},
      // and a name whose slot is taken in a figure borrows another there
      {{{"a", "b", "c", "d"}, {0, 1, 2, 3}}, {{"e", "a"}, {1, 0}}, {{"b", "e"}, {1, 0}}, {{"e"}, {1}}},
  };
  for (std::size_t p = 0; p < pages.size(); ++p) {
    // A fresh RegionColours for each page, so slots carry over between the figures of a page but
    // not between pages.
    RegionColours colours;
    for (std::size_t f = 0; f < pages[p].size(); ++f)
      EXPECT_EQ(colours.slots(pages[p][f].names), pages[p][f].slots) << "page " << p << ", figure " << f;
  }
  // Without a page, the names of a figure take the slots in their order.
  const std::vector<std::string> names{"Euler", "Johnson"};
  // With no page, slots simply follow the order of the names: 0, 1, and so on.
  EXPECT_EQ(region_slots(nullptr, names), (std::vector<std::size_t>{0, 1}));

  // The shading of a plot and its legend take the page's colours.
  RegionColours page;
  page.slots(std::vector<std::string>{"Johnson", "Euler"});
  PlotFrame frame;
  frame.x_max = 3;
  frame.series = {PlotSeries{"y", {PlotPoint{0, 1}, PlotPoint{1, 2}, PlotPoint{2, 3}, PlotPoint{3, 4}}}};
  // The region of each x value: Euler over the first two points and Johnson over the last two.
  frame.regions = {{0, "Euler"}, {1, "Euler"}, {2, "Johnson"}, {3, "Johnson"}};
  frame.region_colours = &page;
  const std::string body = plot_frame(frame);
  // Euler's swatch uses the slot 1 class ovp-s2, as the page set, and is listed first, 16 units
  // above Johnson.
  EXPECT_NE(body.find("<rect class=\"ovp-s2\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" "
                      "x=\"120\" y=\"254.0\">Euler</text>"),
            std::string::npos);
  // Johnson keeps the slot 0 class ovp-s.
  EXPECT_NE(body.find("<rect class=\"ovp-s\" x=\"104\" y=\"261.0\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" "
                      "x=\"120\" y=\"270.0\">Johnson</text>"),
            std::string::npos);
  EXPECT_GE(count_of(body, "<rect class=\"ovp-s2\""), 2u);  // its band and its swatch
  EXPECT_GE(count_of(body, "<rect class=\"ovp-s\""), 2u);
  // No third class is used, since only two names occur.
  EXPECT_EQ(count_of(body, "<rect class=\"ovp-s3\""), 0u);
}

// ---- entries, graph and plane ----

TEST(FigureEntries, PlotAgainstAListOrEntries) {
  // There are no inputs, so the caption can only name outputs.
  const core::RequestInputs inputs;
  // Two lists of equal length: w is plotted against x, one point per pair.
  const OutputRecords against{
      {"x", "m", "", json::parse("[0, 1, 2, 3, 4]").value()},
      {"w", "mm", "", json::parse("[0, 0.5, 1.8, 3.9, 6.4]").value()},
  };
  const FigureContent plot = entries_figure(context_of(against, inputs));
  ASSERT_TRUE(plot);
  // The caption names both outputs and counts the points.
  EXPECT_EQ(plot->caption, "The computed w plotted against x (5 points, from your inputs).");
  EXPECT_EQ(count_of(plot->body, "<circle"), 5u);

  // A single list of twelve numbers is drawn as bars.
  OutputRecords twelve{{"d", "", "", Value::array()}};
  for (int i = 1; i <= 12; ++i) twelve[0].value.as_array().push_back(Value::number(i * 1.5));
  const FigureContent bars = entries_figure(context_of(twelve, inputs));
  ASSERT_TRUE(bars);
  EXPECT_EQ(count_of(bars->body, "<rect class=\"ovp-b\""), 12u);
  // The caption lists the first eight entries, then "...".
  EXPECT_TRUE(bars->caption.ends_with("(12 entries: 1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12, ...)."));

  // A one-entry list and a list mixing a number and a string offer nothing to plot.
  const OutputRecords none{{"d", "", "", json::parse("[1]").value()}, {"e", "", "", json::parse("[1, \"a\"]").value()}};
  EXPECT_FALSE(entries_figure(context_of(none, inputs)));
  // A ragged matrix is not a number matrix.
  EXPECT_EQ(number_matrix(json::parse("[[1, 2], [3]]").value()), std::nullopt);
  EXPECT_EQ(number_matrix(json::parse("[[1, 2], [3, 4]]").value())->size(), 2u);
}

// Three inputs of the kinds the graph figure reads. Each ParameterSpec points at one of this
// struct's own members, so a fixture must stay where it is while its specs are used.
struct GraphFixture {
  core::InputSpec edges = input("members", "edges");
  core::InputSpec matrix = input("nodes", "matrix");
  core::InputSpec pin = input("pin", "integer");
  std::vector<ParameterSpec> specs{{"members", "members", "edges", {}, {}, {}, "", &edges},
                                   {"nodes", "nodes", "matrix", {}, {}, {}, "", &matrix},
                                   {"pin", "pin", "integer", {}, {}, {}, "", &pin}};
};

// graph_figure draws the members input as a network and decides whether an output list belongs to
// the nodes or to the edges.
TEST(FigureGraph, TrussMemberForcesAreNotNodeValues) {
  GraphFixture g;
  // Three members form a triangle; pin is an input as well.
  const core::RequestInputs inputs{{"members", std::string("1-2, 2-3, 3-1")}, {"pin", std::int64_t{1}}};
  // Three values for three edges are taken as member values, although there are also three nodes.
  const OutputRecords outputs{{"forces_kN", "kN", "", json::parse("[3.333, -6.009, -6.009]").value()}};
  const FigureContent figure = graph_figure(context_of(outputs, inputs, g.specs));
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The network of members (3 nodes, 3 edges)");
  // No "Under each node" note is added, since the values belong to the members.
  EXPECT_EQ(figure->caption.find("Under each node"), std::string::npos);
  // No node value texts are written.
  EXPECT_EQ(count_of(figure->body, "class=\"ovp-vt\""), 0u);
  // Without coordinates the nodes stand on a circle, with the first one at its top, (300, 56).
  EXPECT_NE(figure->body.find("cx=\"300.0\" cy=\"56.0\""), std::string::npos);

  // One value per node of a graph with more edges than nodes is written.
  const core::RequestInputs square{{"members", std::string("A-B 4, B-C 2, C-A 3, A-C 1")}};
  // Three values now match only the node count.
  const OutputRecords per_node{{"d", "", "", json::parse("[1.5, 2, 1234567]").value()}};
  const FigureContent named = graph_figure(context_of(per_node, square, g.specs));
  ASSERT_TRUE(named);
  EXPECT_NE(named->caption.find(" Under each node: its d."), std::string::npos);
  // 1234567 is written as 1.23e+06.
  EXPECT_NE(named->body.find(">1.23e+06</text>"), std::string::npos);
  // The caption says the edge weights are written on the edges.
  EXPECT_NE(named->caption.find("(weights written on them)"), std::string::npos);
}

TEST(FigureGraph, CoordinatesLimitsAndComputedEdges) {
  GraphFixture g;
  // A four-row nodes matrix gives coordinates for nodes 0 to 3.
  const core::RequestInputs to_scale{{"members", std::string("0-1, 1-2, 2-3")},
                                     {"nodes", std::string("0 0; 4 0; 4 3; 0 3")}};
  const FigureContent scaled = graph_figure(context_of({}, to_scale, g.specs));
  ASSERT_TRUE(scaled);
  EXPECT_NE(scaled->caption.find("at the given coordinates"), std::string::npos);

  const core::RequestInputs none;
  // With no members input, an output of name pairs is drawn as the graph.
  const OutputRecords computed{{"edges", "", "", json::parse("[[\"A\", \"B\"], [\"B\", \"C\"]]").value()}};
  EXPECT_EQ(graph_figure(context_of(computed, none, g.specs))->title, "The computed edges as a graph");
  // A pair with only one name makes the computed edges unusable, so there is no figure.
  const OutputRecords broken{{"edges", "", "", json::parse("[[\"A\", \"B\"], [\"B\"]]").value()}};
  EXPECT_FALSE(graph_figure(context_of(broken, none, g.specs)));

  std::string many;
  // 61 members give no figure.
  for (int i = 0; i < 61; ++i) many += (i ? ", " : "") + std::string("A-B");
  const core::RequestInputs too_many{{"members", many}};
  EXPECT_FALSE(graph_figure(context_of({}, too_many, g.specs)));
}

// The centre of each node of a graph body, by the name written in it.
std::map<std::string, std::pair<double, double>> node_centres(const std::string& body) {
  static const std::regex node(
      R"re(cx="([-0-9.]+)" cy="([-0-9.]+)" r="(13|9)"/><text class="ovp-bt"[^>]*>([^<]*)</text>)re");
  std::map<std::string, std::pair<double, double>> out;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), node); it != std::sregex_iterator(); ++it)
    out[(*it)[4]] = {std::stod((*it)[1]), std::stod((*it)[2])};
  return out;
}

TEST(FigureGraph, NodesStandAtTheirRowsCountedFromZeroOrOne) {
  // Drawn to scale: one scale s for both axes, y up, the drawing's middle
  // at the middle of the plot (300, 161), and s the largest that keeps both
  // extents within 1/1.16 of the plot's width (408) and height (234).
  struct Case {
    std::string members, nodes;
    std::map<std::string, std::pair<double, double>> at;  // node -> coordinates; empty: on the circle
  };
  // chain joins nodes 1 to 30 in a row. grid places them ten to a row, 1.5 apart across and 2.0
  // apart upwards, and thirty holds the same coordinates to check.
  std::string chain, grid;
  std::map<std::string, std::pair<double, double>> thirty;
  for (int k = 1; k <= 30; ++k) {
    if (k > 1) chain += format_text(", {}-{}", k - 1, k);
    grid += format_text("{}{} {}", k > 1 ? "; " : "", fmt1(1.5 * ((k - 1) % 10)), fmt1(2.0 * ((k - 1) / 10)));
    thirty[std::to_string(k)] = {1.5 * ((k - 1) % 10), 2.0 * ((k - 1) / 10)};
  }
  // Drops the ", " that the loop leaves at the start of chain.
  chain = chain.substr(2);
  // Worked number for the first case: the extents are 4 by 3, so s = min(408 / 4.64, 234 / 3.48) =
  // 67.24. Node 3 at (2, 3) is drawn at (300, 161 - 67.24 * 1.5), about (300, 60.1).
  const Case cases[] = {
      {"1-2, 2-3, 3-1", "0 0; 4 0; 2 3", {{"1", {0, 0}}, {"2", {4, 0}}, {"3", {2, 3}}}},
      {"0-1, 1-2, 2-3", "0 0; 4 0; 4 3; 0 3", {{"0", {0, 0}}, {"1", {4, 0}}, {"2", {4, 3}}, {"3", {0, 3}}}},
      // Every number below the row count: counted from zero, although 1..rows fits too.
      {"1-2", "0 0; 1 0; 5 5", {{"1", {1, 0}}, {"2", {5, 5}}}},
      {"+1-2, 2-3", "0 0; 2 0; 2 1", {{"+1", {0, 0}}, {"2", {2, 0}}, {"3", {2, 1}}}},
      {chain, grid, thirty},
      {"1-4", "0 0; 1 0; 2 2", {}},       // 4 lies past three rows either way
      {"0-3", "0 0; 1 0; 2 2", {}},       // 3 is not below 3 rows, 0 is not in 1..3
      {"1-2, 2-A", "0 0; 1 0; 2 2", {}},  // a name that is no number
  };
  GraphFixture g;
  for (const Case& c : cases) {
    const core::RequestInputs inputs{{"members", c.members}, {"nodes", c.nodes}};
    const FigureContent figure = graph_figure(context_of({}, inputs, g.specs));
    ASSERT_TRUE(figure) << c.members;
    const auto centres = node_centres(figure->body);
    if (c.at.empty()) {
      EXPECT_NE(figure->caption.find("drawn with the nodes on a circle."), std::string::npos) << c.members;
      // On the circle, the first node in name order stands at the top.
      EXPECT_EQ(centres.begin()->second, (std::pair<double, double>{300.0, 56.0})) << c.members;
      continue;
    }
    EXPECT_NE(figure->caption.find("drawn at the given coordinates."), std::string::npos) << c.members;
    // The extents of the expected coordinates give the scale and the middle the drawing is centred
    // on.
    double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
    for (const auto& [name, xy] : c.at) {
      x_lo = std::min(x_lo, xy.first), x_hi = std::max(x_hi, xy.first);
      y_lo = std::min(y_lo, xy.second), y_hi = std::max(y_hi, xy.second);
    }
    const double s = std::min(408 / (1.16 * (x_hi - x_lo)), 234 / (1.16 * (y_hi - y_lo)));
    ASSERT_EQ(centres.size(), c.at.size()) << c.members;
    for (const auto& [name, xy] : c.at) {
      ASSERT_TRUE(centres.count(name)) << name;
      // The tolerance allows for the single decimal the SVG writes.
      EXPECT_NEAR(centres.at(name).first, 300 + s * (xy.first - (x_lo + x_hi) / 2), 0.051) << c.members << " " << name;
      EXPECT_NEAR(centres.at(name).second, 161 - s * (xy.second - (y_lo + y_hi) / 2), 0.051) << c.members << " " << name;
    }
  }
}

TEST(FigureGraph, MarksFitTheClosestSpacing) {
  // Drawn at one scale, nodes keep their rings and names as far as the
  // closest spacing allows and become dots without names where it does
  // not, the nodes the answer names keeping theirs: no two nodes' marks
  // (rings of the nodes named in the inputs included) overlap, every name
  // fits inside its ring, and a fair part of every member shows.
  std::string circle32;
  // A ring of 32 nodes, each joined to the next, with node 32 joined back to node 1.
  for (int k = 1; k <= 32; ++k) circle32 += format_text("{}{}-{}", k > 1 ? ", " : "", k, k % 32 + 1);
  const TrussText tower = tower_truss(), long_one = long_truss();
  std::string wide;  // the tower 30 m wide: the rings of its supports come closer to keep the names
  for (int level = 0; level <= 10; ++level)
    wide += format_text("{}0 {}; 30 {}", level ? "; " : "", 3 * level, 3 * level);
  struct Case {
    std::string label;
    core::RequestInputs inputs;
    OutputRecords outputs;
    bool names;                      // the nodes carry their names
    std::vector<std::string> named;  // names shown even so
    double least_radius;             // of a node's own mark
    double shown;                    // the least share of a member past its nodes' own marks
  };
  // The answer names node 22, so that node keeps its name even where the rest become dots.
  const OutputRecords weakest{{"weakest_node", "", "", Value::string("22")}};
  const Case cases[] = {
      {"worked example",
       {{"members", std::string("1-2, 2-3, 3-1")}, {"nodes", std::string("0 0; 4 0; 2 3")}, {"pin", std::int64_t{1}}},
       {},
       true,
       {},
       13,
       0.4},
      {"tower",
       {{"members", tower.members}, {"nodes", tower.nodes}, {"pin", std::string("1, 2")}},
       {},
       false,
       {},
       2,
       0.4},
      {"tower naming its top",
       {{"members", tower.members}, {"nodes", tower.nodes}, {"pin", std::string("1, 2")}},
       weakest,
       false,
       {"22"},
       2,
       0.1},
      {"tower 30 m wide",
       {{"members", tower.members}, {"nodes", wide}, {"pin", std::string("1, 2")}},
       {},
       true,
       {},
       6,
       0.2},
      {"long truss",
       {{"members", long_one.members}, {"nodes", long_one.nodes}, {"pin", std::string("1, 15")}},
       {},
       true,
       {},
       6,
       0.35},
      {"32 nodes on the circle", {{"members", circle32}}, {}, true, {}, 6, 0.2},
  };
  GraphFixture g;
  for (const Case& c : cases) {
    const FigureContent figure = graph_figure(context_of(c.outputs, c.inputs, g.specs));
    ASSERT_TRUE(figure) << c.label;
    // graph_marks parses the body into node marks and member lines for the checks below.
    const GraphMarks marks = graph_marks(figure->body);
    const auto distance = [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
      return std::hypot(a.first - b.first, a.second - b.second);
    };
    // overlapping_nodes lists the nodes whose marks meet; it must list none.
    EXPECT_EQ(overlapping_nodes(marks), std::vector<std::string>{}) << c.label;
    std::size_t names = 0;
    for (auto a = marks.nodes.begin(); a != marks.nodes.end(); ++a) {
      EXPECT_GE(a->second.r, c.least_radius) << c.label;
      if (a->second.name.empty()) continue;
      ++names;
      EXPECT_GE(a->second.name_size, 8) << c.label;
      // A name, measured at its font size, must fit the ring's inner width (the diameter less 2),
      // with 0.05 allowed for rounding.
      EXPECT_LE(text_width(a->second.name, FigureFont::bold, a->second.name_size), 2 * a->second.r - 2 + 0.05)
          << c.label << ": " << a->second.name;
    }
    // Either every node carries its name, or only the named ones do.
    EXPECT_EQ(names, c.names ? marks.nodes.size() : c.named.size()) << c.label;
    for (const std::string& n : c.named)
      EXPECT_TRUE(std::any_of(marks.nodes.begin(), marks.nodes.end(),
                              [&](const auto& node) { return node.second.name == n; }))
          << c.label << ": " << n;
    // A line runs from rim to rim; a share of the member shows past the ink
    // of its nodes' own marks (the rings of the nodes named in the inputs
    // aside): 40 % where the names leave room, less where they need it.
    for (const auto& l : marks.lines) {
      // Matches a line's end to the node whose centre is closest, since lines start at the rim,
      // not at the centre.
      const auto nearest = [&](double x, double y) {
        return std::min_element(marks.nodes.begin(), marks.nodes.end(), [&](const auto& a, const auto& b) {
          return distance(a.first, {x, y}) < distance(b.first, {x, y});
        });
      };
      const auto a = nearest(l[0], l[1]), b = nearest(l[2], l[3]);
      const double member = distance(a->first, b->first);
      // The drawn line, less both nodes' outlines, must be at least the case's share of the
      // distance between centres, with 0.1 allowed for rounding.
      EXPECT_GE(std::hypot(l[2] - l[0], l[3] - l[1]) - a->second.outline - b->second.outline, c.shown * member - 0.1)
          << c.label << ": the member from " << a->second.name << " to " << b->second.name;
    }
  }
}

TEST(FigurePlane, PointsLineAndVectors) {
  // Three inputs: a matrix of points, a vector w and a number b.
  core::InputSpec points = input("X", "matrix"), w = input("w", "vector"), b = input("b", "number");
  const std::vector<ParameterSpec> specs{{"X", "X", "matrix", {}, {}, {}, "", &points},
                                         {"w", "w", "vector", {}, {}, {}, "", &w},
                                         {"b", "b", "number", {}, {}, {}, "", &b}};
  const core::RequestInputs inputs{
      {"X", std::string("0 0; 1 1; 2 0")}, {"w", std::string("0, 2")}, {"b", std::string("4")}};
  // One class per row of X: a, b, a.
  const OutputRecords labels{{"class", "", "", json::parse("[\"a\", \"b\", \"a\"]").value()}};
  const FigureContent figure = plane_figure(context_of(labels, inputs, specs));
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The points of X in the plane");
  EXPECT_EQ(figure->caption,
            "The 3 rows of X as points (first column across, second up), coloured by class. Line: where w.x + b = 0.");
  // One dashed line for w.x + b = 0; with w = (0, 2) and b = 4 that is the line y = -2.
  EXPECT_EQ(count_of(figure->body, "stroke-dasharray"), 1u);
  EXPECT_EQ(count_of(figure->body, "<circle class=\"ovp-d2\""), 1u);

  // Without X, vectors are drawn from the origin: the input w and the answers.
  const core::RequestInputs vectors{{"w", std::string("1, 1")}};
  const OutputRecords answers{{"zero", "", "", json::parse("[0, 0]").value()},
                              {"v", "", "", json::parse("[3, 4]").value()}};
  const FigureContent arrows = plane_figure(context_of(answers, vectors, specs));
  ASSERT_TRUE(arrows);
  // The zero vector has no direction, so it is named but not drawn.
  EXPECT_EQ(arrows->caption, "Each vector drawn from the origin: w = (1, 1), v = (3, 4) (answers drawn bold). "
                             "Zero (not drawn): zero.");
}

// ---- parameters ----

TEST(FigureParameters, RangesSamplesAndTrialTexts) {
  // sample_values spreads trial values over sweep_range around the parameter's value.
  SweepParameter p;
  p.name = "F";
  p.value = 2;
  // Seven samples around 2 run from 0.5 to 3.5 in steps of 0.5, with 2 in the middle.
  EXPECT_EQ(sample_values(p, 7), (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 3.5}));
  // Asking for six gives seven.
  EXPECT_EQ(sample_values(p, 6).size(), 7u);
  p.integer = true;
  p.value = 40;
  // For an integer value of 40, nine samples run from 20 to 60 in steps of 5.
  EXPECT_EQ(sample_values(p, 9), (std::vector<double>{20, 25, 30, 35, 40, 45, 50, 55, 60}));
  p.value = -15;
  EXPECT_EQ(sweep_range(p).lo, -27);
  // bisection_order takes both ends first, then the middle, then the middles of each half. For 9
  // points that is 0, 8, 4, then 2 and 6, then the rest.
  EXPECT_EQ(bisection_order(9), (std::vector<std::size_t>{0, 8, 4, 2, 6, 1, 3, 5, 7}));
  EXPECT_EQ(bisection_order(4), (std::vector<std::size_t>{0, 3, 1, 2}));

  const core::RequestInputs inputs{{"n", std::string("3")}, {"x", std::string("1, 2, 3")}};
  SweepParameter n;
  n.name = "n";
  n.integer = true;
  // Reads the text of the input at index i from a trial's inputs.
  auto text_of = [](const core::RequestInputs& in, std::size_t i) { return std::get<std::string>(in[i].second); };
  // An integer parameter rounds halves away from zero: 7.5 gives 8 and -7.5 gives -8.
  EXPECT_EQ(text_of(with_trial_value(inputs, n, 7.5), 0), "8");
  EXPECT_EQ(text_of(with_trial_value(inputs, n, -7.5), 0), "-8");
  SweepParameter entry;
  entry.name = "x";
  entry.entry = 1;
  entry.list_values = {1, 2, 3};
  // Only entry 1 of the list is replaced, and every entry is written with one decimal.
  EXPECT_EQ(text_of(with_trial_value(inputs, entry, 5), 1), "1.0, 5.0, 3.0");
  SweepParameter plain;
  plain.name = "n";
  plain.written_unit = "mm";
  // written_unit follows the number after a space.
  EXPECT_EQ(text_of(with_trial_value(inputs, plain, 0.1), 0), "0.1 mm");

  EXPECT_EQ(split_number_unit("12 mm")->unit, "mm");
  // An expression is not a number with a unit.
  EXPECT_FALSE(split_number_unit("3*4"));
  // A number that overflows double is refused.
  EXPECT_FALSE(split_number_unit("1e999 m"));
}

TEST(FigureParameters, NumbersInsideATextInput) {
  FakeWorld world;
  std::vector<std::string> seen;
  // The fake solver records each route text and returns the sum of its digits as y, so changing
  // any digit changes y.
  world.body = [&](const core::RequestInputs& in) {
    seen.push_back(std::get<std::string>(in[0].second));
    double digits = 0;
    for (const char c : seen.back())
      if (c >= '0' && c <= '9') digits += c - '0';
    return solved({{"y", Value::number(digits)}});
  };
  const FigureEnv env = world.env();
  const core::Engine engine = engine_with("route", {input("route", "text")}, {"y"}, "y");
  const std::vector<ParameterSpec> specs = parameter_specs(engine, "route");
  struct Case {
    std::string text;
    std::vector<std::string> labels;
  };
  // Only some numbers in a text are offered as parameters: "3.5" and "9" in the first text, and
  // ".5", "5." and "1234567" in the second, are not. The label shows the text clipped with "...".
  const Case cases[] = {
      {"route 12 then 3.5 km and 7, then 9",
       {"the number 12 in route (route 12 then 3.5 km...)", "the number 7 in route (route 12 then 3.5 km...)"}},
      {"1234567 and .5 and 5. and 0042", {"the number 42 in route (1234567 and .5 and 5...)",
                                          "the number 5 in route (1234567 and .5 and 5...)"}},
      {"a=1, b=0", {}},
      {"x1 and x2", {}},
  };
  for (const Case& c : cases) {
    const core::RequestInputs inputs{{"route", c.text}};
    const OutputRecords outputs{{"y", "", "", Value::number(1)}};
    FigureContext context = context_of(outputs, inputs, specs);
    // y is the output the ranking looks at.
    context.focus_group = {{"y", std::nullopt}};
    FigureSampler sampler = make_sampler(env, engine, "route", std::nullopt, 400, std::nullopt);
    ProbeTargets targets{{{"y", std::nullopt}}, {}};
    std::vector<std::string> labels;
    for (const SweepParameter& p : rank_parameters(context, sampler, targets)) {
      labels.push_back(p.label);
      // A number inside a text is never offered whole.
      EXPECT_FALSE(p.whole());
      EXPECT_EQ(parameter_name(p), "the number in route");
    }
    // Sorted, so the order of the ranking does not matter to the check.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, c.labels) << c.text;
  }
  SweepParameter p;
  p.name = "route";
  p.integer = true;
  // The template holds the original text and the span of the number to replace, characters 6 up to
  // 8, which hold "12".
  p.text_template = SweepParameter::TextTemplate{"route 12 then 7", 6, 8};
  // The trial value is rounded to 124 and written into the template, not into the input's current
  // text "x".
  EXPECT_EQ(std::get<std::string>(with_trial_value({{"route", std::string("x")}}, p, 123.5)[0].second),
            "route 124 then 7");
}

// ---- the sampler ----

TEST(FigureSampler, BudgetsWindowAndWorkLimit) {
  FakeWorld world;
  world.body = [](const core::RequestInputs&) { return solved({{"y", Value::number(1)}}); };
  const FigureEnv env = world.env();
  const core::Engine engine;
  // A budget of one solve.
  FigureSampler one = make_sampler(env, engine, "k", std::nullopt, 1, std::nullopt);
  EXPECT_TRUE(sample_solve(one, {}));
  // After the first solve, cost is at least 2000.
  EXPECT_EQ(one.cost, 2000u);  // at least 2000
  // A second solve is refused, because the budget is spent.
  EXPECT_FALSE(sample_solve(one, {}));
  EXPECT_EQ(evaluations_left(one), 0u);
  // Only the one allowed solve reached the solver.
  EXPECT_EQ(world.solves, 1u);

  FigureSampler s = make_sampler(env, engine, "k", std::nullopt, 400, std::nullopt);
  s.cost = 2000;
  // With a cost of 2000 the allowance is 1200000.
  EXPECT_EQ(s.allowance(), 1200000u);
  world.work_per_solve = 150000;  // exactly the step: still solved
  EXPECT_TRUE(sample_solve(s, {}));
  world.work_per_solve = 150001;
  // One unit of work past the step stops the solve and sets exceeded.
  EXPECT_FALSE(sample_solve(s, {}));
  EXPECT_TRUE(s.exceeded);
  // The work limit is lifted again after a stopped solve.
  EXPECT_EQ(rt::work_limit(), rt::no_work_limit);
  // limited_solves counts both solves that ran under a limit, the one that finished and the one
  // that was stopped.
  EXPECT_EQ(s.limited_solves, 2u);

  // A solve that ends by an exception still removes its limit.
  world.body = [](const core::RequestInputs&) -> core::Answer { throw std::logic_error("broken"); };
  world.work_per_solve = 1;
  EXPECT_THROW(sample_solve(s, {}), std::logic_error);
  EXPECT_EQ(rt::work_limit(), rt::no_work_limit);

  world.body = [](const core::RequestInputs&) { return solved({{"y", Value::number(1)}}); };
  const std::uint64_t count = s.count;
  // Moving the clock 250 ms on closes the sampler's window.
  world.now += std::chrono::microseconds(250000);
  EXPECT_FALSE(sample_solve(s, {}));
  // A refused solve does not count.
  EXPECT_EQ(s.count, count);
  EXPECT_EQ(evaluations_left(s), 0u);

  // A budget of 3 solves, with 2.0 as the last argument.
  FigureSampler timed = make_sampler(env, engine, "k", std::nullopt, 3, 2.0);
  timed.cost = 20000;
  // At a cost of 20000 the cap is 400 solves.
  EXPECT_EQ(timed.count_cap(), 400u);
  timed.cost = 19999;
  // One below, at 19999, the cap is the budget of 3.
  EXPECT_EQ(timed.count_cap(), 3u);
}

// ---- the entry ----

struct BeamWorld {
  // One force input and one choice input; sigma is the main output.
  core::Engine engine = engine_with("plate", {input("F", "number"), input("shape", "choice", {"round", "square"})},
                                    {"sigma", "tau", "note"}, "sigma");
  FakeWorld world;

  BeamWorld() {
    engine.procedures[0].inputs[0].kind = "force";
    world.body = [](const core::RequestInputs& in) {
      // Worked numbers: F = 1000 gives sigma = 100 for round (F/10), 125 for square (F/8), and tau
      // = 50; note is "high" only above 1000.
      const double f = input_number(in, "F");
      const bool square = std::get<std::string>(in[1].second) == "square";
      return solved({{"sigma", Value::number(f / (square ? 8 : 10))}, {"tau", Value::number(f / 20)},
                     {"note", Value::string(f > 1000 ? "high" : "low")}});
    };
  }
};

TEST(FigureEntry, SweepAndPerChoiceBars) {
  BeamWorld beam;
  const FigureEnv env = beam.world.env();
  // The choice is written "Round", with a capital, and the figures must still solve it as round.
  FigureRequest request{"plate", {{"F", std::string("1000 N")}, {"shape", std::string("Round")}}, {}, {}, {}, {}};
  const FigureList figures = choose_figures(beam.engine, request, env);
  ASSERT_GE(figures.size(), 2u);
  EXPECT_EQ(figures[0].title, "Sigma as F varies");
  // The caption marks the user's point, using the unit exactly as the user wrote it.
  EXPECT_NE(figures[0].caption.find("Marked: your F = 1000 N gives sigma = 100."), std::string::npos);
  // The text output note shades the sweep.
  EXPECT_NE(figures[0].caption.find("Shaded by note: "), std::string::npos);
  EXPECT_EQ(figures[1].title, "Sigma for each choice of shape");
  // Worked values: 1000/10 and 1000/8.
  EXPECT_NE(figures[1].caption.find("round: 100; square: 125."), std::string::npos);
  EXPECT_LE(beam.world.solves, 400u);
  // The caption ends with the user's inputs, spelled as given.
  EXPECT_TRUE(figures[0].caption.ends_with(" Your inputs: F = 1000 N, shape = Round."));
}

TEST(FigureEntry, BudgetsAndCachedAnswers) {
  BeamWorld beam;
  const FigureEnv env = beam.world.env();
  // The fourth field is the budget, here 0.
  FigureRequest request{"plate", {{"F", std::string("1000 N")}, {"shape", std::string("round")}}, {}, 0, {}, {}};
  const FigureList one = choose_figures(beam.engine, request, env);
  // Only the user's own solve runs, leaving room only for a figure of the values already computed.
  EXPECT_EQ(beam.world.solves, 1u);  // a budget of 0 is a budget of 1: the own solve only
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].title, "The computed values side by side");

  beam.world.solves = 0;
  request.budget = std::nullopt;
  // A cached answer stands in for the user's own solve; the sweeps still solve.
  request.cached = CachedAnswer{beam.world.body(request.inputs), 10};
  choose_figures(beam.engine, request, env);
  EXPECT_GT(beam.world.solves, 0u);

  beam.world.solves = 0;
  // A failed own solve gives no figures, and nothing is solved after it.
  beam.world.body = [](const core::RequestInputs&) { return core::failed_answer("INVALID_INPUT", "no"); };
  request.cached.reset();
  EXPECT_TRUE(choose_figures(beam.engine, request, env).empty());
  EXPECT_EQ(beam.world.solves, 1u);
}

TEST(FigureEntry, SlowSolvesStopAtTheWindow) {
  BeamWorld beam;
  // Each solve moves the fake clock on by 30 ms.
  beam.world.tick = std::chrono::milliseconds(30);
  const FigureEnv env = beam.world.env();
  FigureRequest request{"plate", {{"F", std::string("1000 N")}, {"shape", std::string("round")}}, {}, {}, {}, {}};
  choose_figures(beam.engine, request, env);
  EXPECT_LE(beam.world.solves, 10u);  // 250 ms of 30 ms solves, and no solve after the window
}

TEST(FigureEntry, ExtremeAnswersGiveWellFormedFiguresOrNone) {
  // Five outputs, each extreme in its own way.
  core::Engine engine = engine_with("odd", {input("F", "number")}, {"a", "b", "c", "d", "e"}, "a");
  FakeWorld world;
  const double inf = std::numeric_limits<double>::infinity();
  Value big_matrix = Value::array();
  // A 400-row matrix whose entries are plus and minus 1e308.
  for (int i = 0; i < 400; ++i) big_matrix.as_array().push_back(json::parse("[1e308, -1e308]").value());
  world.body = [&](const core::RequestInputs& in) {
    const double f = input_number(in, "F");
    // With F = 1, a is 1e308; a sweep's larger F overflows to infinity. b is infinite, c is empty,
    // and e holds a control character, a quote and a "<".
    return solved({{"a", Value::number(f * 1e308)}, {"b", Value::number(inf)}, {"c", Value::array()},
                   {"d", big_matrix}, {"e", Value::string(std::string("bad\x01text\"<", 11))}});
  };
  const FigureEnv env = world.env();
  const FigureList figures = choose_figures(engine, {"odd", {{"F", std::string("1")}}, {}, {}, {}, {}}, env);
  for (const Figure& figure : figures) {
    // No NaN may print anywhere, and no infinity may appear as an attribute value.
    EXPECT_EQ(figure.svg.find("nan"), std::string::npos) << figure.svg;
    EXPECT_EQ(figure.svg.find("\"inf"), std::string::npos) << figure.svg;
    // The control character must have been replaced.
    EXPECT_EQ(figure.svg.find('\x01'), std::string::npos);
  }
}

TEST(FigureSweep, ValuesWithinTheToleranceAreTheUsersPoint) {
  FakeWorld world;
  // y is 3F, so the user's point F = 1 gives the known output 3.
  world.body = [](const core::RequestInputs& in) { return solved({{"y", Value::number(input_number(in, "F") * 3)}}); };
  const FigureEnv env = world.env();
  const core::Engine engine = engine_with("k", {input("F", "number")}, {"y"}, "y");
  const core::RequestInputs inputs{{"F", std::string("1")}};
  const OutputRecords outputs{{"y", "", "", Value::number(3)}};
  FigureContext context = context_of(outputs, inputs);
  FigureSampler sampler = make_sampler(env, engine, "k", std::nullopt, 400, std::nullopt);
  sampler.cost = 2000;
  SweepParameter p;
  p.name = "F";
  p.label = "force";
  p.value = 1;
  p.series = {{"y", std::nullopt}};
  // 1 ± 4e-13 lies within the tolerance of the user's value, so both trials reuse the known answer
  // instead of solving.
  p.trial_values = std::vector<double>{0.5, 1 + 4e-13, 1 - 4e-13, 2};
  const FigureContent figure = sweep_figure(sampler, context, p, 9);
  ASSERT_TRUE(figure);
  // Three distinct points, 0.5, 1 and 2, come from two solves and the known answer.
  EXPECT_NE(figure->caption.find("(3 solutions)"), std::string::npos) << figure->caption;
  EXPECT_EQ(world.solves, 2u);
}

TEST(FigureEntry, RequestCacheKey) {
  // Inputs keep their written order and their number text, so "1.50" stays as written.
  const auto request = json::parse(R"({"inputs": {"b": 1.50, "a": "x"}, "key": "k"})").value();
  // The key is a JSON array: the key, the inputs, then null where the request sets no other field.
  EXPECT_EQ(request_cache_key(request), R"(["k",{"b":1.50,"a":"x"},null])");
}

}  // namespace
