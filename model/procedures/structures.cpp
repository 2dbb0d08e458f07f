// Structural analysis: plane trusses by the method of joints and continuous
// beams by the three-moment equation. Both write their equilibrium as one
// dense linear system and solve it by Gaussian elimination with partial
// pivoting; the truss inputs go through a reader that checks them and turns
// node numbers into indices first.
#include "model/procedures/structures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/format.hpp"
#include "engine/runtime/math_kernels.hpp"

namespace me {

namespace {

using ov::rt::abs;
using ov::rt::each;
using ov::rt::enumerated;
using ov::rt::fail;
using ov::rt::filter_list;
using ov::rt::fsum;
using ov::rt::item;
using ov::rt::len;
using ov::rt::list_of;
using ov::rt::ListBuilder;
using ov::rt::map_list;
using ov::rt::max_by;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::range;
using ov::rt::set_item;
using ov::rt::slice;
using ov::rt::to_int;
using ov::rt::truthy;
using ov::rt::tuple_of;
using ov::rt::unpack;
using ov::rt::value_error;

constexpr std::string_view singular_message =
    "the structure is unstable or not statically determinate (singular equilibrium equations)";
constexpr std::string_view nodes_message = "give 3 to 30 nodes as rows 'x y' (m)";
constexpr std::string_view member_pair_message = "members are pairs of node numbers, e.g. 1-2";
constexpr std::string_view loads_message = "each load is a row 'node Fx Fy' (kN)";

// [0.0] * count: for a count of at most a few thousand the list is made at
// once, the product counted as the runtime's * counts it; anything else is
// the product itself.
Val zeros(const Val& count) {
  constexpr std::int64_t most_made = 4096;
  if (count.ok() && count.value().is_int() && count.value().as_int() >= 0 && count.value().as_int() <= most_made) {
    if (Fallible<void> counted = ov::rt::count_work(); !counted) return std::move(counted.error());
    return ov::rt::new_list(Items(static_cast<std::size_t>(count.value().as_int()), ScriptValue::from_float(0.0)));
  }
  return list_of({Val(0.0)}) * count;
}

// [0.0] + x + [0.0]: for a list x the new list is made at once, both
// concatenations counted as the runtime's + counts them; anything else
// through +.
Val between_zeros(const Val& x) {
  if (x.ok() && x.value().is_list() && x.value().list().borrow.readable()) {
    for (int concatenation = 0; concatenation < 2; ++concatenation) {
      if (Fallible<void> counted = ov::rt::count_work(); !counted) return std::move(counted.error());
    }
    const Items& inner = x.value().list().items;
    Items items;
    items.reserve(inner.size() + 2);
    items.push_back(ScriptValue::from_float(0.0));
    items.insert(items.end(), inner.begin(), inner.end());
    items.push_back(ScriptValue::from_float(0.0));
    return ov::rt::new_list(std::move(items));
  }
  return (list_of({Val(0.0)}) + x) + list_of({Val(0.0)});
}

// The chained comparison low <= v <= high: the upper test only when the lower
// one holds.
Fallible<bool> within(const Val& low, const Val& v, const Val& high) {
  if (!OV_TRY(truthy(low <= v))) return false;
  return OV_TRY(truthy(v <= high));
}

// The rows of A, each with b's item appended, as doubles: when A is a list
// of n lists of n Floats and b a list of at least n Floats, all free to read.
std::optional<std::vector<double>> augmented_doubles(const Val& A, const Val& b) {
  if (!A.ok() || !b.ok() || !A.value().is_list() || !b.value().is_list()) return std::nullopt;
  const ov::rt::ListCell& rows = A.value().list();
  const ov::rt::ListCell& rhs = b.value().list();
  const std::size_t n = rows.items.size();
  if (!rows.borrow.readable() || !rhs.borrow.readable() || n == 0 || rhs.items.size() < n) return std::nullopt;
  std::vector<double> M((n + 1) * n);
  double* out = M.data();
  for (std::size_t i = 0; i < n; ++i) {
    const ScriptValue& row = rows.items[i];
    if (!row.is_list() || !row.list().borrow.readable() || row.list().items.size() != n) return std::nullopt;
    for (const ScriptValue& v : row.list().items) {
      if (!v.is_float()) return std::nullopt;
      *out++ = v.as_float();
    }
    if (!rhs.items[i].is_float()) return std::nullopt;
    *out++ = rhs.items[i].as_float();
  }
  return M;
}

// What the elimination on doubles came to: a solution, the singular
// equations (counted up to the test that found them), or a step that the
// runtime refuses (a zero divisor, an fsum that fails), where nothing is
// decided and the steps through the runtime must run instead.
enum class Elimination { solved, singular, refused };

// solve_linear_system's steps on the augmented rows M (n rows of n + 1
// doubles, used as scratch), each counted where the step through the runtime
// counts it, onto `counter`; the solution goes to x (n doubles).
Elimination eliminate_on_doubles(std::span<double> M, std::size_t n, std::span<double> x, std::uint64_t& counter) {
  const std::size_t width = n + 1;
  const auto at = [&](std::size_t r, std::size_t c) -> double& { return M[r * width + c]; };
  // M = [row[:] + [b[i]] for i, row in enumerate(A)]: one + per row.
  counter += n;

  // scale = max([abs(v) for row in A for v in row]) or 1.0
  double largest = std::fabs(at(0, 0));
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = r == 0 ? 1 : 0; c < n; ++c) {
      const double v = std::fabs(at(r, c));
      if (largest < v) largest = v;
    }
  }
  counter += n * n - 1;
  const double scale = largest != 0.0 ? largest : 1.0;

