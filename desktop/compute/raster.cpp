/*
 * Prepares a figure's SVG text and draws it into pixels. guard_attributes walks every name="value"
 * pair. It clips the coordinates of plain M/L path data that reach far outside a fixed window, and
 * it clamps the numbers of a fixed set of geometry attributes to ±100000. rasterize_svg runs that
 * guard first, then the dark-theme colour swap, then a librsvg render onto a cairo ARGB32 surface
 * sized by the scale; the surface is then converted to straight alpha. make_figures reads the
 * engine's figure list for a request text and draws each entry, and rasterize_figure redraws one
 * view in place.
 */
#include "desktop/compute/raster.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/json/json.hpp"

namespace ov::desktop {

namespace {

// Inclusive bounds of the clipping window used by clip_path_data: a lone moved-to point is kept
// only inside them, and each segment is cut to them by clip_segment.
constexpr double window_x_lo = -4000, window_x_hi = 4520, window_y_lo = -4000, window_y_hi = 4340;

// Parses the whole token as a double with strtod. The result is nullopt when the token is empty or
// when any character is left unread, so "12px" and "1.2.3" both fail.
std::optional<double> read_double(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // The copy gives strtod a null-terminated buffer, which a string_view does not promise.
  std::string text(token);
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return x;
}

// Characters that may form an attribute name when guard_attributes walks back from `="`. ':' is
// not one of them, so for "xlink:href" the walk stops at "href", which then has no space before it
// and is left alone.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// Advancing by the replacement's length after each replace keeps the scan from matching inside
// text it has just inserted.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// One path command letter with the numbers that follow it, up to the next letter.
struct Group {
  char letter;
  std::vector<double> numbers;
};

// Liang-Barsky: the part of the segment inside the window, as (t0, t1).
std::optional<std::pair<double, double>> clip_segment(double x0, double y0, double x1, double y1) {
  // The segment is P(t) = (x0,y0) + t·(dx,dy); [t0, t1] starts as the whole segment and each
  // window edge narrows it.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  // Entry i stands for one edge (left, right, low y, high y), and the point at t is inside that
  // edge when p[i]·t ≤ q[i].
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - window_x_lo, window_x_hi - x0, y0 - window_y_lo, window_y_hi - y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge never crosses it: it is either wholly outside that edge (q <
    // 0) and rejected, or the edge adds no limit.
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    // Where p < 0 the segment enters across this edge, so t raises t0; otherwise it leaves, so t
    // lowers t1. Example: from (-5000,0) to (0,0), p[0] = -5000 and q[0] = -1000, so t0 = 0.2 and
    // entry is at x = -4000.
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // An empty interval means no part of the segment lies in the window.
  if (t0 > t1) return std::nullopt;
  return std::pair{t0, t1};
}

}  // namespace

// Prints two decimals, then strips trailing zeros and a bare point: 3.10 gives "3.1", 2.00 gives
// "2", and -0.004 gives "-0". The 512-byte buffer holds any finite double printed with two
// decimals.
std::string format_coordinate(double x) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.2f", x);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "-") return "0";
  return text;
}

// Appends a number token clamped to ±100000. A token that does not parse as a whole (a lone "-"),
// or one already in range, is copied as written. A value that is not finite, such as "1e400" after
// strtod overflows to infinity, becomes "0". Any other value is clamped and reprinted, so "250000"
// gives "100000" and "-1e9" gives "-100000".
void clamp_number_token(std::string_view token, std::string& out) {
  if (token.empty()) return;
  const auto x = read_double(token);
  if (!x || (*x >= -100000 && *x <= 100000)) {
    out += token;
    return;
  }
  if (!std::isfinite(*x)) {
    out += "0";
    return;
  }
  out += format_coordinate(std::clamp(*x, -100000.0, 100000.0));
}

// Splits the value into number tokens and other characters. Digits and '.' extend a token, a sign
// starts one only when none is pending or when it follows an exponent mark, and e/E joins only a
// token already started. Any other character flushes the token and is copied. So "10 -200000"
// gives "10 -100000", but in "1-200000" the '-' is copied as a separator and the result is
// "1-100000".
std::string clamp_attribute_numbers(std::string_view value) {
  std::string out, pending;
  for (const char c : value) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    const bool sign = c == '+' || c == '-';
    const bool exponent_mark = c == 'e' || c == 'E';
    if (digit || (sign && pending.empty()) || (exponent_mark && !pending.empty()) ||
        (sign && (pending.ends_with('e') || pending.ends_with('E')))) {
      pending += c;
      continue;
    }
    clamp_number_token(pending, out);
    pending.clear();
    out += c;
  }
  // The loop flushes only on a non-number character, so the last token is written here.
  clamp_number_token(pending, out);
  return out;
}

