// Procedure bodies three ways in one run: CPython running the same body
// (procedure_peers.py beside this file), our runtime, and plain C++ doubles
// with the same 12-digit output rounding, which no runtime with Python's
// semantics can beat. After the benchmarks it prints, per body, the median
// time of each peer and the ratios CPython / ours and ours / plain, and checks
// that the three peers computed the same outputs. Times are CPU times on both
// sides, so a busy machine slows the peers alike.
//
//   taskset -c 2 build/bench/procedure_peers_bench --benchmark_repetitions=5
//
// The CPython peer is skipped when python3 cannot be run or OV_BENCH_NO_PYTHON
// is set (its columns read -). For a profiler, OV_BENCH_PROFILE=<name>:<count>
// only runs our body of that case (or, for the name solve_json, the whole
// solve of the 30-node truss) that many times:
//
//   OV_BENCH_PROFILE=truss_30_nodes:100 valgrind --tool=callgrind build/bench/procedure_peers_bench
// The whole engine solve of the 30-node truss (request text in, answer text
// out) is measured as well.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/math_kernels.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/value.hpp"
#include "model/framework/model.hpp"
#include "model/procedures/failure.hpp"
#include "model/procedures/fatigue.hpp"
#include "model/procedures/machine_elements.hpp"
#include "model/procedures/sections.hpp"
#include "model/procedures/statics.hpp"
#include "model/procedures/stress.hpp"
#include "model/procedures/structures.hpp"
#include "model/procedures/vessels.hpp"
#include "model/procedures/vibrations.hpp"

namespace {

namespace rt = ov::rt;
using rt::ScriptValue;

// ---- Plain doubles: the same steps without a runtime ----

double round12(double x) {
  // Rounds to 12 significant digits by writing the shortest general form with that precision and
  // parsing it back, as the runtime's output rounding does. Both zeros come back as +0.0 and
  // infinities and NaN pass through unchanged. Example: 0.30000000000000004 is written as "0.3"
  // and read back as 0.3.
  if (x == 0 || !std::isfinite(x)) return x == 0 ? 0.0 : x;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 12);
  double y = 0;
  std::from_chars(text, written.ptr, y);
  // Adding 0.0 turns a negative zero into a positive one.
  return y + 0.0;
}

// NaN and both infinities fail all three tests.
bool positive(double x) { return std::isfinite(x) && 0 < x; }
bool finite(double x) { return std::isfinite(x); }
bool nonnegative(double x) { return std::isfinite(x) && 0 <= x; }

// Sets x to zero when it lies within 1e-12 of |reference|. With a reference of 100e6 the bound is
// 1e-4, so 5e-5 becomes 0 while 2e-4 stays.
double snap(double x, double reference) {
  const double bound = 1e-12 * std::fabs(reference);
  // An infinite reference would give an infinite bound that zeroes every value, so x is returned
  // as it is.
  if (std::isinf(bound)) return x;
  return std::fabs(x) <= bound ? 0.0 : x;
}

using Outputs = std::vector<double>;

// Lamé thick cylinder. It refuses negative or non-finite pressures, radii that are not positive,
// an outer radius not above the inner one, and two zero pressures. With p_inner = 100e6, p_outer =
// 0, a = 0.05 and b = 0.1: A = 33.33e6 and B = 333333.3, so the radial stress at a is -100 MPa and
// the hoop stress at a is 166.67 MPa.
std::optional<Outputs> plain_thick_cylinder(double p_inner, double p_outer, double a, double b) {
  if (!nonnegative(p_inner) || !nonnegative(p_outer) || !positive(a) || !positive(b) || b <= a) return std::nullopt;
  if (p_inner == 0 && p_outer == 0) return std::nullopt;
  // Every stress is evaluated at the inner radius. Snapping is relative to the larger of the two
  // pressures.
  const double r = a;
  const double A = (p_inner * a * a - p_outer * b * b) / (b * b - a * a);
  const double B = (p_inner - p_outer) * a * a * b * b / (b * b - a * a);
  const auto radial = [&](double x) { return A - B / (x * x); };
  const auto hoop = [&](double x) { return A + B / (x * x); };
  const double pref = std::max(p_inner, p_outer);
  return Outputs{round12(snap(radial(r), pref) / 1e6),       round12(snap(hoop(r), pref) / 1e6),
                 round12(snap(hoop(a), pref) / 1e6),         round12(snap(hoop(b), pref) / 1e6),
                 round12(snap((hoop(a) - radial(a)) / 2, pref) / 1e6), round12(snap(A, pref) / 1e6)};
}

// Lami's theorem for a weight hung on two cables. The negated test also refuses a NaN angle.
// Example: W = 500 with α = 30° and β = 45° gives 500·cos45°/sin75° = 366.03 and 500·cos30°/sin75°
// = 448.29.
std::optional<Outputs> plain_two_cables(double W, double alpha, double beta) {
  if (!positive(W)) return std::nullopt;
  for (double angle : {alpha, beta}) {
    if (!(0 < angle && angle < std::numbers::pi / 2)) return std::nullopt;
  }
  const double s = std::sin(alpha + beta);
  return Outputs{round12(W * std::cos(beta) / s), round12(W * std::cos(alpha) / s)};
}

// The nodes are (x, y) pairs. Members are pairs of 1-based node numbers held as text, as a user
// types them. Pin and roller are 1-based node numbers. Each load is (node, Fx, Fy).
struct PlainTruss {
  std::vector<std::array<double, 2>> nodes;
  std::vector<std::array<std::string, 2>> members;
  int pin;
  int roller;
  std::vector<std::array<double, 3>> loads;
};