  for (std::size_t col = 0; col < n; ++col) {
    // p = max(range(col, n), key=lambda r: abs(M[r][col]))
    std::size_t p = col;
    double best = std::fabs(at(col, col));
    for (std::size_t r = col + 1; r < n; ++r) {
      const double key = std::fabs(at(r, col));
      if (best < key) {
        p = r;
        best = key;
      }
    }
    counter += n - col - 1;
    // abs(M[p][col]) <= 1e-12 * scale
    counter += 2;
    if (std::fabs(at(p, col)) <= 1e-12 * scale) return Elimination::singular;
    std::swap_ranges(&at(col, 0), &at(col, 0) + width, &at(p, 0));

    const double pivot = at(col, col);
    counter += 1;  // col + 1
    for (std::size_t r = col + 1; r < n; ++r) {
      if (pivot == 0.0) return Elimination::refused;
      const double f = ov::rt::noted_quotient(at(r, col), pivot);
      counter += 1;
      if (f == 0.0) continue;
      // n + 1, then a product and a difference per k in range(col, n + 1)
      counter += 1 + 2 * (width - col);
      // The products f * M[col][k] as the range note takes them: they can
      // leave the normal doubles only when f or an entry of the row is far
      // from 1, and only then are they noted one by one, each standing as
      // the note gives it.
      double largest = 0.0;
      double least = std::numeric_limits<double>::infinity();
      for (std::size_t k = col; k < width; ++k) {
        const double size = std::fabs(at(col, k));
        largest = std::max(largest, size);
        least = std::min(least, size == 0.0 ? least : size);
      }
      const double size = std::fabs(f);
      if (size >= 0x1p-500 && size <= 0x1p500 && largest <= 0x1p500 && least >= 0x1p-500) {
        for (std::size_t k = col; k < width; ++k) at(r, k) = at(r, k) - f * at(col, k);
      } else {
        for (std::size_t k = col; k < width; ++k) at(r, k) = at(r, k) - ov::rt::noted_product(f, at(col, k));
      }
    }
  }

  // x = [0.0] * n; range(n - 1, -1, -1)
  counter += 2;
  std::fill(x.begin(), x.end(), 0.0);
  for (std::size_t i = n; i-- > 0;) {
    counter += 1;  // i + 1
    // The terms M[i][j] * x[j] in the places of M[i][j], which nothing reads
    // again.
    for (std::size_t j = i + 1; j < n; ++j) at(i, j) = ov::rt::noted_product(at(i, j), x[j]);
    counter += n - i - 1;
    const ov::rt::MathResult s = ov::rt::fsum_f64(M.subspan(i * width + i + 1, n - i - 1));
    if (!s || at(i, i) == 0.0) return Elimination::refused;
    counter += 2;
    x[i] = ov::rt::noted_quotient(at(i, n) - *s, at(i, i));
  }
  return Elimination::solved;
}

// solve_linear_system on doubles, the count stored once at the end. No
// answer (and nothing counted) when the inputs are not all Floats, when a
// step is one the runtime refuses, or when the count passes the work limit:
// then the steps through the runtime run from the start and fail where they
// fail.
std::optional<ScriptResult> solve_on_doubles(const Val& A, const Val& b) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  std::optional<std::vector<double>> augmented = augmented_doubles(A, b);
  if (!augmented) return std::nullopt;
  const std::size_t n = A.value().list().items.size();
  std::vector<double> x(n);
  std::uint64_t counter = ov::rt::work_state.counter;
  const Elimination outcome = eliminate_on_doubles(*augmented, n, x, counter);
  if (outcome == Elimination::refused || counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();
  if (outcome == Elimination::singular) return fail(value_error(singular_message));
  return ov::rt::float_list_value(x);
}

// The support moments and the reactions of a continuous beam, as the steps
// of continuous_beam_three_moment compute them, on doubles: when spans and w
// are lists of 2 to 6 Floats each that pass the checks, the equations are not
// singular and no step is one the runtime refuses (a cube or square that
// overflows). The count is stored once, at the end; with no answer nothing
// is counted and the steps run from the start.
struct BeamResults {
  ScriptValue moments;
  ScriptValue reactions;
};