// Tokenises the path into letter groups. When the path is exactly right, it rebuilds the path from
// the clipped pieces; that requires only absolute M and L, even counts, no number before the first
// letter and every token readable. Any other path goes through clamp_attribute_numbers instead. A
// well-formed path whose coordinates all stay within ±3000 is returned as written.
std::string clip_path_data(std::string_view value) {
  std::vector<Group> groups;
  std::string pending;
  bool well_formed = true;
  bool number_before_letter = false;
  // An unreadable token marks the path malformed but still adds 0, so the group keeps its count.
  auto end_number = [&] {
    if (pending.empty()) return;
    const std::optional<double> x = read_double(pending);
    pending.clear();
    if (!x) well_formed = false;
    if (groups.empty()) {
      number_before_letter = true;
      return;
    }
    const double number = x.value_or(0);
    groups.back().numbers.push_back(number);
  };
  for (const char c : value) {
    // Letters other than e/E start a new command; e and E stay inside a number as its exponent.
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
      end_number();
      groups.push_back({c, {}});
    } else if (c == ' ' || c == ',') {
      end_number();
    } else if (c == '-' && !(pending.empty() || pending.ends_with('e') || pending.ends_with('E'))) {
      end_number();
      pending += c;
    } else {
      pending += c;
    }
  }
  end_number();
  if (number_before_letter) well_formed = false;
  for (const Group& g : groups)
    if ((g.letter != 'M' && g.letter != 'L') || g.numbers.size() % 2 != 0) well_formed = false;
  if (!well_formed) return clamp_attribute_numbers(value);
  bool large = false;
  for (const Group& g : groups)
    for (const double x : g.numbers)
      if (std::fabs(x) > 3000) large = true;
  if (!large) return std::string(value);

  std::string out;
  // previous is the last point read, whether it lies inside the window or not. The pen is where
  // the rebuilt path stands after its last write.
  std::optional<std::pair<double, double>> previous;
  bool pen_valid = false;
  double pen_x = 0, pen_y = 0;
  auto write = [&](char command, double x, double y) {
    out += command;
    out += format_coordinate(x) + "," + format_coordinate(y) + " ";
  };
  for (const Group& g : groups) {
    for (std::size_t i = 0; i + 1 < g.numbers.size(); i += 2) {
      const double x = g.numbers[i], y = g.numbers[i + 1];
      // A pair draws a segment from the previous point when its command is L, or when it is a
      // later pair of an M group (an implicit line). The first pair of an M group, or of an L
      // group before any point, only moves.
      const bool segment = previous && (g.letter == 'L' || i > 0);
      if (segment) {
        const auto [px, py] = *previous;
        // Example: "M0,0 L5000,0" has a coordinate above 3000. Clipping gives t1 = 4520/5000, and
        // the result is "M0,0 L4520,0".
        if (const auto part = clip_segment(px, py, x, y)) {
          const double sx = px + part->first * (x - px), sy = py + part->first * (y - py);
          const double ex = px + part->second * (x - px), ey = py + part->second * (y - py);
          // A move is written only when the clipped piece does not start where the pen already
          // stands, so runs of inside segments stay one chain of L commands.
          if (!(pen_valid && pen_x == sx && pen_y == sy)) write('M', sx, sy);
          write('L', ex, ey);
          pen_valid = true;
          pen_x = ex;
          pen_y = ey;
        }
      } else if (x >= window_x_lo && x <= window_x_hi && y >= window_y_lo && y <= window_y_hi) {
        write('M', x, y);
        pen_valid = true;
        pen_x = x;
        pen_y = y;
      } else {
        // A move outside the window writes nothing and invalidates the pen, so the next visible
        // piece opens with its own M.
        pen_valid = false;
      }
      previous = std::pair{x, y};
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // When nothing survives clipping, "M0,0" keeps the attribute a readable path.
  return out.empty() ? "M0,0" : out;
}

// Scans for each `="` and the next `"`. The name is read backwards over name characters and must
// follow a space, so a match inside text content is copied unchanged. Single-quoted attributes are
// not seen, and a value with no closing quote ends the scan and leaves the rest of the text as it
// was.
std::string guard_attributes(std::string_view svg) {
  static constexpr std::string_view clamped[] = {"x",  "y",  "r",  "cx", "cy",    "x1",     "y1",
                                                 "x2", "y2", "rx", "ry", "width", "height", "points"};
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t eq = svg.find("=\"", from);
    if (eq == std::string_view::npos) break;
    const std::size_t value_start = eq + 2;
    const std::size_t close = svg.find('"', value_start);
    if (close == std::string_view::npos) break;
    std::size_t name_start = eq;
    while (name_start > from && is_name_char(svg[name_start - 1])) --name_start;
    const std::string_view name = svg.substr(name_start, eq - name_start);
    const std::string_view value = svg.substr(value_start, close - value_start);
    out.append(svg.substr(from, value_start - from));
    // The space check keeps a name that directly follows a tag's opening `<` or another character
    // from being guarded.
    const bool spaced = name_start > 0 && svg[name_start - 1] == ' ';
    if (!name.empty() && spaced && name == "d")
      out += clip_path_data(value);
    else if (!name.empty() && spaced && std::find(std::begin(clamped), std::end(clamped), name) != std::end(clamped))
      out += clamp_attribute_numbers(value);
    else
      out.append(value);
    out += '"';
    from = close + 1;
  }
  out.append(svg.substr(from));
  return out;
}