// Method of joints as one linear system. The truss is accepted only with 3 to 30 nodes, integer
// member ends in range, no member joining a node to itself or to a node at the same point, and no
// member given twice in either direction.
std::optional<Outputs> plain_truss(const PlainTruss& t) {
  const int n = static_cast<int>(t.nodes.size());
  if (n < 3 || n > 30) return std::nullopt;
  std::vector<std::pair<int, int>> members;
  for (const auto& [first, second] : t.members) {
    int i = 0;
    int j = 0;
    if (std::from_chars(first.data(), first.data() + first.size(), i).ec != std::errc()) return std::nullopt;
    if (std::from_chars(second.data(), second.data() + second.size(), j).ec != std::errc()) return std::nullopt;
    if (i < 1 || i > n || j < 1 || j > n || i == j || t.nodes[i - 1] == t.nodes[j - 1]) return std::nullopt;
    members.emplace_back(i - 1, j - 1);
  }
  std::vector<std::pair<int, int>> sorted;
  for (const auto& [a, b] : members) sorted.emplace_back(std::min(a, b), std::max(a, b));
  std::sort(sorted.begin(), sorted.end());
  // Each pair is stored as (smaller, larger) and sorted, so 1-2 and 2-1 become adjacent and the
  // pair is refused.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  if (t.pin < 1 || t.pin > n || t.roller < 1 || t.roller > n || t.pin == t.roller) return std::nullopt;
  for (const auto& load : t.loads) {
    if (load[0] != std::trunc(load[0]) || load[0] < 1 || load[0] > n) return std::nullopt;
  }
  const int m = static_cast<int>(members.size());
  // Only statically determinate trusses are solved: members plus three reactions must equal two
  // equations per node. Example: 3 nodes and 3 members gives 6 = 6, and the 30-node truss gives 57
  // + 3 = 60.
  if (m + 3 != 2 * n) return std::nullopt;

  // The augmented system, assembled in place.
  const int size = 2 * n;
  // Rows 2j and 2j+1 hold the x and y equilibrium of node j. The first m columns are the member
  // forces (tension positive), the next three are pin x, pin y and roller y, and the last column
  // holds the loads, negated.
  std::vector<std::vector<double>> M(size, std::vector<double>(size + 1, 0.0));
  for (int k = 0; k < m; ++k) {
    const auto [a, b] = members[k];
    const double dx = t.nodes[b][0] - t.nodes[a][0];
    const double dy = t.nodes[b][1] - t.nodes[a][1];
    const double L = std::hypot(dx, dy);
    M[2 * a][k] += dx / L;
    M[2 * a + 1][k] += dy / L;
    M[2 * b][k] -= dx / L;
    M[2 * b + 1][k] -= dy / L;
  }
  M[2 * (t.pin - 1)][m] = 1.0;
  M[2 * (t.pin - 1) + 1][m + 1] = 1.0;
  M[2 * (t.roller - 1) + 1][m + 2] = 1.0;
  for (const auto& load : t.loads) {
    const int j = static_cast<int>(load[0]) - 1;
    M[2 * j][size] -= load[1];
    M[2 * j + 1][size] -= load[2];
  }
  // The largest coefficient magnitude, with the right-hand side left out, sets the relative
  // singularity threshold. A matrix of zeros uses 1.
  double scale = 0;
  for (const auto& row : M) {
    for (int k = 0; k < size; ++k) scale = std::max(scale, std::fabs(row[k]));
  }
  if (scale == 0) scale = 1.0;
  // Gaussian elimination with partial pivoting, where the strict comparison keeps the first of
  // equal pivots. A pivot no larger than 1e-12 times the scale refuses the truss as singular.
  for (int col = 0; col < size; ++col) {
    int p = col;
    for (int r = col + 1; r < size; ++r) {
      if (std::fabs(M[p][col]) < std::fabs(M[r][col])) p = r;
    }
    if (std::fabs(M[p][col]) <= 1e-12 * scale) return std::nullopt;
    std::swap(M[col], M[p]);
    for (int r = col + 1; r < size; ++r) {
      const double f = M[r][col] / M[col][col];
      // Rows already zero in this column are skipped.
      if (f == 0) continue;
      for (int k = col; k <= size; ++k) M[r][k] = M[r][k] - f * M[col][k];
    }
  }
  std::vector<double> x(size, 0.0);
  // Back substitution. Each row's sum of products goes through the runtime's fsum accumulator, and
  // the status returned by add is discarded.
  for (int i = size - 1; i >= 0; --i) {
    rt::FsumAccumulator s;
    for (int j = i + 1; j < size; ++j) static_cast<void>(s.add(M[i][j] * x[j]));
    x[i] = (M[i][size] - *s.sum()) / M[i][i];
  }

  // Forces smaller than 1e-12 of the largest load component become zero. The 1e-300 floor keeps
  // the bound above zero when there are no loads.
  double reference = 1e-300;
  for (const auto& load : t.loads) reference = std::max({reference, std::fabs(load[1]), std::fabs(load[2])});
  for (double& v : x) v = snap(v, reference);
  double tension = 0;
  double compression = 0;
  Outputs outputs;
  // Tension and compression start at zero, so a truss with no tensile member reports 0.
  // Compression is reported as a positive number. The outputs are the m member forces, then the
  // three reactions, then those two extremes.
  for (int k = 0; k < m; ++k) {
    tension = std::max(tension, x[k]);
    compression = std::min(compression, x[k]);
    outputs.push_back(round12(x[k]));
  }
  for (int k = m; k < m + 3; ++k) outputs.push_back(round12(x[k]));
  outputs.push_back(round12(tension));
  outputs.push_back(round12(-compression));
  return outputs;
}

// Sums through the runtime's fsum_f64 and takes its value.
double fsum(std::span<const double> items) { return *rt::fsum_f64(items); }

