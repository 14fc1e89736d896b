// Complex arithmetic and the Julia iteration of the still renderer, to the
// last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <quenvar/Main.h>

using quenvar::Complex;
using C = Complex<double>;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double pi = 3.141592653589793;

// Same value, NaN equal to NaN and the sign of zero compared too.
::testing::AssertionResult sameDouble(double expected, double actual) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (expected == actual && std::signbit(expected) == std::signbit(actual)) {
    return ::testing::AssertionSuccess();
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "expected %a (%.17g), got %a (%.17g)", expected, expected, actual,
                actual);
  return ::testing::AssertionFailure() << buf;
}

}  // namespace

TEST(StillComplexPower, ExamplesGoThroughLogAndExp) {
  struct Case {
    C x, y, expected;
  };
  const std::vector<Case> cases = {
      // The square through exp(2 log 3) is one ulp above 9.
      {{3.0, 0.0}, {2.0, 0.0}, {9.000000000000002, 0.0}},
      {{-2.0, 0.0}, {2.0, 0.0}, {4.0, -9.797174393178826e-16}},
      {{1.0, 1.0}, {2.0, 0.0}, {1.2246467991473532e-16, 2.0}},
      // A zero exponent gives 1 whatever the base.
      {{qnan, qnan}, {0.0, 0.0}, {1.0, 0.0}},
      {{0.0, 0.0}, {-0.0, 0.0}, {1.0, 0.0}},
      // A zero base, by the sign of the exponent's real part.
      {{0.0, -0.0}, {2.0, 0.0}, {0.0, 0.0}},
      {{0.0, 0.0}, {qnan, 1.0}, {0.0, 0.0}},
      {{0.0, 0.0}, {-1.0, 0.0}, {inf, 0.0}},
      {{0.0, 0.0}, {0.0, 1.0}, {qnan, qnan}},
      // An infinite base.
      {{inf, 1.0}, {2.0, 0.0}, {inf, 0.0}},
      {{1.0, -inf}, {qnan, 0.0}, {inf, 0.0}},
      {{-inf, 0.0}, {-2.0, 0.0}, {0.0, 0.0}},
      {{inf, 0.0}, {0.0, 3.0}, {qnan, qnan}},
      // A NaN part passes to the logarithm and gives NaN.
      {{qnan, 1.0}, {2.0, 0.0}, {qnan, qnan}},
      // A huge real base overflows: exp gives infinity and infinity * sin(0) is NaN.
      {{1e200, 0.0}, {2.0, 0.0}, {inf, qnan}},
  };
  for (const Case& c : cases) {
    C r = quenvar::complexPower(c.x, c.y);
    SCOPED_TRACE(std::to_string(c.x.re) + " " + std::to_string(c.x.im));
    EXPECT_TRUE(sameDouble(c.expected.re, r.re));
    EXPECT_TRUE(sameDouble(c.expected.im, r.im));
  }
}

TEST(StillComplexPower, IsNotTheProduct) {
  // Over a spread of bases the square through log/exp differs from z * z in
  // the low bits for many of them; a folded or rewritten power would not.
  int differs = 0;
  for (int i = 1; i <= 200; ++i) {
    double a = i * 0.0137;
    C r = quenvar::complexPower(C{a, 0.0}, C{2.0, 0.0});
    if (r.re != a * a) ++differs;
    // The exact sequence of operations, written out independently.
    double l = std::log(std::fabs(a));
    double e = std::exp(l * 2.0 - 0.0 * 0.0);
    EXPECT_TRUE(sameDouble(e * std::cos(l * 0.0 + 0.0 * 2.0), r.re));
  }
  EXPECT_GT(differs, 20);
}