std::optional<BeamResults> continuous_beam_on_doubles(const Val& spans, const Val& w) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  constexpr std::size_t most_spans = 6;
  using Row = std::array<double, most_spans>;
  const auto read = [](const Val& v, Row& out) -> std::size_t {
    if (!v.ok() || !v.value().is_list() || !v.value().list().borrow.readable()) return 0;
    const Items& items = v.value().list().items;
    if (items.size() > most_spans) return 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].is_float()) return 0;
      out[i] = items[i].as_float();
    }
    return items.size();
  };
  Row L;
  Row q;
  const std::size_t n = read(spans, L);
  if (n < 2 || read(w, q) != n) return std::nullopt;
  // len(w) != n or not (2 <= n <= 6); then every span, then every load.
  std::uint64_t counter = ov::rt::work_state.counter + 2 + 2 * n;
  bool any_load = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(L[i]) || !(0.0 < L[i]) || !std::isfinite(q[i]) || !(0.0 <= q[i])) return std::nullopt;
    any_load = any_load || q[i] != 0.0;
  }
  if (!any_load) return std::nullopt;

  // m = n - 1; A = [[0.0] * m for r in range(m)]; rhs = [0.0] * m; here the
  // rows of A with rhs's item appended, as the solver takes them.
  const std::size_t m = n - 1;
  const std::size_t width = m + 1;
  counter += 1 + m + 1;
  std::array<double, (most_spans - 1) * most_spans> M{};
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t r = i - 1;
    const double Ll = L[i - 1];
    const double Lr = L[i];
    M[r * width + r] = ov::rt::noted_product(2.0, Ll + Lr);
    if (r > 0) M[r * width + r - 1] = Ll;
    if (r < m - 1) M[r * width + r + 1] = Lr;
    // (w[i - 1] * Ll ** 3) + (w[i] * Lr ** 3), whose powers raise on overflow
    const double left = ov::rt::note_range(Ll, 3.0, ov::rt::detail::library_pow(Ll, 3.0));
    const double right = ov::rt::note_range(Lr, 3.0, ov::rt::detail::library_pow(Lr, 3.0));
    if (std::isinf(left) || std::isinf(right)) return std::nullopt;
    M[r * width + m] = ov::rt::noted_quotient(-(ov::rt::noted_product(q[i - 1], left) + ov::rt::noted_product(q[i], right)), 4.0);
    counter += 12 + (r > 0 ? 1 : 0) + (r < m - 1 ? 1 : 0);
  }
  std::array<double, most_spans + 1> Ms{};  // [0.0] + x + [0.0]
  const std::span<double> x(Ms.data() + 1, m);
  if (eliminate_on_doubles(std::span(M.data(), m * width), m, x, counter) != Elimination::solved) {
    return std::nullopt;
  }
  counter += 2;

  // R = [0.0] * (n + 1); each span's end shears.
  std::array<double, most_spans + 1> R{};
  counter += 2;
  for (std::size_t k = 0; k < n; ++k) {
    const double VL = ov::rt::noted_quotient(ov::rt::noted_product(q[k], L[k]), 2.0) + ov::rt::noted_quotient(Ms[k + 1] - Ms[k], L[k]);
    R[k] = R[k] + VL;
    R[k + 1] = R[k + 1] + (ov::rt::noted_product(q[k], L[k]) - VL);
    counter += 11;
  }

  // max(xs): the first largest, by best < x.
  const auto largest = [&](const Row& values) {
    double best = values[0];
    for (std::size_t i = 1; i < n; ++i) best = best < values[i] ? values[i] : best;
    counter += n - 1;
    return best;
  };
  // [snap_to_zero(v, reference) for v in values]
  const auto snapped = [&](std::span<double> values, double reference) {
    const double bound = 1e-12 * std::fabs(reference);
    counter += (std::isinf(bound) ? 1 : 2) * values.size();
    for (double& v : values) v = !std::isinf(bound) && std::fabs(v) <= bound ? 0.0 : v;
  };
  // ref = max(w) * max(spans) ** 2; the square raises on overflow.
  const double load_largest = largest(q);
  const double longest = largest(L);
  const double square = ov::rt::note_range(longest, 2.0, ov::rt::detail::library_pow(longest, 2.0));
  if (std::isinf(square)) return std::nullopt;
  const double ref = ov::rt::noted_product(load_largest, square);
  counter += 1;
  snapped(std::span(Ms.data(), n + 1), ref);
  const double shear_ref = ov::rt::noted_quotient(ref, largest(L));
  counter += 1;
  snapped(std::span(R.data(), n + 1), shear_ref);

  if (counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();
  return BeamResults{ov::rt::float_list_value(std::span(Ms.data(), n + 1)),
                     ov::rt::float_list_value(std::span(R.data(), n + 1))};
}

// The outputs of the method of joints, as the steps of truss_member_forces
// compute them from the checked truss, on doubles: when the nodes are pairs
// of Floats, the members pairs of node indices, the loads an index and two
// Floats each, no member has a zero length and the equations are not
// singular. The count is stored once, at the end; with no answer nothing is
// counted and the steps run from the start.
struct TrussResults {
  std::vector<double> forces;
  double pin_Rx, pin_Ry, roller_Ry, max_tension, max_compression;
};