// extremes, when given, receives s1 and s3 in Pa before the outputs' rounding.
std::optional<Outputs> plain_principal_stresses_3d(double sx, double sy, double sz, double txy, double tyz,
                                                   double tzx, std::array<double, 2>* extremes = nullptr) {
  // Any NaN or infinite component refuses the whole state of stress.
  const double components[] = {sx, sy, sz, txy, tyz, tzx};
  double scale = 1e-300;
  for (double v : components) {
    if (!finite(v)) return std::nullopt;
  }
  // max([abs(v) for v in values] + [1e-300]): the first of equal values kept.
  scale = std::fabs(sx);
  for (double v : {std::fabs(sy), std::fabs(sz), std::fabs(txy), std::fabs(tyz), std::fabs(tzx), 1e-300}) {
    if (scale < v) scale = v;
  }
  // Cyclic Jacobi rotations.
  double a[3][3] = {{sx, txy, tzx}, {txy, sy, tyz}, {tzx, tyz, sz}};
  // Gives the root of the sum of squares of the off-diagonal entries, or of all entries when
  // with_diagonal is set.
  const auto root_sum_of_squares = [&](bool with_diagonal) {
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (i != j || with_diagonal) sum += std::pow(a[i][j], 2);
      }
    }
    return std::sqrt(sum);
  };
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  // At most 60 sweeps over the pairs (0,1), (0,2) and (1,2). Sweeping stops once the off-diagonal
  // part is within 1e-17 of the whole. Each rotation uses t, the smaller root of t² + 2θt − 1 = 0,
  // to zero a[p][q]. A θ of zero gives t = 1, a 45° turn.
  for (int sweep = 0; sweep < 60; ++sweep) {
    const double off = root_sum_of_squares(false);
    const double norm = root_sum_of_squares(true);
    if (off <= 1e-17 * norm || off == 0) break;
    for (const auto& [p, q] : pairs) {
      if (a[p][q] == 0) continue;
      const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
      const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
      const double c = 1 / std::sqrt(t * t + 1);
      const double s = t * c;
      for (int k = 0; k < 3; ++k) {
        const double kp = c * a[k][p] - s * a[k][q];
        const double kq = s * a[k][p] + c * a[k][q];
        a[k][p] = kp;
        a[k][q] = kq;
      }
      for (int k = 0; k < 3; ++k) {
        const double pk = c * a[p][k] - s * a[q][k];
        const double qk = s * a[p][k] + c * a[q][k];
        a[p][k] = pk;
        a[q][k] = qk;
      }
    }
  }
  // The stable ascending sort leaves the smallest eigenvalue as s3 and the largest as s1.
  double eigenvalues[3] = {a[0][0], a[1][1], a[2][2]};
  std::stable_sort(eigenvalues, eigenvalues + 3);
  const double s3 = snap(eigenvalues[0], scale);
  const double s2 = snap(eigenvalues[1], scale);
  const double s1 = snap(eigenvalues[2], scale);
  // Von Mises from the components, clamped at zero before the root. The outputs in MPa are s1, s2,
  // s3, the maximum shear (s1 − s3)/2, von Mises, the mean stress and √2/3 of von Mises.
  const double differences = std::pow(sx - sy, 2) + std::pow(sy - sz, 2) + std::pow(sz - sx, 2);
  const double shears = txy * txy + tyz * tyz + tzx * tzx;
  const double candidate = 0.5 * differences + 3 * shears;
  const double vm = std::sqrt(0.0 > candidate ? 0.0 : candidate);
  const double h = sx + sy + sz;
  // Handed back before the MPa conversion and rounding.
  if (extremes) *extremes = {s1, s3};
  return Outputs{round12(s1 / 1e6),
                 round12(s2 / 1e6),
                 round12(s3 / 1e6),
                 round12(snap((s1 - s3) / 2, scale) / 1e6),
                 round12(snap(vm, scale) / 1e6),
                 round12(snap(h / 3, scale) / 1e6),
                 round12(snap(std::sqrt(2.0) / 3 * vm, scale) / 1e6)};
}

// The yield factors: von Mises from its stress as it is reported (in MPa, to
// 12 digits), Tresca from the unrounded principal stresses.
std::optional<Outputs> plain_yield_criteria(double Sy, double sx, double sy, double sz, double txy, double tyz,
                                            double tzx) {
  // Non-positive or non-finite Sy refuses. So does a state whose von Mises or Tresca stress is not
  // positive, as with all stresses zero. Example: Sy = 350e6, sx = 120e6, sy = -40e6, txy = 60e6
  // give principal stresses 140, 0 and -60 MPa. Tresca is 200 MPa with factor 1.75, and von Mises
  // is √31600 ≈ 177.76 MPa with factor ≈ 1.969.
  if (!positive(Sy)) return std::nullopt;
  std::array<double, 2> extremes{};
  const std::optional<Outputs> p = plain_principal_stresses_3d(sx, sy, sz, txy, tyz, tzx, &extremes);
  if (!p) return std::nullopt;
  // Taken from the rounded MPa output, scaled back to Pa.
  const double sigma_vm = (*p)[4] * 1e6;
  const double sigma_T = extremes[0] - extremes[1];
  if (sigma_vm <= 0 || sigma_T <= 0) return std::nullopt;
  return Outputs{round12(sigma_vm / 1e6), round12(sigma_T / 1e6), round12(Sy / sigma_vm), round12(Sy / sigma_T)};
}

using Rows = std::vector<std::array<double, 2>>;

// Eccentric load on a bolt group with 2 to 40 bolts. The bolts are about their centroid with polar
// sum J, and M = P·(1000·e). Coincident bolts make J vanish and are refused.
std::optional<Outputs> plain_bolt_group(const Rows& bolts, double P, double e) {
  const std::size_t count = bolts.size();
  if (count < 2 || count > 40 || !positive(P) || !finite(e)) return std::nullopt;
  const double n = static_cast<double>(count);
  std::vector<double> xs, ys;
  for (const auto& [x, y] : bolts) {
    xs.push_back(x);
    ys.push_back(y);
  }
  const double xc = fsum(xs) / n;
  const double yc = fsum(ys) / n;
  std::vector<double> squares;
  for (const auto& [x, y] : bolts) squares.push_back(std::pow(x - xc, 2) + std::pow(y - yc, 2));
  const double J = fsum(squares);
  if (J < std::numeric_limits<double>::min()) return std::nullopt;
  const double M = P * (e * 1000.0);
  std::vector<double> forces;
  for (const auto& [x, y] : bolts) {
    // Each bolt takes the direct share −P/n in y plus the torsional part M·r/J at right angles to
    // its radius from the centroid.
    const double fx = M * (y - yc) / J;
    const double fy = -P / n - M * (x - xc) / J;
    forces.push_back(rt::euclidean_norm_f64(fx, fy));
  }
  double F_max = forces[0];
  for (double f : forces) F_max = F_max < f ? f : F_max;
  // The critical bolt is the first (1-based) whose force lies within a relative 1e-9 of the
  // largest. Ties therefore go to the lowest number, and that number is not rounded.
  const double threshold = F_max * (1 - 1e-9);
  double critical = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (threshold <= forces[i]) {
      critical = static_cast<double>(i + 1);
      break;
    }
  }
  return Outputs{round12(P / n / 1000.0), round12(F_max / 1000.0), critical, round12(J)};
}

