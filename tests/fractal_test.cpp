#include "frames/Fractal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frames/Processing.h"
#include "product_squares.h"

using namespace quenvar;  // for platform:: and frames::

namespace {

using frames::escapeValue;
using frames::Julia;
using frames::juliaPixel;
using frames::Ordering;
using platform::RgbPixel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMin64 = -9223372036854775808.0;  // -2^63

Julia example() { return Julia{720, 1280, 0.5, -0.25, 0.001, 12, 5000, 1.0 / 7}; }

// ---- text form -------------------------------------------------------------

TEST(JuliaText, ExampleRecordAndPrecedence) {
  const std::string body =
      "Julia {height = 720, width = 1280, zoom = 0.5, cX = -0.25, cY = 1.0e-3, maxIter = 12, "
      "frame = 5000, sat = 0.14285714285714285}";
  EXPECT_EQ(frames::showJulia(example()), body);
  EXPECT_EQ(frames::showJulia(example(), 10), body);
  EXPECT_EQ(frames::showJulia(example(), 11), "(" + body + ")");
}

TEST(JuliaText, NegativeAndSpecialValuesHaveNoParentheses) {
  const Julia j{-1, 0, -0.0, kNaN, -kInf, -7, -360, kInf};
  EXPECT_EQ(frames::showJulia(j),
            "Julia {height = -1, width = 0, zoom = -0.0, cX = NaN, cY = -Infinity, "
            "maxIter = -7, frame = -360, sat = Infinity}");
}

TEST(JuliaText, List) {
  EXPECT_EQ(frames::showJuliaList({}), "[]");
  Julia other = example();
  other.frame = 1;
  EXPECT_EQ(frames::showJuliaList({example(), other}),
            "[" + frames::showJulia(example()) + "," + frames::showJulia(other) + "]");
}

// ---- equality and ordering -------------------------------------------------

// One setter per field, in declaration order, to vary a single field.
const std::vector<std::function<void(Julia&, double)>> kFieldSetters = {
    [](Julia& j, double v) { j.height = static_cast<int64_t>(v); },
    [](Julia& j, double v) { j.width = static_cast<int64_t>(v); },
    [](Julia& j, double v) { j.zoom = v; },
    [](Julia& j, double v) { j.cX = v; },
    [](Julia& j, double v) { j.cY = v; },
    [](Julia& j, double v) { j.maxIter = static_cast<int64_t>(v); },
    [](Julia& j, double v) { j.frame = static_cast<int64_t>(v); },
    [](Julia& j, double v) { j.sat = v; },
};

TEST(JuliaEquality, EveryFieldCounts) {
  EXPECT_TRUE(example() == example());
  EXPECT_FALSE(example() != example());
  for (size_t f = 0; f < kFieldSetters.size(); ++f) {
    Julia a = example(), b = example();
    kFieldSetters[f](a, 3);
    kFieldSetters[f](b, 4);
    EXPECT_FALSE(a == b) << "field " << f;
    EXPECT_TRUE(a != b) << "field " << f;
  }
}

TEST(JuliaEquality, IeeeDoubles) {
  Julia a = example(), b = example();
  a.cY = 0.0;
  b.cY = -0.0;
  EXPECT_TRUE(a == b);
  a.sat = kNaN;
  EXPECT_FALSE(a == a);  // NaN is unequal to itself
  EXPECT_TRUE(a != a);
}

TEST(JuliaOrdering, LexicographicByDeclarationOrder) {
  for (size_t f = 0; f < kFieldSetters.size(); ++f) {
    Julia a = example(), b = example();
    kFieldSetters[f](a, 3);
    kFieldSetters[f](b, 4);
    // A later field must not override an earlier one.
    if (f + 1 < kFieldSetters.size()) {
      kFieldSetters[f + 1](a, 9);
      kFieldSetters[f + 1](b, 1);
    }
    EXPECT_EQ(frames::compareJulia(a, b), Ordering::Less) << "field " << f;
    EXPECT_EQ(frames::compareJulia(b, a), Ordering::Greater) << "field " << f;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a <= b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= a);
    EXPECT_FALSE(a >= b);
    EXPECT_EQ(frames::maxJulia(a, b), b);
    EXPECT_EQ(frames::minJulia(a, b), a);
  }
  const Julia a = example();
  const Julia b = example();
  EXPECT_EQ(frames::compareJulia(a, b), Ordering::Equal);
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_EQ(&frames::maxJulia(a, b), &b);  // neither is less: max gives the second,
  EXPECT_EQ(&frames::minJulia(a, b), &a);  // min the first
}