std::optional<TrussResults> truss_on_doubles(const Val& points, const Val& member_pairs, const Val& pin_index,
                                             const Val& roller_index, const Val& load_triples) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  // The items of a list free to read, or of a tuple; nothing for anything else.
  const auto items_of = [](const ScriptValue& v) -> const Items* {
    if (v.is_tuple()) return &v.tuple().items;
    if (v.is_list() && v.list().borrow.readable()) return &v.list().items;
    return nullptr;
  };
  if (!points.ok() || !member_pairs.ok() || !pin_index.ok() || !roller_index.ok() || !load_triples.ok()) {
    return std::nullopt;
  }
  const Items* nodes = items_of(points.value());
  const Items* members = items_of(member_pairs.value());
  const Items* loads = items_of(load_triples.value());
  if (!nodes || !members || !loads) return std::nullopt;
  const std::size_t n = nodes->size();
  const std::size_t m = members->size();
  const auto index = [&](const ScriptValue& v, std::size_t& out) {
    if (!v.is_int() || v.as_int() < 0 || static_cast<std::uint64_t>(v.as_int()) >= n) return false;
    out = static_cast<std::size_t>(v.as_int());
    return true;
  };
  std::vector<std::array<double, 2>> xy(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Items* node = items_of((*nodes)[i]);
    if (!node || node->size() != 2 || !(*node)[0].is_float() || !(*node)[1].is_float()) return std::nullopt;
    xy[i] = {(*node)[0].as_float(), (*node)[1].as_float()};
  }
  std::size_t pin = 0;
  std::size_t roller = 0;
  if (m + 3 != 2 * n || !index(pin_index.value(), pin) || !index(roller_index.value(), roller)) return std::nullopt;

  // A = [[0.0] * (m + 3) for _ in range(2 * n)]; b = [0.0] * (2 * n); here
  // the rows of A with b's item appended, as the solver takes them.
  const std::size_t rows = 2 * n;
  const std::size_t width = rows + 1;
  std::vector<double> M(rows * width, 0.0);
  const auto at = [&](std::size_t r, std::size_t c) -> double& { return M[r * width + c]; };
  std::uint64_t counter = ov::rt::work_state.counter + 1 + 2 * rows + 2;

  for (std::size_t k = 0; k < m; ++k) {
    const Items* ends = items_of((*members)[k]);
    std::size_t a = 0;
    std::size_t bn = 0;
    if (!ends || ends->size() != 2 || !index((*ends)[0], a) || !index((*ends)[1], bn)) return std::nullopt;
    const double dx = xy[bn][0] - xy[a][0];
    const double dy = xy[bn][1] - xy[a][1];
    const double L = ov::rt::euclidean_norm_f64(dx, dy);
    if (L == 0.0) return std::nullopt;
    const double c = ov::rt::noted_quotient(dx, L);
    const double s = ov::rt::noted_quotient(dy, L);
    at(2 * a, k) = at(2 * a, k) + c;
    at(2 * a + 1, k) = at(2 * a + 1, k) + s;
    at(2 * bn, k) = at(2 * bn, k) - c;
    at(2 * bn + 1, k) = at(2 * bn + 1, k) - s;
    counter += 14;
  }
  // The pin holds its node both ways, the roller only vertically.
  at(2 * pin, m) = 1.0;
  at(2 * pin + 1, m + 1) = 1.0;
  at(2 * roller + 1, m + 2) = 1.0;
  counter += 7;

  // b[2 j] - Fx and b[2 j + 1] - Fy for each load; and the loads' largest
  // component for the snapping scale.
  std::vector<double> magnitudes;
  magnitudes.reserve(2 * loads->size() + 1);
  for (const ScriptValue& load : *loads) {
    const Items* parts = items_of(load);
    std::size_t j = 0;
    if (!parts || parts->size() != 3 || !index((*parts)[0], j) || !(*parts)[1].is_float() || !(*parts)[2].is_float()) {
      return std::nullopt;
    }
    at(2 * j, rows) = at(2 * j, rows) - (*parts)[1].as_float();
    at(2 * j + 1, rows) = at(2 * j + 1, rows) - (*parts)[2].as_float();
    counter += 5;
  }

  std::vector<double> x(rows);
  if (eliminate_on_doubles(M, rows, x, counter) != Elimination::solved) return std::nullopt;

  // scale = max([abs(t[1]) for t in loads] + [abs(t[2]) for t in loads] + [1e-300])
  for (std::size_t component = 1; component <= 2; ++component) {
    for (const ScriptValue& load : *loads) magnitudes.push_back(std::fabs(items_of(load)->at(component).as_float()));
  }
  magnitudes.push_back(1e-300);
  double scale = magnitudes[0];
  for (const double v : magnitudes) scale = scale < v ? v : scale;
  counter += magnitudes.size() - 1;
  // [snap_to_zero(v, scale) for v in x]
  const double bound = 1e-12 * std::fabs(scale);
  counter += (std::isinf(bound) ? 1 : 2) * rows;
  for (double& v : x) v = !std::isinf(bound) && std::fabs(v) <= bound ? 0.0 : v;

  // The largest tension and compression: max of the forces above zero, min
  // of those below, each 0.0 when there are none.
  TrussResults results{std::vector<double>(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(m)), x[m], x[m + 1],
                       x[m + 2], 0.0, 0.0};
  std::size_t tensions = 0;
  std::size_t compressions = 0;
  double most_tension = 0.0;
  double most_compression = 0.0;
  for (const double f : results.forces) {
    if (f > 0.0) {
      most_tension = tensions++ == 0 || most_tension < f ? f : most_tension;
    }
    if (f < 0.0) {
      most_compression = compressions++ == 0 || f < most_compression ? f : most_compression;
    }
  }
  counter += 2 * m + (tensions > 0 ? tensions - 1 : 0) + (compressions > 0 ? compressions - 1 : 0);
  results.max_tension = most_tension;
  results.max_compression = -most_compression;
  counter += 2;  // m + 1, m + 2

  if (counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();
  return results;
}

}  // namespace

