// The figures of every worked example of the model, of chosen requests and of
// one synthetic capability for each kind the model does not reach, computed
// once for all the corpus tests, and the readers those tests share: where
// librsvg lays each text's ink, the grid, the ticks, the texts of a class,
// and the contrast of two colours.
#pragma once

#include <librsvg/rsvg.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/compute/raster.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/figures/entry.hpp"

namespace ov::fig::testing {

struct ExampleFigures {
  std::string key;
  std::vector<ov::desktop::FigureView> figures;  // not rasterised
  double ms = 0;
};

// The figures of one engine request, as the desktop asks for them, computed
// with the model or with another engine.
ExampleFigures figures_of(const std::string& key, const std::string& request);
ExampleFigures figures_of(const ov::core::Engine& engine, const std::string& key, const std::string& request);

// The figures of a model request with the clock standing still, so that only
// the work budget bounds them: the same figures however fast the build runs.
ExampleFigures figures_on_a_still_clock(const std::string& key, const std::string& request);

const std::vector<ExampleFigures>& corpus();
std::vector<std::string> titles_of(const std::string& key);
bool any_starts_with(const std::vector<std::string>& titles, std::string_view prefix);

// The factors by which the tests that vary each input of every worked example
// scale it: both, or only the larger under OV_ORACLE_SAMPLE=small (the
// sanitizer run, where rendering is many times slower and the release run
// has checked the figures already).
std::vector<double> varied_factors(double smaller, double larger);

// The document on a canvas widened by `margin` on every side; its own frame
// then lies at (margin, margin).
std::string widened(std::string svg, int margin);

// The ink rectangle of every text element as librsvg lays it out, with the
// element written just before it.
struct TextInk {
  std::string text;
  std::string class_name;
  RsvgRectangle ink;
  std::string before;
};
std::vector<TextInk> text_inks(std::string svg);

constexpr std::string_view plot_frame_rect = "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";

struct Segment {
  double x1, y1, x2, y2;
};

// The grid lines of a figure with axes and the sides of its frame.
std::vector<Segment> grid_and_frame(const std::string& svg);

struct Tick {
  double at;                         // canvas x of an x tick, y of a y tick
  std::optional<std::string> label;  // the text written right after its grid line
  std::optional<double> value;       // the label read, times the power of ten its axis title names
};

// An axis title without the power of ten it names for its tick labels
// ("Force (×10³ kN)" gives "Force (kN)" and 3, "Ratio (×10⁻⁶)" "Ratio" and -6).
struct AxisTitle {
  std::string text;
  int power = 0;
};
AxisTitle read_axis_title(const std::string& title);

// The number a tick label writes in plain digits, with an exponent
// ("1.5e+08") or as a power of ten ("10⁻⁶"); none for any other text.
std::optional<double> tick_label_value(const std::string& label);

// The ticks of the x or the y axis of a figure: grid lines across the plot.
std::vector<Tick> axis_ticks(const std::string& svg, bool x_axis);

// A figure body as a document of its own.
std::string document_of(std::string body);

// WCAG relative luminance and contrast ratio of two opaque colours.
double luminance(const std::array<double, 3>& rgb);
double contrast(const std::array<double, 3>& a, const std::array<double, 3>& b);

// The texts of a document's elements of one class (every text for an empty
// class), unescaped.
std::vector<std::string> texts_of(const std::string& svg, const std::string& class_name = "");

}  // namespace ov::fig::testing