// Gives the sign of the cross product of b − a and c − a: 1 for a left turn, −1 for a right turn,
// 0 only for exactly collinear points.
int orientation(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
  const double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v == 0 ? 0 : 0 < v ? 1 : -1;
}

// Tests whether c lies in the bounding box of a and b. This means c is on the segment only when
// the three points are collinear.
bool on_segment(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
  return std::min(a[0], b[0]) <= c[0] && c[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= c[1] &&
         c[1] <= std::max(a[1], b[1]);
}

// Section properties of a simple polygon with 3 to 60 corners. Repeated corners are refused.
std::optional<Outputs> plain_polygon(const Rows& corners) {
  const std::size_t n = corners.size();
  if (n < 3 || n > 60) return std::nullopt;
  Rows sorted = corners;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  // Every pair of edges not sharing a corner is checked. Edge i and edge i+1 share one, as do the
  // last and first edges. A proper crossing, or a corner lying on another edge, refuses the
  // polygon. Sixty corners mean 1,770 pairs before skips.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const auto& p1 = corners[i];
      const auto& q1 = corners[(i + 1) % n];
      const auto& p2 = corners[j];
      const auto& q2 = corners[(j + 1) % n];
      const int o1 = orientation(p1, q1, p2), o2 = orientation(p1, q1, q2);
      const int o3 = orientation(p2, q2, p1), o4 = orientation(p2, q2, q1);
      if ((o1 != o2 && o3 != o4) || (o1 == 0 && on_segment(p1, q1, p2)) || (o2 == 0 && on_segment(p1, q1, q2)) ||
          (o3 == 0 && on_segment(p2, q2, p1)) || (o4 == 0 && on_segment(p2, q2, q1))) {
        return std::nullopt;
      }
    }
  }
  // Coordinates are shifted so the bounding box's lower-left corner is the origin. The sums below
  // use the shifted values.
  double x_ref = corners[0][0], y_ref = corners[0][1];
  for (const auto& [x, y] : corners) {
    x_ref = x < x_ref ? x : x_ref;
    y_ref = y < y_ref ? y : y_ref;
  }
  std::vector<double> cs, t_u, t_v, t_xx, t_yy, t_xy;
  double size = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double u0 = corners[i][0] - x_ref, v0 = corners[i][1] - y_ref;
    const double u1 = corners[(i + 1) % n][0] - x_ref, v1 = corners[(i + 1) % n][1] - y_ref;
    // The shoelace term of each edge, with the first moments and the second-moment terms built
    // from it, all summed with fsum.
    const double c = u0 * v1 - u1 * v0;
    cs.push_back(c);
    t_u.push_back(c * (u0 + u1));
    t_v.push_back(c * (v0 + v1));
    t_xx.push_back(c * (v0 * v0 + v1 * v1 + v0 * v1));
    t_yy.push_back(c * (u0 * u0 + u1 * u1 + u0 * u1));
    t_xy.push_back(c * (2 * u0 * v0 + 2 * u1 * v1 + (u0 * v1 + u1 * v0)));
    size = std::max({size, std::fabs(u0), std::fabs(v0)});
  }
  // The signed area is positive for counter-clockwise corners. An area within 1e-12 of the squared
  // largest shifted coordinate is refused as degenerate.
  double A = fsum(cs) / 2;
  if (std::fabs(A) <= 1e-12 * std::pow(size, 2)) return std::nullopt;
  const double u_bar = fsum(t_u) / (6 * A);
  const double v_bar = fsum(t_v) / (6 * A);
  const double Sxx = fsum(t_xx) / 12;
  const double Syy = fsum(t_yy) / 12;
  const double Sxy = fsum(t_xy) / 24;
  // For clockwise corners, s flips the sign of the raw second moments. The parallel-axis step then
  // moves them to the centroid.
  const double s = 0 < A ? 1.0 : -1.0;
  A = std::fabs(A);
  const double Ix = s * Sxx - A * v_bar * v_bar;
  const double Iy = s * Syy - A * u_bar * u_bar;
  const double Ixy = snap(s * Sxy - A * u_bar * v_bar, Ix < Iy ? Iy : Ix);
  double L = 0;
  for (const auto& [x, y] : corners) L = std::max({L, std::fabs(x), std::fabs(y)});
  // The centroid is shifted back and snapped relative to the largest absolute coordinate.
  const double x_bar = snap(u_bar + x_ref, L);
  const double y_bar = snap(v_bar + y_ref, L);
  // The principal moments.
  const double c = (Ix + Iy) / 2;
  const double R = rt::euclidean_norm_f64((Ix - Iy) / 2, Ixy);
  const double I1 = R <= 1e-12 * c ? c : c + R;
  const double c_minus_R = R <= 1e-12 * c ? c : c - R;
  // I2 comes from the product I1·I2 = Ix·Iy − Ixy², each term divided by I1 first, rather than
  // from c − R.
  const double I2 = I1 == c_minus_R ? c_minus_R : Ix / I1 * Iy - Ixy / I1 * Ixy;
  // A moment below the smallest normal double in magnitude refuses the section.
  for (double I : {Ix, Iy, I2}) {
    if (std::fabs(I) < std::numeric_limits<double>::min()) return std::nullopt;
  }
  return Outputs{round12(A),  round12(x_bar), round12(y_bar), round12(Ix),
                 round12(Iy), round12(Ixy),   round12(I1),    round12(I2)};
}

