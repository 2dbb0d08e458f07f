#include "engine/figures/measure.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/figures/texts.hpp"

namespace ov::fig {

namespace {

// Advance widths in units of 1/2048 em, read from the fonts' hmtx tables
// for U+0020..U+007E, U+00A0..U+017F and U+0370..U+03FF, in that order.
constexpr std::uint16_t book_advances[] = {
    651, 821, 942, 1716, 1303, 1946, 1597, 563, 799, 799, 1024, 1716, 651, 739, 651, 690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690, 690, 1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604, 604, 1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799, 690, 799, 1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721, 1300, 1298, 569, 569, 1186, 569, 1995, 1298, 1253,
    1300, 1300, 842, 1067, 803, 1298, 1212, 1675, 1212, 1212, 1075, 1303, 690, 1303, 1716, 651,
    821, 1303, 1303, 1303, 1303, 690, 1024, 1024, 2048, 965, 1253, 1716, 739, 2048, 1024, 1024,
    1716, 821, 821, 1024, 1303, 1303, 651, 1024, 821, 965, 1253, 1985, 1985, 1985, 1087, 1401,
    1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294, 1294, 604, 604, 604, 604, 1587,
    1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251, 1239, 1290, 1255,
    1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260, 569, 569, 569, 569, 1253,
    1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212, 1401,
    1255, 1401, 1255, 1401, 1255, 1430, 1126, 1430, 1126, 1430, 1126, 1430, 1126, 1577, 1300, 1587,
    1300, 1294, 1260, 1294, 1260, 1294, 1260, 1294, 1260, 1294, 1260, 1587, 1300, 1587, 1300, 1587,
    1300, 1587, 1300, 1540, 1298, 1876, 1423, 604, 569, 604, 569, 604, 569, 604, 569, 604,
    569, 1208, 1138, 604, 569, 1343, 1186, 1186, 1141, 569, 1141, 569, 1141, 768, 1141, 700,
    1151, 582, 1532, 1298, 1532, 1298, 1532, 1298, 1666, 1532, 1298, 1612, 1253, 1612, 1253, 1612,
    1253, 2191, 2095, 1423, 842, 1423, 842, 1423, 842, 1300, 1067, 1300, 1067, 1300, 1067, 1300,
    1067, 1251, 803, 1251, 803, 1251, 803, 1499, 1298, 1499, 1298, 1499, 1298, 1499, 1298, 1499,
    1298, 1499, 1298, 2025, 1675, 1251, 1212, 1251, 1403, 1075, 1403, 1075, 1403, 1075, 721, 1340,
    1163, 1765, 1326, 570, 570, 1532, 1331, 2048, 2048, 1024, 1125, 1126, 1125, 690, 604, 2048,
    2048, 2048, 2048, 1024, 1024, 1418, 651, 1528, 1784, 836, 2048, 1664, 2048, 1689, 1691, 693,
    1401, 1405, 1141, 1401, 1294, 1403, 1540, 1612, 604, 1343, 1401, 1767, 1532, 1294, 1612, 1540,
    1235, 2048, 1294, 1251, 1251, 1612, 1403, 1612, 1565, 604, 1251, 1350, 1107, 1298, 693, 1185,
    1350, 1307, 1212, 1253, 1107, 1114, 1298, 1253, 693, 1207, 1212, 1303, 1144, 1142, 1253, 1233,
    1300, 1202, 1298, 1233, 1185, 1351, 1183, 1351, 1715, 693, 1185, 1253, 1185, 1715, 1343, 1258,
    1268, 1431, 1725, 1431, 1351, 1715, 1359, 1612, 1253, 1328, 1202, 1178, 939, 1351, 1351, 1772,
    1285, 1912, 1715, 1553, 1350, 1621, 1259, 1406, 1243, 1572, 1280, 1432, 1253, 1251, 1098, 1359,
    1300, 1126, 569, 1612, 1260, 1260, 1239, 1300, 1430, 1767, 1333, 1300, 1440, 1430, 1440,
};

constexpr std::uint16_t bold_advances[] = {
    713, 934, 1067, 1716, 1425, 2052, 1786, 627, 936, 936, 1071, 1716, 778, 850, 778, 748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819, 819, 1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762, 762, 1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936, 748, 936, 1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891, 1466, 1458, 702, 702, 1362, 702, 2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979, 1458, 1335, 1892, 1321, 1335, 1192, 1458, 748, 1458, 1716, 713,
    934, 1425, 1425, 1303, 1425, 748, 1024, 1024, 2048, 1155, 1323, 1716, 850, 2048, 1024, 1024,
    1716, 897, 897, 1024, 1507, 1303, 778, 1024, 897, 1155, 1323, 2120, 2120, 2120, 1188, 1585,
    1585, 1585, 1585, 1585, 1585, 2222, 1503, 1399, 1399, 1399, 1399, 762, 762, 762, 762, 1716,
    1714, 1741, 1741, 1741, 1741, 1741, 1716, 1741, 1663, 1663, 1663, 1663, 1483, 1511, 1473, 1382,
    1382, 1382, 1382, 1382, 1382, 2146, 1214, 1389, 1389, 1389, 1389, 702, 702, 702, 702, 1407,
    1458, 1407, 1407, 1407, 1407, 1407, 1716, 1407, 1458, 1458, 1458, 1458, 1335, 1466, 1335, 1585,
    1382, 1585, 1382, 1585, 1382, 1503, 1214, 1503, 1214, 1503, 1214, 1503, 1214, 1700, 1466, 1716,
    1466, 1399, 1389, 1399, 1389, 1399, 1389, 1399, 1389, 1399, 1389, 1681, 1466, 1681, 1466, 1681,
    1466, 1681, 1466, 1714, 1458, 1994, 1618, 762, 702, 762, 702, 762, 702, 762, 702, 762,
    702, 1524, 1404, 762, 702, 1587, 1362, 1362, 1305, 702, 1305, 702, 1305, 982, 1305, 1140,
    1315, 760, 1714, 1458, 1714, 1458, 1714, 1458, 2013, 1714, 1458, 1741, 1407, 1741, 1407, 1741,
    1407, 2390, 2241, 1577, 1010, 1577, 1010, 1577, 1010, 1475, 1219, 1475, 1219, 1475, 1219, 1475,
    1219, 1397, 979, 1397, 979, 1397, 979, 1663, 1458, 1663, 1458, 1663, 1458, 1663, 1458, 1663,
    1458, 1663, 1458, 2259, 1892, 1483, 1335, 1483, 1485, 1192, 1485, 1192, 1485, 1192, 891, 1429,
    1157, 2093, 1712, 618, 618, 1714, 1435, 2048, 2048, 1024, 1214, 1126, 1125, 819, 762, 2048,
    2048, 2048, 2048, 904, 1024, 1633, 778, 1732, 2066, 1154, 2048, 1824, 2048, 2007, 1831, 798,
    1585, 1561, 1305, 1585, 1399, 1485, 1714, 1741, 762, 1587, 1585, 2038, 1714, 1294, 1741, 1714,
    1501, 2048, 1399, 1397, 1483, 1741, 1579, 1740, 1741, 762, 1483, 1407, 1140, 1458, 798, 1383,
    1407, 1466, 1395, 1407, 1140, 1210, 1458, 1407, 798, 1455, 1296, 1507, 1395, 1210, 1407, 1620,
    1466, 1214, 1595, 1307, 1383, 1602, 1321, 1626, 1780, 798, 1383, 1407, 1383, 1780, 1587, 1333,
    1353, 1528, 2010, 1528, 1631, 1780, 1523, 1741, 1407, 1503, 1214, 1399, 1011, 1438, 1351, 1882,
    1284, 2238, 1715, 1704, 1466, 1900, 1523, 1502, 1332, 1615, 1374, 1540, 1466, 1397, 1208, 1523,
    1466, 1214, 702, 1741, 1320, 1319, 1511, 1466, 1503, 2038, 1499, 1466, 1430, 1503, 1430,
};


struct Block {
  char32_t first;
  char32_t end;  // one past the last
  std::size_t at;
};
constexpr Block blocks[] = {{0x20, 0x7F, 0}, {0xA0, 0x180, 0x5F}, {0x370, 0x400, 0x5F + 0xE0}};
constexpr double units_per_em = 2048;
constexpr double mono_advance = 1233;  // every glyph of the monospace face
constexpr double other_advance = 2048;  // a character outside the tables: one em, never too narrow

double advance(char32_t c, FigureFont font) {
  if (font == FigureFont::mono) return mono_advance;
  for (const Block& b : blocks)
    if (c >= b.first && c < b.end)
      return (font == FigureFont::bold ? bold_advances : book_advances)[b.at + (c - b.first)];
  return other_advance;
}

double width_of(std::span<const char32_t> chars, FigureFont font, double size) {
  double units = 0;
  for (const char32_t c : chars) units += advance(c, font);
  return units * size / units_per_em;
}

// What a cut start drops at its end before its "…": white space, and the
// dots and separators that would stand beside it ("A,…", "same...…").
bool dropped_before_ellipsis(char32_t c) {
  return base::is_white_space(c) || c == U'.' || c == U'\u2026' || c == U',' || c == U';' || c == U':';
}

// The count of characters of the longest start of `chars`, at most `n` long,
// that is at most `width` wide, without what a cut drops at its end.
std::size_t fitting_start(std::span<const char32_t> chars, std::size_t n, FigureFont font, double size,
                          double width) {
  n = std::min(n, chars.size());
  while (n > 0 && width_of(chars.first(n), font, size) > width) --n;
  while (n > 0 && dropped_before_ellipsis(chars[n - 1])) --n;
  return n;
}

// The start of the last bracket that a start of a text opens and does not
// close, or the start's length when it closes all it opens. An interval
// may open with one kind of bracket and close with the other ("[0, 1)").
std::size_t unclosed_bracket(std::span<const char32_t> start) {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (start[i] == U'(' || start[i] == U'[') open.push_back(i);
    if ((start[i] == U')' || start[i] == U']') && !open.empty()) open.pop_back();
  }
  return open.empty() ? start.size() : open.back();
}

std::string with_ellipsis(std::span<const char32_t> start, std::span<const char32_t> ending) {
  std::vector<char32_t> out(start.begin(), start.end());
  out.push_back(U'\u2026');
  out.insert(out.end(), ending.begin(), ending.end());
  return base::string_from_chars(out);
}

}  // namespace