ScriptResult solve_linear_system(const Val& A, const Val& b) {
  if (std::optional<ScriptResult> solved = solve_on_doubles(A, b)) return *std::move(solved);
  return detail::solve_linear_system_steps(A, b);
}

ScriptResult detail::solve_linear_system_steps(const Val& A, const Val& b) {
  const Val n = OV_TRY(len(A).result());

  // M = [row[:] + [b[i]] for i, row in enumerate(A)]: only these copies change.
  ListBuilder rows;
  for (const auto& [i, row] : OV_TRY(enumerated(A))) {
    OV_TRY_VOID(rows.append(slice(row) + list_of({item(b, i)})));
  }
  const Val M = std::move(rows).list();

  // The singularity threshold is relative to the largest coefficient:
  // scale = max([abs(v) for row in A for v in row]) or 1.0
  const auto rows_count = static_cast<std::size_t>(std::min<std::int64_t>(n.value().as_int(), 256));
  ListBuilder magnitudes(rows_count * rows_count);  // room for a square matrix
  for (const Val& row : OV_TRY(each(A))) {
    for (const Val& v : OV_TRY(each(row))) OV_TRY_VOID(magnitudes.append(abs(v)));
  }
  const Val largest = max_of({std::move(magnitudes).list()});
  const Val scale = OV_TRY(truthy(largest)) ? largest : Val(1.0);

  for (const Val& col : OV_TRY(range(n))) {
    // The row of largest magnitude at or below the diagonal; the first on a tie:
    //   p = max(range(col, n), key=lambda r: abs(M[r][col]))
    const Val p = max_by(OV_TRY(range(col, n)), [&](const Val& r) { return abs(item(M, r, col)); });
    if (OV_TRY(truthy(abs(item(M, p, col)) <= tolerance(Val(1e-12), scale)))) return fail(value_error(singular_message));

    // M[col], M[p] = M[p], M[col]
    const auto [row_p, row_col] = OV_TRY(unpack<2>(tuple_of({item(M, p), item(M, col)})));
    OV_TRY_VOID(set_item(M, col, row_p));
    OV_TRY_VOID(set_item(M, p, row_col));

    // M[col][col] is read once: no step below changes row col, and the
    // pivot search has read it already.
    const Val pivot = item(M, col, col);
    for (const Val& r : OV_TRY(range(col + Val(1), n))) {
      const Val f = item(M, r, col) / pivot;
      if (!OV_TRY(truthy(f))) continue;
      // M[r][k] = M[r][k] - f * M[col][k] for k in range(col, n + 1); the rows
      // stay where they are while this row is updated.
      OV_TRY_VOID(ov::rt::subtract_scaled(item(M, r), f, item(M, col), OV_TRY(range(col, n + Val(1)))));
    }
  }

  // Back substitution from the last row; the known terms of each row are
  // added exactly:
  //   x[i] = (M[i][n] - fsum([M[i][j] * x[j] for j in range(i + 1, n)])) / M[i][i]
  const Val x = list_of({Val(0.0)}) * n;
  for (const Val& i : OV_TRY(range(n - Val(1), -Val(1), -Val(1)))) {
    const Val row = item(M, i);
    const auto js = OV_TRY(range(i + Val(1), n));
    ListBuilder terms(js.size());
    for (const Val& j : js) OV_TRY_VOID(terms.append(item(row, j) * item(x, j)));
    const Val s = fsum(std::move(terms).list());
    OV_TRY_VOID(set_item(x, i, (item(row, n) - s) / item(row, i)));
  }
  return x.result();
}