// Rainflow counting. It needs at least three finite points that are not all equal.
std::optional<Outputs> plain_rainflow(const std::vector<double>& points) {
  if (points.size() < 3) return std::nullopt;
  for (double v : points) {
    if (!finite(v)) return std::nullopt;
  }
  if (*std::max_element(points.begin(), points.end()) == *std::min_element(points.begin(), points.end())) {
    return std::nullopt;
  }
  // The turning points are the first point, each point where the direction reverses, and the last
  // point. Repeated values are skipped. Example: 0, 5, 5, 2 gives the turning points 0, 5, 2.
  std::vector<double> turning{points[0]};
  double prev = points[1];
  double d = prev - points[0];
  for (std::size_t i = 2; i < points.size(); ++i) {
    const double v = points[i];
    if (v == prev) continue;
    const double d2 = v - prev;
    if ((0 < d && d2 < 0) || (d < 0 && 0 < d2)) turning.push_back(prev);
    prev = v;
    d = d2;
  }
  turning.push_back(points.back());
  std::vector<double> stack;
  std::vector<std::pair<double, double>> counted;  // (range, count) of ranges above zero
  // Zero ranges are never recorded.
  const auto count = [&](double range, double cycles) {
    if (0 < range) counted.emplace_back(range, cycles);
  };
  // Three-point stack rule with X as the newest range and Y as the one before it. When X ≥ Y and Y
  // includes the stack's first point, Y counts as a half cycle and that point is dropped.
  // Otherwise Y counts as a full cycle and its two points are removed while the newest stays.
  for (double p : turning) {
    stack.push_back(p);
    while (3 <= stack.size()) {
      const std::size_t k = stack.size();
      const double X = std::fabs(stack[k - 1] - stack[k - 2]);
      const double Y = std::fabs(stack[k - 2] - stack[k - 3]);
      if (X < Y) break;
      if (k == 3) {
        count(Y, 0.5);
        stack.erase(stack.begin());
      } else {
        count(Y, 1.0);
        const double newest = stack.back();
        stack.resize(k - 3);
        stack.push_back(newest);
      }
    }
  }
  // Each range left on the stack counts as a half cycle. Example: 0, 5, 2 never closes a cycle, so
  // the ranges 5 and 3 get 0.5 each.
  for (std::size_t i = 0; i + 1 < stack.size(); ++i) count(std::fabs(stack[i + 1] - stack[i]), 0.5);
  if (counted.empty()) return std::nullopt;
  // Totals by the range rounded to 12 digits, in first-seen order.
  std::vector<std::pair<double, double>> totals;
  for (const auto& [range, cycles] : counted) {
    const double key = round12(range);
    // A linear search over the totals kept so far, so equal rounded ranges merge.
    auto found = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == key; });
    if (found == totals.end()) {
      totals.emplace_back(key, 0.0 + cycles);
    } else {
      found->second = found->second + cycles;
    }
  }
  double total_cycles = 0;
  for (const auto& t : totals) total_cycles += t.second;
  // The stable ascending sort followed by a reversal orders the ranges from largest to smallest.
  // The outputs are the ranges, their cycle counts, the total cycles and the largest range. For 0,
  // 5, 2 that is 5, 3, 0.5, 0.5, 1, 5.
  std::stable_sort(totals.begin(), totals.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::reverse(totals.begin(), totals.end());
  Outputs outputs;
  for (const auto& t : totals) outputs.push_back(round12(t.first));
  for (const auto& t : totals) outputs.push_back(round12(t.second));
  outputs.push_back(round12(total_cycles));
  outputs.push_back(round12(totals[0].first));
  return outputs;
}

using Matrix = std::vector<std::vector<double>>;

// Cyclic Jacobi rotations of a symmetric matrix: its eigenvalues ascending
// and the eigenvectors in the same order (the sort is stable).
std::pair<std::vector<double>, Matrix> plain_eigen_symmetric(Matrix a) {
  // The eigenvector matrix starts as the identity and takes every rotation applied to a, so its
  // columns end as the eigenvectors. An empty matrix gives empty results.
  const std::size_t n = a.size();
  Matrix v(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  // Sums the squares with the runtime's compensated sum.
  const auto root_sum_of_squares = [&](bool with_diagonal) {
    rt::CompensatedSum sum;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (i != j || with_diagonal) sum.add(std::pow(a[i][j], 2));
      }
    }
    return std::sqrt(sum.total());
  };
  const auto rotate = [](double& x, double& y, double c, double s) {
    const double old_x = x;
    const double old_y = y;
    x = c * old_x - s * old_y;
    y = s * old_x + c * old_y;
  };
  // At most 100 sweeps over every pair p < q, with the same stopping test and rotation as the 3×3
  // case.
  for (int sweep = 0; sweep < 100; ++sweep) {
    const double off = root_sum_of_squares(false);
    const double norm = root_sum_of_squares(true);
    if (off <= 1e-17 * norm || off == 0) break;
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (a[p][q] == 0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (std::size_t k = 0; k < n; ++k) rotate(a[k][p], a[k][q], c, s);
        for (std::size_t k = 0; k < n; ++k) rotate(a[p][k], a[q][k], c, s);
        for (std::size_t k = 0; k < n; ++k) rotate(v[k][p], v[k][q], c, s);
      }
    }
  }
  // The indices are sorted by diagonal value. Each returned vector is a column of the eigenvector
  // matrix, so vectors[i] belongs to values[i].
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return a[i][i] < a[j][j]; });
  std::vector<double> values;
  Matrix vectors;
  for (std::size_t i : order) {
    values.push_back(a[i][i]);
    std::vector<double> column;
    for (std::size_t k = 0; k < n; ++k) column.push_back(v[k][i]);
    vectors.push_back(std::move(column));
  }
  return {std::move(values), std::move(vectors)};
}