TEST(StillComplexMagnitude, ScalesByTheBinaryExponent) {
  struct Case {
    C z;
    double expected;
  };
  const std::vector<Case> cases = {
      {{3.0, 4.0}, 5.0},
      {{-3.0, -4.0}, 5.0},
      {{0.0, 0.0}, 0.0},
      {{-0.0, -0.0}, 0.0},
      {{inf, 1.0}, inf},
      {{1.0, -inf}, inf},
      {{qnan, 1.0}, qnan},
      {{inf, qnan}, qnan},
      // Neither overflow nor underflow of the squares.
      {{std::ldexp(3.0, 600), std::ldexp(4.0, 600)}, std::ldexp(5.0, 600)},
      {{std::ldexp(3.0, -600), std::ldexp(4.0, -600)}, std::ldexp(5.0, -600)},
      {{1e308, 1e308}, 1.4142135623730951e308},
      // Subnormal parts are scaled up exactly.
      {{std::ldexp(3.0, -1074), std::ldexp(4.0, -1074)}, std::ldexp(5.0, -1074)},
      {{5e-324, 5e-324}, 5e-324},
      // A zero part has exponent 0, so its companion is never scaled up and
      // its square underflows.
      {{5e-324, 0.0}, 0.0},
      {{1e-170, 0.0}, 0.0},
      {{0.0, -1e-170}, 0.0},
      {{1e-150, 0.0}, 1e-150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.z.re) + " " + std::to_string(c.z.im));
    EXPECT_TRUE(sameDouble(c.expected, quenvar::complexMagnitude(c.z)));
  }
}

TEST(StillComplexMagnitude, BitLevelScalingEqualsFrexpAndLdexp) {
  // The double forms of the exponent and the scaling against frexp and
  // ldexp: random bit patterns (all exponents, subnormals, infinities and
  // NaNs alike), boundary values and every scale a magnitude can use.
  std::mt19937_64 rng(12345);
  std::vector<double> values = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308,
                                2.2250738585072009e-308, 1.7976931348623157e308, inf, -inf, qnan,
                                1.0, 0.75, 3.0, std::ldexp(1.0, -1073), std::ldexp(3.0, -1074)};
  for (int i = 0; i < 4000; ++i) values.push_back(std::bit_cast<double>(rng()));
  auto same = [](double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  };
  std::vector<int> scales = {0, 1, -1, 1022, 1023, 1024, 1073, 1074, 1075, 2257, 2300,
                             -1022, -1023, -1024, -1025, -1073, -1074, -1075, -1076, -2257, -2300};
  for (int i = 0; i < 200; ++i) scales.push_back(static_cast<int>(rng() % 4601) - 2300);
  for (double v : values) {
    ASSERT_EQ(quenvar::detail::binaryExponentPlain(v), quenvar::detail::binaryExponent(v)) << v;
    for (int j : scales) {
      ASSERT_TRUE(same(quenvar::detail::scaleByPowerOfTwoPlain(v, j),
                       quenvar::detail::scaleByPowerOfTwo(v, j)))
          << std::hexfloat << v << " " << j;
    }
  }
  // The whole magnitude against the generic form over long double-free
  // random parts: the plain steps written out.
  for (int i = 0; i < 20000; ++i) {
    C z{std::bit_cast<double>(rng()), std::bit_cast<double>(rng())};
    if (i % 2) z.im = std::ldexp(z.im, -static_cast<int>(rng() % 64));
    int k = std::max(quenvar::detail::binaryExponentPlain(z.re),
                     quenvar::detail::binaryExponentPlain(z.im));
    double sr = quenvar::detail::scaleByPowerOfTwoPlain(z.re, -k);
    double si = quenvar::detail::scaleByPowerOfTwoPlain(z.im, -k);
    double r = quenvar::detail::scaleByPowerOfTwoPlain(std::sqrt(sr * sr + si * si), k);
    ASSERT_TRUE(sameDouble(r, quenvar::complexMagnitude(z))) << std::hexfloat << z.re << " " << z.im;
  }
}