Val detail::node_number(const Val& v) {
  constexpr std::size_t most_digits = 18;  // any such number fits an Int
  if (v.ok() && v.value().is_str()) {
    const std::string_view text = v.value().as_str();
    if (!text.empty() && text.size() <= most_digits &&
        std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
      std::int64_t number = 0;
      for (const char c : text) number = number * 10 + (c - '0');
      return Val(number);
    }
  }
  return ov::rt::to_int(v);
}

ScriptResult parse_truss(const Val& nodes, const Val& members, const Val& pin, const Val& roller, const Val& loads) {
  // 1. Nodes: one tuple per row, each of two coordinates.
  const Val node_list = map_list(nodes, ov::rt::to_tuple);
  // any([len(t) != 2 for t in node_list]): a tuple's len never fails, so the
  // test can stop at the first bad row.
  bool bad_row = false;
  for (const Val& t : OV_TRY(each(node_list))) {
    if (OV_TRY(truthy(len(t) != Val(2)))) {
      bad_row = true;
      break;
    }
  }
  const Val n = len(node_list);
  if (bad_row || !OV_TRY(within(Val(3), n, Val(30)))) return fail(value_error(nodes_message));

  // 2. Members: two node numbers each, joining two different nodes at two
  // different places.
  ListBuilder member_list;
  // The node numbers of each member, the smaller first.
  std::vector<std::pair<std::int64_t, std::int64_t>> joined;
  bool int_ends = true;
  for (const Val& e : OV_TRY(each(members))) {
    if (OV_TRY(truthy(len(e) != Val(2)))) return fail(value_error(member_pair_message));
    // i = int(e[0]), j = int(e[1]); a Value error of either means the end is
    // not a node number.
    std::array<Val, 2> ends{Val(0), Val(0)};
    for (int end = 0; end < 2; ++end) {
      ends[end] = detail::node_number(item(e, Val(end)));
      if (!ends[end].ok()) {
        if (ends[end].error().variant == ov::rt::ScriptError::Variant::Value) {
          return fail(value_error(member_pair_message));
        }
        return ends[end].result();
      }
    }
    const auto& [i, j] = ends;
    const bool joins_two = OV_TRY(within(Val(1), i, n)) && OV_TRY(within(Val(1), j, n)) && !OV_TRY(truthy(i == j));
    if (!joins_two) {
      const std::string first = OV_TRY(plain_text(item(e, Val(0))));
      const std::string second = OV_TRY(plain_text(item(e, Val(1))));
      return fail(value_error("member " + first + "-" + second + " does not join two different nodes"));
    }
    if (OV_TRY(truthy(item(node_list, i - Val(1)) == item(node_list, j - Val(1))))) {
      return fail(value_error("a member has zero length"));
    }
    OV_TRY_VOID(member_list.append(tuple_of({i - Val(1), j - Val(1)})));
    int_ends = int_ends && i.value().is_int() && j.value().is_int();
    if (int_ends) joined.push_back(std::minmax(i.value().as_int(), j.value().as_int()));
  }
  const Val member_pairs = std::move(member_list).list();

  // 3. The same member twice, in either direction:
  //   len(set([tuple(sorted(e)) for e in member_list])) != len(member_list)
  // When every end is an Int, as int() gives a node number in range, the set
  // has fewer items exactly when two members join the same two nodes.
  bool repeated;
  if (int_ends) {
    std::ranges::sort(joined);
    repeated = std::ranges::adjacent_find(joined) != joined.end();
  } else {
    const Val sorted_pairs = map_list(member_pairs, [](const Val& e) { return ov::rt::to_tuple(ov::rt::sorted(e)); });
    repeated = OV_TRY(truthy(len(ov::rt::set_of(sorted_pairs)) != len(member_pairs)));
  }
  if (repeated) return fail(value_error("a member is listed twice"));

  // 4. Supports.
  const bool supports_ok =
      OV_TRY(within(Val(1), pin, n)) && OV_TRY(within(Val(1), roller, n)) && !OV_TRY(truthy(pin == roller));
  if (!supports_ok) return fail(value_error("the pin and the roller must be two different nodes"));

  // 5. Loads: a whole node number in range, then the two components.
  ListBuilder load_list;
  for (const Val& row : OV_TRY(each(loads))) {
    if (OV_TRY(truthy(len(row) != Val(3)))) return fail(value_error(loads_message));
    const Val node = item(row, Val(0));
    if (OV_TRY(truthy(node != to_int(node)))) return fail(value_error(loads_message));
    if (!OV_TRY(within(Val(1), to_int(node), n))) return fail(value_error(loads_message));
    OV_TRY_VOID(load_list.append(tuple_of({to_int(node) - Val(1), item(row, Val(1)), item(row, Val(2))})));
  }
  const Val load_triples = std::move(load_list).list();

  // 6. Two equations per joint for the member forces and three reactions.
  const Val m = len(member_pairs);
  if (OV_TRY(truthy((m + Val(3)) != (Val(2) * n)))) {
    const std::string members_text = OV_TRY(plain_text(m));
    const std::string nodes_text = OV_TRY(plain_text(n));
    return fail(value_error("not statically determinate: " + members_text + " members + 3 reactions must equal 2 x " +
                            nodes_text + " joint equations"));
  }

  return tuple_of({node_list, member_pairs, pin - Val(1), roller - Val(1), load_triples}).result();
}

