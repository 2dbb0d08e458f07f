#include "engine/runtime/math_kernels.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace ov::rt {

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Lanczos approximation with N = 13 and this g; the coefficients are the
// published ones for that pair.
constexpr double lanczos_g = 6.024680040776729583740234375;
constexpr double lanczos_g_minus_half = 5.524680040776729583740234375;
constexpr int lanczos_n = 13;
// Coefficients of a^0 .. a^12.
constexpr std::array<double, lanczos_n> lanczos_num_coeffs = {
    23531376880.41076,   42919803642.6491,    35711959237.35567,  17921034426.03721,  6039542586.352028,
    1439720407.3117216,  248874557.86205417,  31426415.585400194, 2876370.6289353725, 186056.26539522348,
    8071.672002365816,   210.82427775157936,  2.5066282746310002};
// a (a + 1) ... (a + 11), coefficients of a^0 .. a^12.
constexpr std::array<double, lanczos_n> lanczos_den_coeffs = {
    0.0,      39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0, 357423.0,   32670.0,     1925.0,      66.0,        1.0};

constexpr double log_pi = 1.1447298858494002;
constexpr double tiny_threshold = 1e-20;
constexpr double gamma_overflow_bound = 200.0;
constexpr double gamma_power_split = 140.0;

// 0!, 1!, ..., 22!: gamma of the integers 1 to 23, all exact doubles.
constexpr std::array<double, 23> factorials = {
    1.0,                   1.0,                    2.0,                     6.0,
    24.0,                  120.0,                  720.0,                   5040.0,
    40320.0,               362880.0,               3628800.0,               39916800.0,
    479001600.0,           6227020800.0,           87178291200.0,           1307674368000.0,
    20922789888000.0,      355687428096000.0,      6402373705728000.0,      121645100408832000.0,
    2432902008176640000.0, 51090942171709440000.0, 1124000727777607680000.0};

bool is_integral(double x) { return x == std::trunc(x); }

// sin(pi x) without the rounding of pi x for large x: the argument is first
// reduced modulo 2, exactly. Carries the sign of x (-0.0 included).
double sin_pi(double x) {
  const double y = std::fmod(std::fabs(x), 2.0);
  // 2y lies in [0, 4]; round() breaks ties away from zero, so each quarter
  // period picks the function whose argument stays within pi/4 of zero.
  const int n = static_cast<int>(std::round(2.0 * y));
  double r = 0.0;
  switch (n) {
    case 0:
      r = std::sin(pi * y);
      break;
    case 1:
      r = std::cos(pi * (y - 0.5));
      break;
    case 2:
      // sin(pi (1 - y)) rather than -sin(pi (y - 1)): y == 1 gives +0.0.
      r = std::sin(pi * (1.0 - y));
      break;
    case 3:
      r = -std::cos(pi * (y - 1.5));
      break;
    default:
      r = std::sin(pi * (y - 2.0));
      break;
  }
  return std::signbit(x) ? -r : r;
}

// The Lanczos rational function num(a) / den(a) at a >= 0.
double lanczos_sum(double a) {
  double num = 0.0;
  double den = 0.0;
  if (a < 5.0) {
    for (int i = lanczos_n - 1; i >= 0; --i) {
      num = num * a + lanczos_num_coeffs[i];
      den = den * a + lanczos_den_coeffs[i];
    }
  } else {
    // Both polynomials divided by a^12, as polynomials in 1/a: the same
    // quotient without overflowing for large a.
    for (int i = 0; i < lanczos_n; ++i) {
      num = num / a + lanczos_num_coeffs[i];
      den = den / a + lanczos_den_coeffs[i];
    }
  }
  return num / den;
}

}  // namespace