TEST(StillComplexPhase, FollowsTheSignTable) {
  struct Case {
    C z;
    double expected;
  };
  const std::vector<Case> cases = {
      {{-1.0, 0.0}, pi},
      {{-1.0, -0.0}, -pi},
      {{0.0, -1.0}, -1.5707963267948966},
      {{0.0, 1.0}, 1.5707963267948966},
      {{-0.0, 1.0}, 1.5707963267948966},
      {{-0.0, 0.0}, 0.0},
      {{0.0, -0.0}, 0.0},
      {{-0.0, -0.0}, 0.0},
      {{1.0, 1.0}, 0.7853981633974483},
      {{1.0, -0.0}, -0.0},
      {{-1.0, 1.0}, std::atan(1.0 / -1.0) + pi},
      {{-1.0, -1.0}, -(std::atan(1.0 / -1.0) + pi)},
      {{-2.0, 3.0}, std::atan(3.0 / -2.0) + pi},
      {{2.0, -3.0}, std::atan(-3.0 / 2.0)},
      {{inf, 1.0}, 0.0},
      {{-inf, 1.0}, pi},
      {{-inf, -1.0}, -pi},
      {{qnan, 1.0}, qnan},
      {{1.0, qnan}, qnan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.z.re) + " " + std::to_string(c.z.im));
    EXPECT_TRUE(sameDouble(c.expected, quenvar::complexPhase(c.z)));
  }
}

TEST(StillJuliaNum, CountIncludesTheStartPoint) {
  const C c{1.0, 1.0};
  C start = quenvar::juliaNum(c, 1, -0.0, 0.5);
  EXPECT_TRUE(sameDouble(-0.0, start.re));
  EXPECT_TRUE(sameDouble(0.5, start.im));
  EXPECT_EQ((C{1.0, 1.0}), quenvar::juliaNum(c, 2, 0.0, 0.0));
  EXPECT_EQ((C{1.0, 1.0}), quenvar::juliaNum(c, 2, -0.0, 0.0));
  // Counts below 1 are treated as 1.
  for (int64_t n : {0, -1, -1000}) {
    C z = quenvar::juliaNum(c, n, -0.0, 0.5);
    EXPECT_TRUE(sameDouble(-0.0, z.re)) << n;
    EXPECT_TRUE(sameDouble(0.5, z.im)) << n;
    EXPECT_EQ(z, quenvar::juliaNum(c, mpz_class(n), -0.0, 0.5));
  }
  // The third iterate by hand: each square through complexPower, then + c.
  C z2 = quenvar::complexPower(C{0.3, -0.2}, C{2.0, 0.0});
  z2 = {z2.re + c.re, z2.im + c.im};
  C z3 = quenvar::complexPower(z2, C{2.0, 0.0});
  z3 = {z3.re + c.re, z3.im + c.im};
  EXPECT_EQ(z3, quenvar::juliaNum(c, 3, 0.3, -0.2));
}

TEST(StillJuliaNum, MagnitudesOfTheBasicPresetsOrbit) {
  const std::vector<double> expected = {0.0, 1.4142135623730951, 3.1622776601683795,
                                        9.899494936611667, 97.00515450222225, 9408.979647124343};
  for (int64_t n = 1; n <= 6; ++n) {
    double m = quenvar::getJuliaNumFunc(C{1.0, 1.0}, n, 0.0, 0.0);
    EXPECT_TRUE(sameDouble(expected[static_cast<size_t>(n - 1)], m)) << n;
    // Machine and unbounded counts agree.
    EXPECT_TRUE(sameDouble(m, quenvar::getJuliaNumFunc(C{1.0, 1.0}, mpz_class(n), 0.0, 0.0)));
  }
}

TEST(StillJuliaNum, InfiniteAndOverflowingIterates) {
  const C c{1.0, 1.0};
  // An infinite part: the next iterate is +inf + c.im i.
  C z = quenvar::juliaNum(c, 2, inf, 0.0);
  EXPECT_TRUE(sameDouble(inf, z.re));
  EXPECT_TRUE(sameDouble(1.0, z.im));
  EXPECT_TRUE(sameDouble(inf, quenvar::getJuliaNumFunc(c, 3, inf, 0.0)));
  // A huge positive real iterate overflows to +inf + NaN i.
  EXPECT_TRUE(sameDouble(qnan, quenvar::getJuliaNumFunc(C{0.0, 0.0}, 2, 1e200, 0.0)));
}