TEST(JuliaOrdering, NanComparesGreaterButRelationsFollowLessThan) {
  Julia a = example(), b = example();
  a.zoom = kNaN;
  b.zoom = 1.0;
  EXPECT_EQ(frames::compareJulia(a, b), Ordering::Greater);
  EXPECT_EQ(frames::compareJulia(b, a), Ordering::Greater);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(b <= a);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(a >= b);
  EXPECT_EQ(&frames::maxJulia(a, b), &b);
  EXPECT_EQ(&frames::minJulia(a, b), &a);
  // NaN stops the comparison: a later smaller field does not make a < b.
  a.frame = 0;
  EXPECT_FALSE(a < b);
  // -0.0 and 0.0 are equal and go on to the next field.
  Julia c = example(), d = example();
  c.cX = -0.0;
  d.cX = 0.0;
  c.maxIter = 1;
  EXPECT_EQ(frames::compareJulia(c, d), Ordering::Less);
  EXPECT_TRUE(c < d);
}

// ---- the formulas both frame kernels share ---------------------------------

TEST(PixelFormulas, StartPoint) {
  // Column and row of a frame mapped to the plane; the halves of odd sizes
  // are floating-point halves, zoom 0 gives infinities and a NaN centre.
  const struct {
    int64_t index, size;
    double zoom, real, imag;
  } cases[] = {
      {0, 1280, 1.0, -1.5, -1.0},
      {640, 1280, 1.0, 0.0, 0.0},
      {960, 1280, 1.0, 0.75, 0.5},
      {0, 1280, 2.0, -0.75, -0.5},
      {2, 5, 1.0, -0.3, -0.2},
      {1, 3, 1.0, -0.5, -1.0 / 3.0},
      {0, 1, 1.0, -1.5, -1.0},
      {0, 1280, 0.0, -kInf, -kInf},
      {640, 1280, 0.0, kNaN, kNaN},
      {641, 1280, 0.0, kInf, kInf},
  };
  for (const auto& c : cases) {
    const double real = frames::startReal(c.index, c.size, c.zoom);
    const double imag = frames::startImag(c.index, c.size, c.zoom);
    if (std::isnan(c.real)) {
      EXPECT_TRUE(std::isnan(real) && std::isnan(imag)) << c.index << " of " << c.size;
      continue;
    }
    EXPECT_EQ(real, c.real) << c.index << " of " << c.size << " zoom " << c.zoom;
    EXPECT_EQ(imag, c.imag) << c.index << " of " << c.size << " zoom " << c.zoom;
    // A negative zoom negates the point exactly.
    EXPECT_EQ(frames::startReal(c.index, c.size, -c.zoom), -real);
    EXPECT_EQ(frames::startImag(c.index, c.size, -c.zoom), -imag);
  }
}

TEST(PixelFormulas, StopExponentAndEscapeCount) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(frames::logOfTwo(), 0.6931471805599453);
  const struct {
    double s;
    int64_t k;
  } stops[] = {{4.0, 1},   {16.0, 2},  {1.0, 0},  {0.25, -1},
               {std::numeric_limits<double>::max(), 512},
               {std::numeric_limits<double>::denorm_min(), -537},
               {0.0, kMin}, {-0.0, kMin}, {kInf, kMin}, {kNaN, kMin}, {-1.0, kMin}};
  for (const auto& c : stops) EXPECT_EQ(frames::stopExponent(c.s), c.k) << c.s;
  // n - k + 1 wraps: a point that never escapes and ends at s = 0 gets the
  // integer next to 2 - 2^63.
  EXPECT_EQ(frames::escapeCount(10, 1), 10);
  EXPECT_EQ(frames::escapeCount(1, kMin), kMin + 2);
  EXPECT_EQ(frames::escapeCount(-1, kMin), kMin);
}