ScriptError math_failure_error(MathFailure failure) {
  switch (failure) {
    case MathFailure::Domain:
      return value_error("math domain error");
    case MathFailure::Overflow:
    case MathFailure::FsumOverflow:
      return ScriptError::overflow();
    case MathFailure::FsumInfinities:
      return value_error("-inf + inf in fsum");
    case MathFailure::NegativeSigma:
      return value_error("sigma must be non-negative");
    case MathFailure::ProbabilityOutOfRange:
      return value_error("p must be in the range 0.0 < p < 1.0");
  }
  return ScriptError::other("unknown math failure");
}

MathResult gamma_f64(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x) || x > 0.0) return x;
    return std::unexpected(MathFailure::Domain);
  }
  if (x == 0.0) return std::unexpected(MathFailure::Domain);
  if (is_integral(x)) {
    if (x < 0.0) return std::unexpected(MathFailure::Domain);
    if (x <= 23.0) return factorials[static_cast<int>(x) - 1];
  }
  const double a = std::fabs(x);
  if (a < tiny_threshold) {
    const double r = 1.0 / x;
    if (std::isinf(r)) return std::unexpected(MathFailure::Overflow);
    return r;
  }
  if (a > gamma_overflow_bound) {
    if (x > 0.0) return std::unexpected(MathFailure::Overflow);
    // Underflows for every non-integer below -200: a zero whose sign is the
    // sign gamma has there.
    return 0.0 / sin_pi(x);
  }

  const double y = a + lanczos_g_minus_half;
  // The rounding error of that sum, subtracted in the order that keeps it exact.
  double z = a > lanczos_g_minus_half ? (y - a) - lanczos_g_minus_half : (y - lanczos_g_minus_half) - a;
  z = z * lanczos_g / y;

  double r = 0.0;
  if (x > 0.0) {
    r = lanczos_sum(a) / std::exp(y);
    r = r + z * r;
    if (a < gamma_power_split) {
      r = r * std::pow(y, a - 0.5);
    } else {
      // y^(a - 0.5) alone would overflow before the small factor applies.
      const double s = std::pow(y, a / 2.0 - 0.25);
      r = r * s;
      r = r * s;
    }
  } else {
    // Reflection: gamma(x) gamma(-x) = -pi / (x sin(pi x)).
    r = -pi / sin_pi(a) / a * std::exp(y) / lanczos_sum(a);
    r = r - z * r;
    if (a < gamma_power_split) {
      r = r / std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, a / 2.0 - 0.25);
      r = r / s;
      r = r / s;
    }
  }
  if (std::isinf(r)) return std::unexpected(MathFailure::Overflow);
  return r;
}

MathResult lgamma_f64(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x)) return x;
    return infinity;
  }
  if (is_integral(x) && x <= 2.0) {
    if (x <= 0.0) return std::unexpected(MathFailure::Domain);
    return 0.0;
  }
  const double a = std::fabs(x);
  if (a < tiny_threshold) return -std::log(a);

  double r = std::log(lanczos_sum(a)) - lanczos_g;
  r = r + (a - 0.5) * (std::log(a + lanczos_g - 0.5) - 1.0);
  if (x < 0.0) {
    // Reflection: |gamma(x)| = pi / (|sin(pi x)| a |gamma(a)|).
    r = log_pi - std::log(std::fabs(sin_pi(a))) - std::log(a) - r;
  }
  if (std::isinf(r)) return std::unexpected(MathFailure::Overflow);
  return r;
}

void FsumAccumulator::push_partial(double x) {
  if (!on_heap_ && count_ < inline_partials) {
    inline_[count_++] = x;
    return;
  }
  if (!on_heap_) {
    heap_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(count_));
    on_heap_ = true;
  }
  heap_.resize(count_);
  heap_.push_back(x);
  ++count_;
}

