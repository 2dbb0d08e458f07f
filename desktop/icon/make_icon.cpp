// Draws the program's window icon, a white gear on a rounded square in the
// accent colour, and writes it as a 256 x 256 8-bit RGBA PNG: make_icon <out.png>.
// Runs at build time; the PNG is compiled into the executable.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int size = 256;
constexpr int samples = 4;  // per axis, for smooth edges

// The signed distance-like inside test of a rounded square of the whole icon.
bool in_square(double x, double y) {
  const double margin = 8.0;
  const double radius = 52.0;
  const double half = size / 2.0 - margin;
  const double dx = std::max(std::abs(x - size / 2.0) - (half - radius), 0.0);
  const double dy = std::max(std::abs(y - size / 2.0) - (half - radius), 0.0);
  return dx * dx + dy * dy <= radius * radius;
}

// A gear of 9 teeth around a hole.
bool in_gear(double x, double y) {
  const double cx = size / 2.0;
  const double cy = size / 2.0;
  const double r = std::hypot(x - cx, y - cy);
  const double angle = std::atan2(y - cy, x - cx);
  const double teeth = 9.0;
  const double phase = std::fmod(angle / (2.0 * std::numbers::pi) * teeth + 8.0, 1.0);
  const bool tooth = phase > 0.25 && phase < 0.75;
  const double outer = tooth ? 92.0 : 74.0;
  return r <= outer && r >= 34.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon <out.png>\n");
    return 2;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int square = 0;
      int gear = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double px = x + (sx + 0.5) / samples;
          const double py = y + (sy + 0.5) / samples;
          if (in_square(px, py)) {
            ++square;
            if (in_gear(px, py)) ++gear;
          }
        }
      }
      const double coverage = square / double(samples * samples);
      const double white = square > 0 ? gear / double(square) : 0.0;
      // The accent from its light form at the top to its deep form below.
      const double t = y / double(size - 1);
      const double r = 255.0 + (224.0 - 255.0) * t;
      const double g = 92.0 + (48.0 - 92.0) * t;
      const double b = 147.0 + (111.0 - 147.0) * t;
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(r + (255.0 - r) * white));
      p[1] = static_cast<std::uint8_t>(std::lround(g + (255.0 - g) * white));
      p[2] = static_cast<std::uint8_t>(std::lround(b + (255.0 - b) * white));
      p[3] = static_cast<std::uint8_t>(std::lround(255.0 * coverage));
    }
  }
  if (stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4) == 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