TEST(PixelFormulas, EscapeColourClearsTheSignOfTheSine) {
  // sin(-1) and sin(4) are negative: without the absolute value the
  // brightness would be negative and the channels would wrap.
  for (double v : {1.0, -1.0, 4.0, 109.0, kMin64, 0.0}) {
    for (double hue : {0.0, 42.0, 359.0}) {
      const RgbPixel want = frames::hsvToRgb(hue, 0.8, std::fabs(std::sin(v)));
      EXPECT_EQ(frames::escapeColour(hue, 0.8, v), want) << v << " hue " << hue;
    }
  }
  EXPECT_EQ(frames::escapeColour(0.0, 1.0, -1.0), frames::escapeColour(0.0, 1.0, 1.0));
  EXPECT_EQ(frames::escapeColour(0.0, 0.0, 0.0), (RgbPixel{0, 0, 0}));
  EXPECT_EQ(frames::escapeColour(0.0, 0.0, kMin64), (RgbPixel{255, 255, 255}));
}

// ---- escape value ----------------------------------------------------------

struct EscapeCase {
  const char* what;
  double a0, b0, cX, cY;
  int64_t budget;
  double want;
};

TEST(EscapeValue, SpecialCases) {
  const EscapeCase cases[] = {
      // No iteration for budgets <= 1: N - k + 1 of the start point.
      {"budget 1, |z0| = 1", 1, 0, 0.3, 0.2, 1, 2},
      {"budget 0, |z0| = 1", 0, -1, 0.3, 0.2, 0, 1},
      {"budget -5, |z0| = 1", 1, 0, 0.3, 0.2, -5, -4},
      {"budget 1, |z0| = 1/2", 0.5, 0, 0.3, 0.2, 1, 3},
      // |z0| = 2 counts as escaped at once, k = 1: the value is the budget.
      {"|z0| = 2 on the real axis", 2, 0, 0.3, 0.2, 100, 100},
      {"|z0| = 2 on the imaginary axis", 0, -2, 0.3, 0.2, 100, 100},
      // One iteration to 2.25, s = 5.0625, k = round(log2 2.25) = 1.
      {"escape after one iteration", 1.5, 0, 0, 0, 10, 9},
      // A NaN s never escapes: n = 1 and k = -2^63.
      {"NaN start", kNaN, 0, 0, 0, 10, kMin64},
      {"NaN constant", 0.1, 0.1, kNaN, 0, 10, kMin64},
      {"NaN start, budget -1 (value wraps to -2^63)", kNaN, 0, 0, 0, -1, kMin64},
      // s = 0 at the end: k = -2^63, the value is the double nearest 2 - 2^63.
      {"centre stays at 0", 0, 0, 0, 0, 10, kMin64},
      {"iterates underflow to 0", 0.5, 0, 0, 0, 100, kMin64},
      {"s = 0, budget 0", 0, 0, 0, 0, 0, kMin64},
      // An infinite start escapes at once with k = -2^63.
      {"infinite start", -kInf, kInf, 0, 0, 7, kMin64},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(escapeValue(c.a0, c.b0, c.cX, c.cY, c.budget), c.want) << c.what;
  }
}

TEST(EscapeValue, NegatedStartPointGivesTheSameValue) {
  for (double a : {0.1, -0.37, 0.61, 1.2}) {
    for (double b : {0.05, -0.4, 0.33}) {
      EXPECT_EQ(escapeValue(a, b, -0.8, 0.156, 300), escapeValue(-a, -b, -0.8, 0.156, 300));
    }
  }
}

TEST(EscapeValue, SquaresArePowNotProducts) {
  // A start point whose square differs between pow and the product.
  volatile double a0 = -0x1.3d8750fa05437p+1;
  ASSERT_EQ(std::pow(a0, 2.0), 0x1.89d86611b257dp+2);
  EXPECT_EQ(frames::pixelSquare(a0), 0x1.89d86611b257dp+2);
  ASSERT_EQ(a0 * a0, 0x1.89d86611b257cp+2);
  EXPECT_EQ(escapeValue(a0, 0, 0, 0, 10), 10);  // escapes at once, k = 1

  // Pixel (606, 309) of a 1280 x 720 frame at zoom 1, c = (-0.8, 0.156): a
  // last-bit difference in an early square grows until the escape moves by
  // two iterations.
  const double a = -0x1.4666666666666p-4, b = -0x1.2222222222222p-3;
  EXPECT_EQ(escapeValue(a, b, -0.8, 0.156, 500), 109);
  EXPECT_EQ(testutil::escapeValueByProducts(a, b, -0.8, 0.156, 500), 111);
  EXPECT_EQ(juliaPixel(720, 1280, 1.0, -0.8, 0.156, 500, 0, 1.0, 606, 309),
            frames::hsvToRgb(0, 1.0, std::fabs(std::sin(109.0))));
  EXPECT_NE(frames::hsvToRgb(0, 1.0, std::fabs(std::sin(109.0))),
            frames::hsvToRgb(0, 1.0, std::fabs(std::sin(111.0))));
}