std::expected<void, MathFailure> FsumAccumulator::add(double item) {
  double x = item;
  double* const partials = this->partials();
  std::size_t kept = 0;
  for (std::size_t j = 0; j < count_; ++j) {
    double big = x;
    double small = partials[j];
    if (std::fabs(big) < std::fabs(small)) std::swap(big, small);
    const double hi = big + small;
    const double lo = small - (hi - big);
    if (lo != 0.0) partials[kept++] = lo;
    x = hi;
  }
  count_ = kept;
  if (x == 0.0) return {};
  if (std::isfinite(x)) {
    push_partial(x);
    return {};
  }
  // A non-finite running sum comes either from a non-finite item or from
  // finite items whose sum left the double range.
  if (std::isfinite(item)) return std::unexpected(MathFailure::FsumOverflow);
  if (std::isinf(item)) inf_sum_ += item;
  special_sum_ += item;
  count_ = 0;
  return {};
}

MathResult FsumAccumulator::sum() const {
  if (special_sum_ != 0.0) {
    if (std::isnan(inf_sum_)) return std::unexpected(MathFailure::FsumInfinities);
    return special_sum_;
  }
  const double* const partials = this->partials();
  double hi = 0.0;
  std::size_t n = count_;
  if (n > 0) {
    // Add the partials from the top down until the sum becomes inexact.
    double lo = 0.0;
    hi = partials[--n];
    while (n > 0) {
      const double x = hi;
      const double y = partials[--n];
      hi = x + y;
      lo = y - (hi - x);
      if (lo != 0.0) break;
    }
    // Rounding hi + lo to hi may have broken a tie to even while the partials
    // below push the exact sum past the halfway point: then round away.
    if (n > 0 && ((lo < 0.0 && partials[n - 1] < 0.0) || (lo > 0.0 && partials[n - 1] > 0.0))) {
      const double y = lo * 2.0;
      const double x = hi + y;
      if (y == x - hi) hi = x;
    }
  }
  return hi;
}

MathResult fsum_f64(std::span<const double> items) {
  FsumAccumulator accumulator;
  for (const double item : items) {
    if (auto added = accumulator.add(item); !added) return std::unexpected(added.error());
  }
  return accumulator.sum();
}

