#include "engine/core/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ov::core::float_repr;

TEST(FloatRepr, PythonLayout) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {123456789.0, "123456789.0"},
      {-2.5, "-2.5"},
      {std::ldexp(1.0, -1074), "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e-7, "1e-07"},
      {0.00123, "0.00123"},
      {123.45, "123.45"},
      {120.0, "120.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(float_repr(c.x), c.text) << c.text;
}