// Free vibration of 1 to 12 masses in a line. "fixed-free" takes one spring per mass, and any
// other ends value takes one more. Only "fixed-fixed" adds that last spring to the last mass's
// diagonal. Every mass and spring must be positive and finite.
std::optional<Outputs> plain_spring_mass_chain(const std::vector<double>& masses, const std::vector<double>& springs,
                                               const std::string& ends) {
  const std::size_t n = masses.size();
  if (n < 1 || n > 12) return std::nullopt;
  const bool fixed_free = ends == "fixed-free";
  if (springs.size() != (fixed_free ? n : n + 1)) return std::nullopt;
  for (const auto* values : {&masses, &springs}) {
    for (double v : *values) {
      if (!positive(v)) return std::nullopt;
    }
  }
  // The tridiagonal stiffness matrix, the wall spring first.
  Matrix K(n, std::vector<double>(n, 0.0));
  // Spring i joins mass i−1 to mass i, and spring 0 joins the first mass to the wall.
  for (std::size_t i = 0; i < n; ++i) {
    K[i][i] += springs[i];
    if (0 < i) {
      K[i - 1][i - 1] += springs[i];
      K[i - 1][i] -= springs[i];
      K[i][i - 1] -= springs[i];
    }
  }
  if (ends == "fixed-fixed") K[n - 1][n - 1] += springs[n];
  // Scaling K by 1/√m on both sides gives a symmetric matrix whose eigenvalues are ω². Example:
  // masses 2 and 1 with springs 2000 and 1000 give eigenvalues 500 and 2000, so ω is 22.36 and
  // 44.72 rad/s.
  std::vector<double> s;
  for (double m : masses) s.push_back(1 / std::sqrt(m));
  Matrix scaled(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) scaled[i][j] = K[i][j] * s[i] * s[j];
  }
  const auto [values, vectors] = plain_eigen_symmetric(std::move(scaled));

  Outputs omega, f_Hz, mode1;
  // A slightly negative eigenvalue is clamped to zero before the root.
  for (double lambda : values) omega.push_back(std::sqrt(0.0 > lambda ? 0.0 : lambda));
  for (double w : omega) f_Hz.push_back(w / (2 * std::numbers::pi));
  // The first mode scaled so that its largest entry (the first within a
  // relative 1e-9 of the largest magnitude) is +1.
  std::vector<double> phi;
  // The first eigenvector is multiplied by 1/√m to return to displacements. In the example this
  // gives entries in the ratio 1 : 2, so the mode reads 0.5, 1. Entries within 1e-12 of that scale
  // become zero.
  for (std::size_t i = 0; i < n; ++i) phi.push_back(vectors[0][i] * s[i]);
  double big = std::fabs(phi[0]);
  for (double x : phi) big = big < std::fabs(x) ? std::fabs(x) : big;
  const double pivot = *std::find_if(phi.begin(), phi.end(), [&](double x) { return big * (1 - 1e-9) <= std::fabs(x); });
  for (double x : phi) mode1.push_back(snap(x / pivot, 1.0));

  Outputs outputs;
  // The outputs are all the ω values, then all the frequencies in Hz, then the mode.
  for (const Outputs* list : {&omega, &f_Hz, &mode1}) {
    for (double x : *list) outputs.push_back(round12(x));
  }
  return outputs;
}

// The inputs of the loop-heavy bodies (as procedure_peers.py makes them).
Rows bolt_group_40() {
  // Twenty rows of two bolts, at x = 0 and x = 80, spaced 75 apart in y.
  Rows bolts;
  for (int i = 0; i < 20; ++i) {
    for (double x : {0.0, 80.0}) bolts.push_back({x, 75.0 * i});
  }
  return bolts;
}

Rows polygon_60() {
  // Sixty corners alternating between radius 100 and radius 80, with coordinates rounded to whole
  // numbers.
  Rows points;
  for (int k = 0; k < 60; ++k) {
    const double r = k % 2 == 0 ? 100.0 : 80.0;
    const double angle = 2 * std::numbers::pi * k / 60;
    points.push_back({std::nearbyint(r * std::cos(angle)), std::nearbyint(r * std::sin(angle))});
  }
  return points;
}

std::vector<double> load_history_200() {
  std::vector<double> history;
  for (int i = 0; i < 200; ++i) {
    // Two sine waves and a slow drift, rounded to whole numbers.
    history.push_back(std::nearbyint(100 * std::sin(0.37 * i) + 40 * std::sin(0.11 * i + 1) + 0.2 * i));
  }
  return history;
}

ScriptValue rows_value(const Rows& rows) {
  rt::Items items;
  // Each row becomes a list of two floats inside an outer list.
  for (const auto& [x, y] : rows) items.push_back(rt::new_list({ScriptValue::from_float(x), ScriptValue::from_float(y)}));
  return rt::new_list(std::move(items));
}

// ---- The cases ----
//
// Each peer takes its inputs made once, as the body takes its arguments.

PlainTruss worked_truss() {
  // A triangle with nodes (0,0), (4,0) and (2,3), a pin at node 1, a roller at node 2, and 10 down
  // at node 3.
  return {{{0, 0}, {4, 0}, {2, 3}}, {{{"1", "2"}, {"2", "3"}, {"3", "1"}}}, 1, 2, {{3, 0, -10}}};
}

// A 14-panel truss: 15 bottom and 15 top nodes, 57 members, a load of 10 kN
// down and 1 kN across at every top node (as in procedure_peers.py).
PlainTruss truss_30_nodes() {
  PlainTruss t;
  for (int i = 0; i < 15; ++i) t.nodes.push_back({static_cast<double>(i), 0.0});
  for (int i = 0; i < 15; ++i) t.nodes.push_back({static_cast<double>(i), 1.0});
  const auto edge = [&](int a, int b) { t.members.push_back({std::to_string(a), std::to_string(b)}); };
  // Fourteen bottom chords, fourteen top chords, fifteen verticals and fourteen diagonals from
  // bottom node i to top node i+16, for 57 members.
  for (int i = 1; i < 15; ++i) edge(i, i + 1);
  for (int i = 16; i < 30; ++i) edge(i, i + 1);
  for (int i = 1; i <= 15; ++i) edge(i, i + 15);
  for (int i = 1; i < 15; ++i) edge(i, i + 16);
  t.pin = 1;
  t.roller = 15;
  for (int i = 16; i <= 30; ++i) t.loads.push_back({static_cast<double>(i), 1.0, -10.0});
  return t;
}

// Shorthand for a float value.
ScriptValue F(double x) { return ScriptValue::from_float(x); }