std::optional<RasterImage> rasterize_svg(std::string_view svg, bool dark, float scale) {
  std::string text = guard_attributes(svg);
  // The colour swap runs after guarding, on the guarded text.
  if (dark) {
    replace_all(text, "#85828f", "#b4b1bf");
    replace_all(text, "#7f7c8a", "#b9b6c4");
    replace_all(text, "#8a8794", "#a19eac");
  }
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  gdouble svg_width = 0, svg_height = 0;
  // When the document gives no intrinsic pixel size, 520 by 340 units are assumed.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &svg_width, &svg_height)) {
    svg_width = 520;
    svg_height = 340;
  }
  // Rounds the scaled size up and keeps it within 1..4096. Example: 520 units at scale 2 gives
  // 1040 pixels. NaN, zero and negative sizes are caught before the cast and become 1.
  auto pixels_of = [scale](gdouble units) {
    const float x = std::ceil(static_cast<float>(units) * scale);
    const std::uint32_t n = !(x > 0) ? 0 : x >= 4096.0f ? 4096 : static_cast<std::uint32_t>(x);
    return std::clamp<std::uint32_t>(n, 1, 4096);
  };
  RasterImage image;
  image.width = pixels_of(svg_width);
  image.height = pixels_of(svg_height);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height));
  cairo_t* cr = cairo_create(surface);
  // The context is scaled so the document draws in its own units across the enlarged surface,
  // while the viewport stays in those unscaled units.
  cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport{0, 0, svg_width, svg_height};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  // The error and the handle are released whether or not drawing succeeded, before the result is
  // checked.
  if (error) g_error_free(error);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  // Pending drawing is flushed before the surface memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    // Each row starts at its stride, which may be wider than width × 4 bytes.
    const auto* line = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
    for (std::uint32_t col = 0; col < image.width; ++col) {
      const std::uint32_t argb = line[col];  // premultiplied, native byte order
      const std::uint8_t a = argb >> 24;
      std::uint8_t rgb[3] = {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                             static_cast<std::uint8_t>(argb)};
      // Divides each channel by alpha/255 and rounds; for a = 128 and c = 64, 64 / 0.502 + 0.5
      // gives 128. Fully transparent pixels become black.
      if (a != 255)
        for (std::uint8_t& c : rgb)
          c = a == 0 ? 0 : static_cast<std::uint8_t>(std::clamp(c / (a / 255.0) + 0.5, 0.0, 255.0));
      std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(row) * image.width + col) * 4];
      out[0] = rgb[0];
      out[1] = rgb[1];
      out[2] = rgb[2];
      out[3] = a;
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

void rasterize_figure(FigureView& view, bool dark, float scale) {
  std::optional<RasterImage> image = rasterize_svg(view.svg, dark, scale);
  // Only this view's pointer is replaced; other holders of the previous image keep it.
  view.raster = image ? std::make_shared<const RasterImage>(std::move(*image)) : nullptr;
}

// A reply that is not a JSON array gives no figures. A member that is missing or not a string
// becomes empty text, and a figure whose SVG cannot be drawn stays in the list with no raster.
std::vector<FigureView> make_figures(const core::Engine& engine, std::string_view request_text, bool dark,
                                     float scale) {
  std::vector<FigureView> views;
  const auto figures = json::parse(fig::figures_request(engine, request_text));
  if (!figures || !figures->is_array()) return views;
  for (const json::Value& item : figures->as_array()) {
    auto text = [&](const char* member) {
      const json::Value* value = item.find(member);
      return value && value->is_string() ? value->as_string() : std::string();
    };
    FigureView view{text("slug"), text("title"), text("caption"), text("svg"), nullptr};
    rasterize_figure(view, dark, scale);
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace ov::desktop
