// Compares a region of a screenshot with a reference picture:
//   png_compare SHOT.png REFERENCE.png X Y W H [--write]
// The region W x H at X,Y of the shot must match the reference within a
// tolerance: a mean difference of at most 2 per channel, and at most 1 % of
// the pixels off by more than 48 in some channel (text that moved by a
// pixel). --write stores the region as the new reference instead.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: png_compare SHOT.png REFERENCE.png X Y W H [--write]\n");
    return 2;
  }
  const int x = std::atoi(argv[3]);
  const int y = std::atoi(argv[4]);
  const int w = std::atoi(argv[5]);
  const int h = std::atoi(argv[6]);
  int sw = 0, sh = 0, channels = 0;
  unsigned char* shot = stbi_load(argv[1], &sw, &sh, &channels, 3);
  if (shot == nullptr || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sw || y + h > sh) {
    std::fprintf(stderr, "png_compare: %s cannot be read or is smaller than the region\n", argv[1]);
    return 2;
  }
  std::vector<unsigned char> region(static_cast<std::size_t>(w) * h * 3);
  for (int row = 0; row < h; ++row) {
    std::copy_n(shot + ((static_cast<std::size_t>(y) + row) * sw + x) * 3, static_cast<std::size_t>(w) * 3,
                region.begin() + static_cast<std::ptrdiff_t>(row) * w * 3);
  }
  stbi_image_free(shot);
  if (argc == 8 && std::string(argv[7]) == "--write") {
    return stbi_write_png(argv[2], w, h, 3, region.data(), w * 3) != 0 ? 0 : 1;
  }

  int rw = 0, rh = 0;
  unsigned char* reference = stbi_load(argv[2], &rw, &rh, &channels, 3);
  if (reference == nullptr || rw != w || rh != h) {
    std::fprintf(stderr, "png_compare: %s cannot be read or is not %d x %d\n", argv[2], w, h);
    return 1;
  }
  double total = 0.0;
  std::size_t far = 0;
  for (std::size_t p = 0; p < static_cast<std::size_t>(w) * h; ++p) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(region[p * 3 + c] - reference[p * 3 + c]);
      total += d;
      worst = std::max(worst, d);
    }
    if (worst > 48) ++far;
  }
  stbi_image_free(reference);
  const double mean = total / (static_cast<double>(w) * h * 3);
  const double far_share = static_cast<double>(far) / (static_cast<double>(w) * h);
  std::printf("%s: mean difference %.3f, %.3f %% of the pixels far off\n", argv[2], mean, far_share * 100.0);
  return mean <= 2.0 && far_share <= 0.01 ? 0 : 1;
}