MathResult normal_inv_cdf_f64(double p, double mu, double sigma) {
  if (sigma < 0.0) return std::unexpected(MathFailure::NegativeSigma);
  if (p <= 0.0 || p >= 1.0) return std::unexpected(MathFailure::ProbabilityOutOfRange);

  // Wichura, M. J. (1988), Algorithm AS 241: The Percentage Points of the
  // Normal Distribution, Applied Statistics 37(3), 477-484 (PPND16).
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    const double num = (((((((2.50908'09287'30122'6727e+3 * r +
                              3.34305'75583'58812'8105e+4) * r +
                             6.72657'70927'00870'0853e+4) * r +
                            4.59219'53931'54987'1457e+4) * r +
                           1.37316'93765'50946'1125e+4) * r +
                          1.97159'09503'06551'4427e+3) * r +
                         1.33141'66789'17843'7745e+2) * r +
                        3.38713'28727'96366'6080e+0) * q;
    const double den = (((((((5.22649'52788'52854'5610e+3 * r +
                              2.87290'85735'72194'2674e+4) * r +
                             3.93078'95800'09271'0610e+4) * r +
                            2.12137'94301'58659'5867e+4) * r +
                           5.39419'60214'24751'1077e+3) * r +
                          6.87187'00749'20579'0830e+2) * r +
                         4.23133'30701'60091'1252e+1) * r +
                        1.0);
    const double x = num / den;
    return mu + x * sigma;
  }

  double r = q <= 0.0 ? p : 1.0 - p;
  r = std::sqrt(-std::log(r));
  double num = 0.0;
  double den = 0.0;
  if (r <= 5.0) {
    r = r - 1.6;
    num = (((((((7.74545'01427'83414'07640e-4 * r +
                 2.27238'44989'26918'45833e-2) * r +
                2.41780'72517'74506'11770e-1) * r +
               1.27045'82524'52368'38258e+0) * r +
              3.64784'83247'63204'60504e+0) * r +
             5.76949'72214'60691'40550e+0) * r +
            4.63033'78461'56545'29590e+0) * r +
           1.42343'71107'49683'57734e+0);
    den = (((((((1.05075'00716'44416'84324e-9 * r +
                 5.47593'80849'95344'94600e-4) * r +
                1.51986'66563'61645'71966e-2) * r +
               1.48103'97642'74800'74590e-1) * r +
              6.89767'33498'51000'04550e-1) * r +
             1.67638'48301'83803'84940e+0) * r +
            2.05319'16266'37758'82187e+0) * r +
           1.0);
  } else {
    r = r - 5.0;
    num = (((((((2.01033'43992'92288'13265e-7 * r +
                 2.71155'55687'43487'57815e-5) * r +
                1.24266'09473'88078'43860e-3) * r +
               2.65321'89526'57612'30930e-2) * r +
              2.96560'57182'85048'91230e-1) * r +
             1.78482'65399'17291'33580e+0) * r +
            5.46378'49111'64114'36990e+0) * r +
           6.65790'46435'01103'77720e+0);
    den = (((((((2.04426'31033'89939'78564e-15 * r +
                 1.42151'17583'16445'88870e-7) * r +
                1.84631'83175'10054'68180e-5) * r +
               7.86869'13114'56132'59100e-4) * r +
              1.48753'61290'85061'48525e-2) * r +
             1.36929'88092'27358'05310e-1) * r +
            5.99832'20655'58879'37690e-1) * r +
           1.0);
  }
  double x = num / den;
  if (q < 0.0) x = -x;
  return mu + x * sigma;
}

namespace {

// The norm of n magnitudes whose largest is max (finite, no NaN among them).
template <std::size_t n>
double scaled_norm(std::array<double, n> v, double max) {
  if (max == 0.0 || n <= 1) return max;
  int e = 0;
  std::frexp(max, &e);
  if (e < -1023) {
    // 2^-e would overflow: bring the values into the normal range first.
    // Both scalings are exact.
    constexpr double up = 0x1p1022;
    for (double& x : v) x *= up;
    return scaled_norm(v, max * up) * 0x1p-1022;
  }
  // Exact: max * scale lies in [0.5, 1).
  const double scale = std::ldexp(1.0, -e);
  // csum starts at 1 so that every addition below is a fast two-sum with the
  // larger operand first; frac1 gathers the low parts of the squares, frac2
  // the rounding errors of the additions.
  double csum = 1.0;
  double frac1 = 0.0;
  double frac2 = 0.0;
  for (double x : v) {
    x = x * scale;
    const double square_hi = x * x;
    const double square_lo = std::fma(x, x, -square_hi);
    const double t = csum + square_hi;
    const double error = (csum - t) + square_hi;
    csum = t;
    frac1 = frac1 + square_lo;
    frac2 = frac2 + error;
  }
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  // One Newton step on the residual sum - h^2, itself computed exactly in
  // two parts.
  const double minus_square_hi = -h * h;
  const double minus_square_lo = std::fma(-h, h, h * h);
  const double t = csum + minus_square_hi;
  const double error = (csum - t) + minus_square_hi;
  const double residual = (t - 1.0) + ((frac1 + minus_square_lo) + (frac2 + error));
  h = h + residual / (2.0 * h);
  return h / scale;
}

}  // namespace

double euclidean_norm_f64(double x, double y) {
  const std::array<double, 2> v = {std::fabs(x), std::fabs(y)};
  const bool nan_seen = std::isnan(v[0]) || std::isnan(v[1]);
  double max = 0.0;
  for (const double m : v) {
    if (m > max) max = m;  // false for a NaN, which never becomes the maximum
  }
  if (std::isinf(max)) return max;
  if (nan_seen) return not_a_number;
  return scaled_norm(v, max);
}

}  // namespace ov::rt