// ---- pixel colour ----------------------------------------------------------

TEST(JuliaPixel, StartPointMapping) {
  const double cX = -0.4, cY = 0.6, sat = 0.8;
  const int64_t budget = 200, frame = 42;
  auto expectStart = [&](int64_t h, int64_t w, double zoom, int64_t x, int64_t y, double a0,
                         double b0) {
    EXPECT_EQ(juliaPixel(h, w, zoom, cX, cY, budget, frame, sat, x, y),
              frames::hsvToRgb(42, sat, std::fabs(std::sin(escapeValue(a0, b0, cX, cY, budget)))))
        << w << "x" << h << " zoom " << zoom << " pixel " << x << "," << y;
  };
  expectStart(720, 1280, 1.0, 0, 0, -1.5, -1.0);  // top left
  expectStart(720, 1280, 2.0, 0, 0, -0.75, -0.5);
  expectStart(720, 1280, 1.0, 640, 360, 0, 0);  // centre
  expectStart(720, 1280, 1.0, 0, 360, -1.5, 0);
  // Odd sizes: the halves are floating-point halves (2.5 and 1.5).
  expectStart(3, 5, 1.0, 2, 1, -0.3, -1.0 / 3.0);
  const Julia j{720, 1280, 1.3, cX, cY, budget, frame, sat};
  for (int64_t x : {0, 17, 640, 1279}) {
    for (int64_t y : {0, 359, 719}) {
      EXPECT_EQ(frames::pixelAt(j, x, y), juliaPixel(720, 1280, 1.3, cX, cY, budget, frame, sat, x, y));
    }
  }
}

TEST(JuliaPixel, HueIsFloorModOfTheFrame) {
  // Zoom 0 gives the whole frame the brightness |sin(-2^63)|, so the colour
  // shows the hue alone.
  const double bright = std::fabs(std::sin(kMin64));
  ASSERT_EQ(bright, 0.9999303766734422);
  const struct {
    int64_t frame;
    double hue;
  } cases[] = {{0, 0}, {360, 0}, {-1, 359}, {725, 5}, {-360, 0}, {-725, 355}, {359, 359}};
  for (const auto& c : cases) {
    EXPECT_EQ(juliaPixel(720, 1280, 0.0, 0.1, 0.2, 30, c.frame, 1.0, 3, 5),
              frames::hsvToRgb(c.hue, 1.0, bright))
        << "frame " << c.frame;
  }
  EXPECT_NE(frames::hsvToRgb(0, 1.0, bright), frames::hsvToRgb(359, 1.0, bright));
  EXPECT_NE(frames::hsvToRgb(0, 1.0, bright), frames::hsvToRgb(5, 1.0, bright));
}

TEST(JuliaPixel, ZoomZeroIsOneColour) {
  const double bright = std::fabs(std::sin(kMin64));
  for (int64_t budget : {-1, 0, 1, 2, 50, 511}) {
    const RgbPixel want = frames::hsvToRgb(100, 0.6, bright);
    // Infinite coordinates, the NaN centre column and row, and the centre.
    for (int64_t x : {0, 639, 640, 641, 1279}) {
      for (int64_t y : {0, 359, 360, 361, 719}) {
        EXPECT_EQ(juliaPixel(720, 1280, 0.0, -0.8, 0.156, budget, 100, 0.6, x, y), want)
            << "budget " << budget << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(JuliaPixel, NegativeZoomEqualsPositiveZoom) {
  for (double zoom : {0.7, 1.0, 3.5}) {
    for (int64_t x = 0; x < 1280; x += 37) {
      for (int64_t y = 0; y < 720; y += 29) {
        EXPECT_EQ(juliaPixel(720, 1280, -zoom, -0.8, 0.156, 120, 7, 0.9, x, y),
                  juliaPixel(720, 1280, zoom, -0.8, 0.156, 120, 7, 0.9, x, y))
            << "zoom " << zoom << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