// The truss inputs as the dispatcher hands them to the body.
std::vector<ScriptValue> truss_arguments(const PlainTruss& t) {
  // Nodes and loads become lists of floats, members become tuples of two strings, and pin and
  // roller become integers.
  rt::Items nodes;
  for (const auto& node : t.nodes) nodes.push_back(rt::new_list({F(node[0]), F(node[1])}));
  rt::Items members;
  for (const auto& [a, b] : t.members) members.push_back(rt::new_tuple({rt::new_str(a), rt::new_str(b)}));
  rt::Items loads;
  for (const auto& load : t.loads) loads.push_back(rt::new_list({F(load[0]), F(load[1]), F(load[2])}));
  return {rt::new_list(std::move(nodes)), rt::new_list(std::move(members)), ScriptValue::from_int(t.pin),
          ScriptValue::from_int(t.roller), rt::new_list(std::move(loads))};
}

const double degree = std::numbers::pi / 180.0;

// Each case holds its runtime arguments, built once. The plain peer takes no arguments and keeps
// its own inputs.
struct Case {
  std::string name;
  std::vector<ScriptValue> arguments;
  rt::ScriptResult (*ours)(const std::vector<ScriptValue>&);
  std::optional<Outputs> (*plain)();
};

std::vector<Case> cases() {
  return {
      {"thick_walled_cylinder",
       {F(100e6), F(0.0), F(0.05), F(0.1), ScriptValue::none()},
       [](const std::vector<ScriptValue>& v) { return me::thick_walled_cylinder(v[0], v[1], v[2], v[3], v[4]); },
       [] { return plain_thick_cylinder(100e6, 0.0, 0.05, 0.1); }},
      {"two_cable_equilibrium",
       {F(500.0), F(30.0 * degree), F(45.0 * degree)},
       [](const std::vector<ScriptValue>& v) { return me::two_cable_equilibrium(v[0], v[1], v[2]); },
       [] { return plain_two_cables(500.0, 30.0 * degree, 45.0 * degree); }},
      {"truss_member_forces", truss_arguments(worked_truss()),
       [](const std::vector<ScriptValue>& v) { return me::truss_member_forces(v[0], v[1], v[2], v[3], v[4]); },
       [] {
         // The static inputs are built on the first call, which main makes in its output check
         // before any timing.
         static const PlainTruss t = worked_truss();
         return plain_truss(t);
       }},
      {"truss_30_nodes", truss_arguments(truss_30_nodes()),
       [](const std::vector<ScriptValue>& v) { return me::truss_member_forces(v[0], v[1], v[2], v[3], v[4]); },
       [] {
         static const PlainTruss t = truss_30_nodes();
         return plain_truss(t);
       }},
      {"principal_stresses_3d",
       {F(80e6), F(-40e6), F(25e6), F(30e6), F(-15e6), F(10e6)},
       [](const std::vector<ScriptValue>& v) { return me::principal_stresses_3d(v[0], v[1], v[2], v[3], v[4], v[5]); },
       [] { return plain_principal_stresses_3d(80e6, -40e6, 25e6, 30e6, -15e6, 10e6); }},
      {"eccentric_bolt_group",
       {rows_value(bolt_group_40()), F(20000.0), F(0.25)},
       [](const std::vector<ScriptValue>& v) { return me::eccentric_bolt_group(v[0], v[1], v[2]); },
       [] {
         static const Rows bolts = bolt_group_40();
         return plain_bolt_group(bolts, 20000.0, 0.25);
       }},
      {"polygon_section_properties",
       {rows_value(polygon_60())},
       [](const std::vector<ScriptValue>& v) { return me::polygon_section_properties(v[0]); },
       [] {
         static const Rows vertices = polygon_60();
         return plain_polygon(vertices);
       }},
      {"rainflow_counting",
       {rt::float_list_value(load_history_200())},
       [](const std::vector<ScriptValue>& v) { return me::rainflow_counting(v[0]); },
       [] {
         static const std::vector<double> history = load_history_200();
         return plain_rainflow(history);
       }},
      {"mdof_spring_mass_chain",
       {rt::float_list_value(std::vector{2.0, 1.0}), rt::float_list_value(std::vector{2000.0, 1000.0}),
        rt::new_str("fixed-free")},
       [](const std::vector<ScriptValue>& v) { return me::mdof_spring_mass_chain(v[0], v[1], v[2]); },
       [] {
         static const std::vector<double> masses{2.0, 1.0}, springs{2000.0, 1000.0};
         return plain_spring_mass_chain(masses, springs, "fixed-free");
       }},
      {"yield_criteria_safety_factor",
       {F(350e6), F(120e6), F(-40e6), F(0.0), F(60e6), F(0.0), F(0.0)},
       [](const std::vector<ScriptValue>& v) {
         return me::yield_criteria_safety_factor(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
       },
       [] { return plain_yield_criteria(350e6, 120e6, -40e6, 0.0, 60e6, 0.0, 0.0); }},
  };
}

// The floats of a dict of outputs, lists flattened, in order.
Outputs flattened(const ScriptValue& outputs) {
  // Only floats and integers are kept, in dict order. A list is flattened one level and its
  // non-numeric items are dropped.
  Outputs numbers;
  const auto add = [&](const ScriptValue& v) {
    if (v.is_float()) numbers.push_back(v.as_float());
    if (v.is_int()) numbers.push_back(static_cast<double>(v.as_int()));
  };
  for (const auto& [key, value] : outputs.dict().pairs) {
    if (value.is_list()) {
      for (const ScriptValue& item : value.list().items) add(item);
    } else {
      add(value);
    }
  }
  return numbers;
}

// Both peers are rendered through the runtime's repr of a float list, so they are compared as
// text.
std::string repr(const Outputs& numbers) { return rt::value_repr(rt::float_list_value(numbers)); }

// The engine request of the 30-node truss, in the text forms a user types.
std::string truss_30_request() {
  // Numbers are written with std::to_string, so each load reads like "16 1.000000 -10.000000" and
  // each node like "0.000000 1.000000".
  const PlainTruss t = truss_30_nodes();
  std::string nodes;
  for (const auto& node : t.nodes) {
    nodes += (nodes.empty() ? "" : "; ") + std::to_string(node[0]) + " " + std::to_string(node[1]);
  }
  std::string members;
  for (const auto& [a, b] : t.members) members += (members.empty() ? "" : ", ") + a + "-" + b;
  std::string loads;
  for (const auto& load : t.loads) {
    loads += (loads.empty() ? "" : "; ") + std::to_string(static_cast<int>(load[0])) + " " + std::to_string(load[1]) +
             " " + std::to_string(load[2]);
  }
  return R"({"key": "truss_member_forces", "inputs": {"nodes": ")" + nodes + R"(", "members": ")" + members +
         R"(", "pin": "1", "roller": "15", "loads": ")" + loads + R"("}})";
}