double text_width(std::string_view text, FigureFont font, double size) {
  return width_of(base::collect_chars(text), font, size);
}

std::string fit_text(std::string_view text, FigureFont font, double size, double width) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  if (width_of(chars, font, size) <= width) return std::string(text);
  const double ellipsis = advance(U'\u2026', font) * size / units_per_em;
  if (ellipsis > width) return {};
  return with_ellipsis(std::span(chars).first(fitting_start(chars, chars.size(), font, size, width - ellipsis)), {});
}

std::string fit_title(std::string_view text, std::size_t n, FigureFont font, double size, double width) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.size() <= n && width_of(chars, font, size) <= width) return std::string(text);
  const double ellipsis = advance(U'\u2026', font) * size / units_per_em;
  if (n < 1 || ellipsis > width) return {};
  const std::span<const char32_t> all(chars);
  // The start that fits before "…" and an ending kept whole; a cut inside a
  // bracket takes the whole bracket, so that none stays open before the unit.
  const auto start_before = [&](std::span<const char32_t> ending) {
    const std::span<const char32_t> head = all.first(all.size() - ending.size());
    const std::size_t kept = fitting_start(head, n - 1 - ending.size(), font, size,
                                           width - ellipsis - width_of(ending, font, size));
    const std::size_t open = unclosed_bracket(head.first(kept));
    const std::size_t before = open < kept ? fitting_start(head.first(open), open, font, size, width) : 0;
    return before > 0 ? before : kept;
  };
  // The ending that tells the title apart stays whole while a start of at
  // least one character fits before it; else the title is cut at its end.
  const std::span<const char32_t> ending =
      all.subspan(base::collect_chars(text.substr(0, distinguishing_ending(text))).size());
  if (!ending.empty() && ending.size() + 2 <= n)
    if (const std::size_t kept = start_before(ending); kept > 0) return with_ellipsis(all.first(kept), ending);
  return with_ellipsis(all.first(start_before({})), {});
}

}  // namespace ov::fig