// The method of joints: x and y equilibrium of every joint in the member
// forces (tension positive) and the three support reactions.
ScriptResult truss_member_forces(Val nodes, Val members, Val pin, Val roller, Val loads) {
  const auto [points, member_pairs, pin_index, roller_index, load_triples] =
      OV_TRY(unpack<5>(parse_truss(nodes, members, pin, roller, loads)));
  if (std::optional<TrussResults> results =
          truss_on_doubles(points, member_pairs, pin_index, roller_index, load_triples)) {
    return finish_outputs({
        {"forces_kN", ov::rt::float_list_value(results->forces)},
        {"pin_Rx_kN", results->pin_Rx},
        {"pin_Ry_kN", results->pin_Ry},
        {"roller_Ry_kN", results->roller_Ry},
        {"max_tension_kN", results->max_tension},
        {"max_compression_kN", results->max_compression},
    });
  }
  return detail::truss_member_forces_steps(points, member_pairs, pin_index, roller_index, load_triples);
}

ScriptResult detail::truss_member_forces_steps(const Val& points, const Val& member_pairs, const Val& pin_index,
                                               const Val& roller_index, const Val& load_triples) {
  const Val n = len(points);
  const Val m = len(member_pairs);

  // A = [[0.0] * (m + 3) for _ in range(2 * n)]; b = [0.0] * (2 * n)
  ListBuilder rows;
  for ([[maybe_unused]] const Val& r : OV_TRY(range(Val(2) * n))) {
    OV_TRY_VOID(rows.append(zeros(m + Val(3))));
  }
  const Val A = std::move(rows).list();
  const Val b = zeros(Val(2) * n);

  // Each member pulls its two end nodes towards each other when in tension.
  // The items of A are floats, for which A[r][k] += c is A[r][k] + c.
  for (const auto& [k, ends] : OV_TRY(enumerated(member_pairs))) {
    const auto [a, bn] = OV_TRY(unpack<2>(ends));
    const auto [xa, ya] = OV_TRY(unpack<2>(item(points, a)));
    const auto [xb, yb] = OV_TRY(unpack<2>(item(points, bn)));
    const Val dx = xb - xa;
    const Val dy = yb - ya;
    const Val L = ov::rt::hypot(dx, dy);
    const Val c = dx / L;
    const Val s = dy / L;
    const Val row_ax = item(A, Val(2) * a);
    OV_TRY_VOID(set_item(row_ax, k, item(row_ax, k) + c));
    const Val row_ay = item(A, (Val(2) * a) + Val(1));
    OV_TRY_VOID(set_item(row_ay, k, item(row_ay, k) + s));
    const Val row_bx = item(A, Val(2) * bn);
    OV_TRY_VOID(set_item(row_bx, k, item(row_bx, k) - c));
    const Val row_by = item(A, (Val(2) * bn) + Val(1));
    OV_TRY_VOID(set_item(row_by, k, item(row_by, k) - s));
  }

  // The pin holds its node both ways, the roller only vertically.
  OV_TRY_VOID(set_item(item(A, Val(2) * pin_index), m, Val(1.0)));
  OV_TRY_VOID(set_item(item(A, (Val(2) * pin_index) + Val(1)), m + Val(1), Val(1.0)));
  OV_TRY_VOID(set_item(item(A, (Val(2) * roller_index) + Val(1)), m + Val(2), Val(1.0)));

  // Joint loads move to the right-hand side; loads on one node add up.
  for (const Val& load : OV_TRY(each(load_triples))) {
    const auto [j, Fx, Fy] = OV_TRY(unpack<3>(load));
    const Val x_row = Val(2) * j;
    OV_TRY_VOID(set_item(b, x_row, item(b, x_row) - Fx));
    const Val y_row = (Val(2) * j) + Val(1);
    OV_TRY_VOID(set_item(b, y_row, item(b, y_row) - Fy));
  }

  const Val x = solve_linear_system(A, b);
  if (!x.ok()) return x.result();

  // Round-off below 1e-12 of the largest load component is cleared:
  //   scale = max([abs(t[1]) for t in loads] + [abs(t[2]) for t in loads] + [1e-300])
  ListBuilder magnitudes;
  for (const Val& component : {Val(1), Val(2)}) {
    for (const Val& load : OV_TRY(each(load_triples))) OV_TRY_VOID(magnitudes.append(abs(item(load, component))));
  }
  OV_TRY_VOID(magnitudes.append(Val(1e-300)));
  const Val scale = max_of({std::move(magnitudes).list()});
  const Val solution = map_list(x, [&](const Val& v) { return snap_to_zero(v, scale); });

  const Val forces = slice(solution, {}, m);
  const Val tensions = filter_list(forces, [](const Val& f) { return f > Val(0); });
  const Val compressions = filter_list(forces, [](const Val& f) { return f < Val(0); });
  const Val max_tension = OV_TRY(truthy(tensions)) ? max_of({tensions}) : Val(0.0);
  const Val max_compression = -(OV_TRY(truthy(compressions)) ? min_of({compressions}) : Val(0.0));

  return finish_outputs({
      {"forces_kN", forces},
      {"pin_Rx_kN", item(solution, m)},
      {"pin_Ry_kN", item(solution, m + Val(1))},
      {"roller_Ry_kN", item(solution, m + Val(2))},
      {"max_tension_kN", max_tension},
      {"max_compression_kN", max_compression},
  });
}