// ---- CPython ----

struct PythonRun {
  double microseconds = 0;
  std::string outputs;
};

std::map<std::string, PythonRun> run_python(const std::vector<Case>& all) {
  // All case names are passed as arguments. Each output line is read as a name, a time in
  // microseconds and the outputs text, split at the first two spaces.
  std::string command = "python3 '" OV_BENCH_DIR "/procedure_peers.py'";
  for (const Case& c : all) command += " " + c.name;
  std::map<std::string, PythonRun> runs;
  FILE* pipe = popen(command.c_str(), "r");
  // If the command cannot start, the map stays empty and every CPython column reads "-".
  if (!pipe) return runs;
  char line[65536];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t first = text.find(' ');
    const std::size_t second = text.find(' ', first + 1);
    // Lines with fewer than two spaces are skipped.
    if (first == std::string::npos || second == std::string::npos) continue;
    runs[text.substr(0, first)] = {std::stod(text.substr(first + 1, second - first - 1)), text.substr(second + 1)};
  }
  pclose(pipe);
  return runs;
}

// ---- Collecting the medians ----

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The CPU time per iteration is divided by the unit's multiplier to get seconds, then
      // multiplied by 1e9. For example, 2.5 in microseconds becomes 2500 ns.
      const double ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      const std::string name = run.run_name.function_name;
      // With repetitions, the first plain run fills the entry and the median aggregate then
      // overwrites it. A single run is stored directly.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[name] = ns;
      } else if (!medians.contains(name) || run.repetitions <= 1) {
        medians[name] = ns;
      }
    }
  }
  std::map<std::string, double> medians;  // ns per call
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Case> all = cases();
  const std::string truss_request = truss_30_request();
  // Profile mode runs only the named body, or the whole truss solve for solve_json, then exits
  // before CPython or any benchmark runs. A missing count means 1000, and an unknown name runs
  // nothing.
  if (const char* profile = std::getenv("OV_BENCH_PROFILE")) {
    const std::string spec(profile);
    const std::string name = spec.substr(0, spec.find(':'));
    const int count = spec.find(':') == std::string::npos ? 1000 : std::stoi(spec.substr(spec.find(':') + 1));
    for (int i = 0; i < count; ++i) {
      if (name == "solve_json") benchmark::DoNotOptimize(ov::core::solve_json(me::model(), truss_request));
      for (const Case& c : all) {
        if (c.name == name) benchmark::DoNotOptimize(c.ours(c.arguments));
      }
    }
    return 0;
  }
  std::map<std::string, PythonRun> python;
  if (!std::getenv("OV_BENCH_NO_PYTHON")) {
    std::printf("Running the CPython peer (%s/procedure_peers.py)...\n", OV_BENCH_DIR);
    std::fflush(stdout);
    python = run_python(all);
  }

  // Every peer computes the same outputs.
  for (const Case& c : all) {
    // Every case is run once by both peers before timing. A runtime error shows as its debug text
    // and a plain refusal as "refused", and any mismatch is printed.
    const rt::ScriptResult ours = c.ours(c.arguments);
    const std::optional<Outputs> plain = c.plain();
    const std::string ours_text = ours ? repr(flattened(*ours)) : ours.error().debug_text();
    const std::string plain_text = plain ? repr(*plain) : "refused";
    if (ours_text != plain_text) std::printf("%s: ours %s, plain %s differ\n", c.name.c_str(), ours_text.c_str(), plain_text.c_str());
    const auto found = python.find(c.name);
    // CPython is compared only for the cases its script reported.
    if (found != python.end() && found->second.outputs != ours_text) {
      std::printf("%s: ours %s, CPython %s differ\n", c.name.c_str(), ours_text.c_str(), found->second.outputs.c_str());
    }
  }

  for (const Case& c : all) {
    // The lambdas capture c by reference into all, which outlives the benchmark run.
    benchmark::RegisterBenchmark(("ours/" + c.name).c_str(), [&c](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(c.ours(c.arguments));
    });
    benchmark::RegisterBenchmark(("plain/" + c.name).c_str(), [&c](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(c.plain());
    });
  }
  // One solve outside timing prints the answer whenever it lacks the SOLVED outcome. The benchmark
  // is registered either way.
  const std::string first = ov::core::solve_json(me::model(), truss_request);
  if (first.find("\"outcome\":\"SOLVED\"") == std::string::npos) std::printf("truss_30_nodes solve: %s\n", first.c_str());
  benchmark::RegisterBenchmark("solve_json/truss_30_nodes", [&](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ov::core::solve_json(me::model(), truss_request));
  });

  // Initialize reads the benchmark flags, such as --benchmark_repetitions, after every benchmark
  // is registered.
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-28s %12s %12s %12s %14s %12s\n", "body", "CPython us", "ours us", "plain us", "CPython/ours",
              "ours/plain");
  // A case whose medians are missing is left out of the table, as when a filter skipped it. A
  // CPython/ours ratio above 1 means our runtime was faster.
  for (const Case& c : all) {
    const auto ours = reporter.medians.find("ours/" + c.name);
    const auto plain = reporter.medians.find("plain/" + c.name);
    if (ours == reporter.medians.end() || plain == reporter.medians.end()) continue;
    const double ours_us = ours->second / 1e3;
    const double plain_us = plain->second / 1e3;
    const auto py = python.find(c.name);
    if (py != python.end()) {
      std::printf("%-28s %12.3f %12.3f %12.3f %14.2f %12.2f\n", c.name.c_str(), py->second.microseconds, ours_us,
                  plain_us, py->second.microseconds / ours_us, ours_us / plain_us);
    } else {
      std::printf("%-28s %12s %12.3f %12.3f %14s %12.2f\n", c.name.c_str(), "-", ours_us, plain_us, "-",
                  ours_us / plain_us);
    }
  }
  return 0;
}