namespace {

// The escape count by its definition: every iterate recomputed from the
// start point, up to the cap.
int64_t recomputedSteps(const C& c, double radius, double x, double y) {
  for (int64_t k = 1; k < quenvar::maxStepsCount; ++k) {
    if (quenvar::complexMagnitude(quenvar::juliaNum(c, k, x, y)) >= radius) return k;
  }
  return quenvar::maxStepsCount;
}

}  // namespace

TEST(StillJuliaSteps, FirstCountReachingTheRadius) {
  EXPECT_EQ(1, quenvar::getJuliaStepsFunc(C{1.0, 1.0}, 2.0, 2.0, 0.0));  // equality counts
  EXPECT_EQ(1, quenvar::getJuliaStepsFunc(C{0.0, 0.0}, 2.0, -5.0, 1.0));
  EXPECT_EQ(3, quenvar::getJuliaStepsFunc(C{1.0, 1.0}, 2.0, 0.0, 0.0));
  // Bounded orbits and NaN magnitudes stop at the cap.
  EXPECT_EQ(quenvar::maxStepsCount, quenvar::getJuliaStepsFunc(C{0.0, 0.0}, 2.0, 0.5, 0.0));
  EXPECT_EQ(quenvar::maxStepsCount, quenvar::getJuliaStepsFunc(C{qnan, 0.0}, 2.0, 0.5, 0.0));
  EXPECT_EQ(quenvar::maxStepsCount, quenvar::getJuliaStepsFunc(C{0.0, 0.0}, qnan, 0.5, 0.0));
}

TEST(StillJuliaSteps, RunningIterateGivesTheRecomputedCounts) {
  // The preset constants, whose orbits all escape, and one inside the main
  // cardioid, whose filled Julia set stops at the cap.
  struct Case {
    C c;
    bool hasBounded;
  };
  for (const Case& t : {Case{{-0.79, 0.15}, false}, Case{{0.28, 0.008}, false},
                        Case{{-0.12, 0.1}, true}}) {
    int bounded = 0;
    for (int j = 0; j < 800; j += 23) {
      for (int i = 0; i < 800; i += 23) {
        double x = -2.0 + 0.005 * i;
        double y = -2.0 + 0.005 * j;
        mpz_class k = quenvar::getJuliaStepsFunc(t.c, 2.0, x, y);
        if (k == quenvar::maxStepsCount) {
          ++bounded;
          continue;
        }
        EXPECT_EQ(k, recomputedSteps(t.c, 2.0, x, y)) << x << " " << y;
      }
    }
    EXPECT_EQ(t.hasBounded, bounded > 0) << t.c.re;
  }
  // A few bounded points: no recomputed iterate below the cap escapes.
  for (double x : {0.0, 0.1, -0.2}) {
    EXPECT_EQ(quenvar::maxStepsCount, recomputedSteps(C{-0.12, 0.1}, 2.0, x, 0.0));
    EXPECT_EQ(quenvar::maxStepsCount, quenvar::getJuliaStepsFunc(C{-0.12, 0.1}, 2.0, x, 0.0));
  }
}

TEST(StillJuliaSteps, PresetPicturesNeverReachTheCap) {
  // Every sample of the four Steps presets escapes below the cap, so their
  // pictures hold the exact first escape counts.
  for (const auto* f : {&quenvar::julSteps1Col(), &quenvar::julSteps2Col()}) {
    int64_t largest = 0;
    for (int j = 0; j < 800; ++j) {
      for (int i = 0; i < 800; ++i) {
        mpz_class k = f->func()(-2.0 + 0.005 * i, -2.0 + 0.005 * j);
        largest = std::max<int64_t>(largest, k.get_si());
      }
    }
    EXPECT_LT(largest, quenvar::maxStepsCount) << f->name();
  }
}