// Clapeyron's three-moment equation at every interior support,
//   M(i-1) L(i) + 2 M(i) (L(i) + L(i+1)) + M(i+1) L(i+1) = -(w(i) L(i)^3 + w(i+1) L(i+1)^3) / 4,
// then the reactions from the end shears of every span.
ScriptResult continuous_beam_three_moment(Val spans, Val w) {
  if (std::optional<BeamResults> results = continuous_beam_on_doubles(spans, w)) {
    return finish_outputs({
        {"support_moments_kNm", results->moments},
        {"reactions_kN", results->reactions},
    });
  }
  return detail::continuous_beam_three_moment_steps(spans, w);
}

ScriptResult detail::continuous_beam_three_moment_steps(const Val& spans, const Val& w) {
  const Val n = len(spans);
  if (OV_TRY(truthy(len(w) != n)) || !OV_TRY(within(Val(2), n, Val(6)))) {
    return fail(value_error("give 2 to 6 spans and one uniform load per span"));
  }
  for (const Val& L : OV_TRY(each(spans))) OV_TRY_VOID(require_positive("every span", {L}));
  for (const Val& q : OV_TRY(each(w))) OV_TRY_VOID(require_nonnegative("every load", {q}));
  bool any_load = false;
  for (const Val& q : OV_TRY(each(w))) {
    if (OV_TRY(truthy(q))) {
      any_load = true;
      break;
    }
  }
  if (!any_load) return fail(value_error("no load"));

  // The equations in the m interior moments.
  const Val m = n - Val(1);
  ListBuilder rows;
  for ([[maybe_unused]] const Val& r : OV_TRY(range(m))) OV_TRY_VOID(rows.append(zeros(m)));
  const Val A = std::move(rows).list();
  const Val rhs = zeros(m);
  for (const Val& i : OV_TRY(range(Val(1), n))) {
    const Val r = i - Val(1);
    // Ll, Lr = spans[i - 1], spans[i]
    const Val Ll = OV_TRY(item(spans, i - Val(1)).result());
    const Val Lr = OV_TRY(item(spans, i).result());
    const Val row = item(A, r);
    OV_TRY_VOID(set_item(row, r, Val(2) * (Ll + Lr)));
    if (OV_TRY(truthy(Val(0) < r))) OV_TRY_VOID(set_item(row, r - Val(1), Ll));
    if (OV_TRY(truthy(r < (m - Val(1))))) OV_TRY_VOID(set_item(row, r + Val(1), Lr));
    const Val load_terms = (item(w, i - Val(1)) * pow(Ll, Val(3))) + (item(w, i) * pow(Lr, Val(3)));
    OV_TRY_VOID(set_item(rhs, r, (-load_terms) / Val(4)));
  }
  const Val x = solve_linear_system(A, rhs);
  if (!x.ok()) return x.result();

  // The end supports carry no moment.
  const Val Ms = between_zeros(x);  // [0.0] + x + [0.0]

  // Each span's end shears; an interior support takes the left span's first.
  // The items of R are floats, for which R[k] += v is R[k] + v.
  const Val R = zeros(n + Val(1));
  for (const Val& k : OV_TRY(range(n))) {
    const Val L = item(spans, k);
    const Val q = item(w, k);
    const Val VL = ((q * L) / Val(2)) + ((item(Ms, k + Val(1)) - item(Ms, k)) / L);
    OV_TRY_VOID(set_item(R, k, item(R, k) + VL));
    const Val far = k + Val(1);
    OV_TRY_VOID(set_item(R, far, item(R, far) + ((q * L) - VL)));
  }

  // Round-off below 1e-12 of the largest moment and shear scales is cleared.
  const Val ref = max_of({w}) * pow(max_of({spans}), Val(2));
  const Val moments = map_list(Ms, [&](const Val& v) { return snap_to_zero(v, ref); });
  const Val shear_ref = ref / max_of({spans});
  const Val reactions = map_list(R, [&](const Val& v) { return snap_to_zero(v, shear_ref); });

  return finish_outputs({
      {"support_moments_kNm", moments},
      {"reactions_kN", reactions},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(truss_member_forces, "nodes members pin roller loads"),
    OV_PROCEDURE(continuous_beam_three_moment, "spans w"),
};

std::span<const DispatchRow> structures_procedures() { return procedures; }

}  // namespace me
