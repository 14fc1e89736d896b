// The fast frame kernel against the plain one: whole frames of the programme,
// squares and stops chosen where a shortcut could go wrong, and random points.
// Every comparison is bit for bit, on every instruction set this machine has.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frames/FastKernel.h"
#include "frames/Fractal.h"
#include "frames/Main.h"
#include "frames/Processing.h"
#include "frames/Section.h"
#include <quenvar/platform/image.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/toplevel.h>
#include <quenvar/platform/wrap.h>

#include "product_squares.h"

using namespace quenvar;  // for platform:: and frames::

namespace {

using frames::FrameKernel;
using frames::Julia;
using frames::KernelPath;
using platform::RgbPixel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<KernelPath> supportedPaths() {
  std::vector<KernelPath> paths;
  for (KernelPath p : {KernelPath::Scalar, KernelPath::Avx2, KernelPath::Avx512}) {
    if (frames::kernelPathSupported(p)) paths.push_back(p);
  }
  return paths;
}

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// Uses every processor for the duration of a test, then goes back to one.
class AllThreads {
 public:
  AllThreads() { platform::setThreadCount(platform::usableProcessorCount()); }
  ~AllThreads() { platform::setThreadCount(1); }
};

// The plain kernel: pixelAt at every slot, column by column.
std::vector<RgbPixel> literalFrame(const Julia& j) {
  std::vector<RgbPixel> out(static_cast<size_t>(j.width * j.height));
  platform::parallelFor(j.width, 4, [&](int64_t x0, int64_t x1) {
    for (int64_t x = x0; x < x1; ++x) {
      for (int64_t y = 0; y < j.height; ++y) {
        out[static_cast<size_t>(x * j.height + y)] = frames::pixelAt(j, x, y);
      }
    }
  });
  return out;
}

// The fast kernel in uneven chunks on the pool, so that chunks start in the
// middle of a column and share the colour cache across threads.
std::vector<RgbPixel> fastFrame(const Julia& j, KernelPath path) {
  const int64_t n = j.width * j.height;
  std::vector<RgbPixel> out(static_cast<size_t>(n));
  const FrameKernel kernel(j, path);
  platform::parallelFor(n, 3001, [&](int64_t b, int64_t e) {
    kernel.pixels(b, e, out.data() + b);
  });
  return out;
}

// The first differing slot, or -1.
int64_t firstDifference(const std::vector<RgbPixel>& a, const std::vector<RgbPixel>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t k = 0; k < a.size(); ++k) {
    if (!(a[k] == b[k])) return static_cast<int64_t>(k);
  }
  return -1;
}

// The records the programme renders for the wanted frames (the second render
// where a frame is rendered twice), taken from the real section loop.
std::map<int64_t, Julia> programmeRecords(const std::set<int64_t>& wanted) {
  std::map<int64_t, Julia> records;
  frames::mainSections([&](const Julia& j, int64_t frame, int64_t, bool) {
    if (wanted.count(frame) != 0) records.insert_or_assign(frame, j);
  });
  return records;
}

// ------------------------------------------------------------------ frames

TEST(FastKernelFrames, EqualToPixelAtOnWholeFramesOfTheProgramme) {
  // Depth 10 with c = -0 (iterates underflow), depth 10 moving c, a burst
  // frame of section 4, a zoom-0.0 frame, the deepest depth (466) with
  // cXstep 0.0008, and section 14 (c = -0 again, depth 466, shrinking zoom).
  // Frame 11500 has two pixels that squaring by a * a would change.
  const std::vector<int64_t> picks = {100, 300, 4600, 6559, 11500, 13390, 14121};
  const std::map<int64_t, Julia> records =
      programmeRecords(std::set<int64_t>(picks.begin(), picks.end()));
  ASSERT_EQ(records.size(), picks.size());
  EXPECT_EQ(records.at(100).maxIter, 10);
  EXPECT_EQ(records.at(6559).zoom, 0.0);
  EXPECT_EQ(records.at(13390).maxIter, 466);

  AllThreads threads;
  for (int64_t frame : picks) {
    const Julia& j = records.at(frame);
    const std::vector<RgbPixel> literal = literalFrame(j);
    for (KernelPath path : supportedPaths()) {
      const int64_t diff = firstDifference(literal, fastFrame(j, path));
      EXPECT_EQ(diff, -1) << "frame " << frame << " on " << frames::kernelPathName(path)
                          << ", first differing slot " << diff << " " << frames::showJulia(j);
    }
  }
}

TEST(FastKernelFrames, PixelsThatTheLastBitOfASquareDecides) {
  // One-pixel frames whose start point has a square where pow and the product
  // differ, with c placed so that the next point's s straddles 4.0 by that
  // bit: the plain kernel and a product-only kernel disagree on the pixel.
  const std::vector<Julia> cases = {
      {1, 1, 0x1.d7e2c70a759ap-1, -0x1.1612181cee28cp-2, -0x1.ee85bc8c3cf99p+0, 3, 0, 1.0},
      {1, 1, 0x1.247ff8a7f368ap+0, 0x1.f0a420277da88p-3, -0x1.656015aadd90ap-1, 3, 0, 1.0},
      {1, 1, 0x1.ddcfc2ce321b4p-1, -0x1.e1da7464bbd78p-3, -0x1.d83c6a9919a25p+0, 3, 0, 1.0},
      {1, 1, 0x1.fc2a0018f6164p-1, -0x1.1a63bbef3d5cp-4, -0x1.7209d711f748dp+0, 3, 0, 1.0},
      {1, 1, 0x1.0f497f69112e5p+0, 0x1.63f80b579db7p-4, -0x1.1248df9423391p+0, 3, 0, 1.0},
      {1, 1, 0x1.18c950a9ea331p+0, 0x1.499e65f1faf78p-3, -0x1.c996b897c593fp-1, 3, 0, 1.0},
  };
  for (const Julia& j : cases) {
    const double a0 = frames::startReal(0, j.width, j.zoom);
    const double b0 = frames::startImag(0, j.height, j.zoom);
    const double literal = frames::escapeValue(a0, b0, j.cX, j.cY, j.maxIter);
    ASSERT_NE(literal, testutil::escapeValueByProducts(a0, b0, j.cX, j.cY, j.maxIter));  // the premise
    EXPECT_EQ(frames::fastEscapeValue(a0, b0, j.cX, j.cY, j.maxIter), literal);
    for (KernelPath path : supportedPaths()) {
      RgbPixel p;
      FrameKernel(j, path).pixels(0, 1, &p);
      EXPECT_EQ(p, frames::pixelAt(j, 0, 0)) << frames::kernelPathName(path) << " "
                                            << frames::showJulia(j);
    }
  }
}

TEST(FastKernelFrames, NegativeZoomAndOddShapes) {
  const std::map<int64_t, Julia> records = programmeRecords({4600});
  Julia negative = records.at(4600);
  negative.zoom = -negative.zoom;
  // Shapes whose columns do not fill the vector lanes evenly, a single row and
  // a single column, a zero budget, a huge NaN-and-infinity frame of zoom 0.
  const std::vector<Julia> cases = {
      negative,
      {37, 53, 0.7, -0.8, 0.156, 200, 12, 0.3},
      {1, 301, 1.3, 0.285, 0.01, 150, 359, 1.0},
      {301, 1, 1.3, 0.285, 0.01, 150, -1, 0.5},
      {45, 80, 0.5, 0.1, 0.2, 0, 7, 0.25},
      {45, 80, 0.5, 0.1, 0.2, -5, 7, 0.25},
      {45, 80, 0.0, 0.3, 0.4, 60, 725, 0.9},
      {45, 80, 0.4, kNaN, 0.4, 60, 1, 0.9},
      {4, 9, 0.4, kNaN, 0.4, 100000, 1, 0.9},  // NaN stops at n = 1, seen in the colour
      {45, 80, kInf, 0.3, 0.4, 60, 1, 0.9},
      {45, 80, 1e-300, 0.3, 0.4, 60, 1, 0.9},
      {45, 80, 1e300, 0.3, 0.4, 60, 1, 0.9},
      {45, 80, 0.8, 0.0, 0.0, 3000, 1, 0.9},  // c = 0: iterates underflow to 0
      {45, 80, 0.05, 1.0, 1.0, int64_t{1} << 23, 1, 0.9},  // no colour cache
  };
  AllThreads threads;
  for (const Julia& j : cases) {
    const std::vector<RgbPixel> literal = literalFrame(j);
    for (KernelPath path : supportedPaths()) {
      const int64_t diff = firstDifference(literal, fastFrame(j, path));
      EXPECT_EQ(diff, -1) << frames::kernelPathName(path) << ", first differing slot " << diff
                          << " " << frames::showJulia(j);
    }
  }
}

TEST(FastKernelFrames, ChunksAnywhereInTheFrame) {
  const Julia j{720, 1280, 0.9, -0.70176, -0.3842, 80, 4000, 0.6};
  for (KernelPath path : supportedPaths()) {
    const FrameKernel kernel(j, path);
    for (auto [first, end] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 1}, {719, 722}, {5, 5}, {9, 4}, {1280 * 720 - 3, 1280 * 720}, {355000, 356441}}) {
      std::vector<RgbPixel> out(static_cast<size_t>(std::max<int64_t>(0, end - first)));
      kernel.pixels(first, end, out.data());
      for (int64_t k = first; k < end; ++k) {
        ASSERT_EQ(out[static_cast<size_t>(k - first)], frames::pixelAt(j, k / 720, k % 720))
            << frames::kernelPathName(path) << " slot " << k;
      }
    }
  }
}

TEST(FastKernelFrames, ColourOfEveryIntegerEscapeValue) {
  const Julia j{720, 1280, 0.5, 0.1, 0.2, 466, 5000, 3.0 / 7.0};
  const FrameKernel kernel(j);
  const double hue = frames::frameHue(j.frame);
  const std::vector<int64_t> ws = {-2000, -600, -1, 0, 1, 2, 465, 466, 1066, 1067, 5000,
                                   std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::min() + 467,
                                   std::numeric_limits<int64_t>::max()};
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the cache
    for (int64_t w : ws) {
      EXPECT_EQ(kernel.colourOf(w), frames::escapeColour(hue, j.sat, static_cast<double>(w))) << w;
    }
  }
}

// ------------------------------------------------------------------ squares

// An odd m in [2^52, 2^52 * sqrt 2) whose square's 52 dropped bits are
// 2^51 + d: the product of m * 2^-52 with itself then lies d / 2^52 ulp from
// a rounding midpoint. d must be 1 modulo 8; the roots come from lifting the
// square root of 2^51 + d modulo growing powers of two.
std::vector<uint64_t> nearMidpointMantissas(int64_t d) {
  const uint64_t t = (uint64_t{1} << 51) + static_cast<uint64_t>(d);
  const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << 52) - 1;
  uint64_t x = 1;
  for (int i = 3; i < 52; ++i) {
    const unsigned __int128 sq = static_cast<unsigned __int128>(x) * x;
    if (((sq ^ t) >> i & 1) != 0) x += uint64_t{1} << (i - 1);
  }
  std::vector<uint64_t> found;
  const uint64_t low = x & ((uint64_t{1} << 51) - 1);
  for (uint64_t r : {low, (uint64_t{1} << 51) - low}) {
    const uint64_t m = (uint64_t{1} << 52) + r;
    const unsigned __int128 sq = static_cast<unsigned __int128>(m) * m;
    if ((sq >> 105) == 0 && (sq & mask) == t) found.push_back(m);
  }
  return found;
}

void expectSquareLikePow(double a) {
  const double expect = std::pow(a, 2.0);
  EXPECT_EQ(bits(frames::fastSquare(a)), bits(expect)) << std::hexfloat << a;
}

TEST(FastSquare, TheKnownCaseWherePowAndTheProductDiffer) {
  const double a = -0x1.3d8750fa05437p+1;
  ASSERT_NE(std::pow(a, 2.0), a * a);  // the premise: the library rounds the other way
  EXPECT_EQ(frames::fastSquare(a), 0x1.89d86611b257dp+2);
}

TEST(FastSquare, ProductsNearARoundingMidpoint) {
  // From a hair off the midpoint out to well inside the safe zone, on both
  // sides of the midpoint, for magnitudes inside and outside the fast range.
  int64_t tested = 0;
  int64_t differing = 0;
  for (int64_t base : {int64_t{1}, int64_t{1} << 20, int64_t{1} << 30, int64_t{1} << 40,
                       int64_t{1} << 44, int64_t{1} << 45, int64_t{1} << 46, int64_t{1} << 47,
                       int64_t{1} << 48, int64_t{1} << 49, int64_t{1} << 50}) {
    for (int64_t sign : {1, -1}) {
      for (int64_t step = 0; step < 64; ++step) {
        int64_t d = sign * (base + step * 8 * 977);
        d -= platform::floorMod(d - 1, 8);  // 1 modulo 8
        for (uint64_t m : nearMidpointMantissas(d)) {
          for (int scale : {0, 1, -1, 2, -7, 15, -31, 31, 32, -32, -33, 40, -100, -300, -479,
                            -480, -481, -540, -600, 500}) {
            for (double s : {1.0, -1.0}) {
              const double a = s * std::ldexp(static_cast<double>(m), scale - 52);
              expectSquareLikePow(a);
              ++tested;
              // pow lands on one of the two doubles around the exact square.
              const double p = a * a;
              const double pw = std::pow(a, 2.0);
              const double err = std::fma(a, a, -p);
              if (pw != p) {
                ++differing;
                EXPECT_EQ(pw, std::nextafter(p, err > 0 ? kInf : 0.0)) << std::hexfloat << a;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(tested, 10000);
  EXPECT_GT(differing, 100);  // the set really holds the hard cases
}

TEST(FastSquare, SpecialValuesAndTheEdgesOfTheFastRange) {
  const double denormMin = std::numeric_limits<double>::denorm_min();
  for (double a : {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 3.0, kInf, -kInf, kNaN, -kNaN, denormMin,
                   -denormMin, 1e-160, 1e-155, 1.5e154, 1.3407807929942596e154,
                   1.3407807929942597e154, 1e200, -1e300, std::sqrt(2.0), 0x1p-32, 0x1.fffffffffffffp-33,
                   0x1p+32, 0x1.fffffffffffffp+31, 0x1.0000000000001p+32, 0x1.6a09e667f3bcdp-1,
                   0x1p-480, 0x1.0000000000001p-480, 0x1p-540, 0x1.6a09e667f3bcdp-538, 0x1p-537,
                   0x1p-1000}) {
    for (double v : {a, std::nextafter(a, 0.0), std::nextafter(a, kInf)}) {
      expectSquareLikePow(v);
      expectSquareLikePow(-v);
    }
  }
}

TEST(FastSquare, RandomValuesOfEveryMagnitude) {
  std::mt19937_64 rng(20261231);
  for (int i = 0; i < 2000000; ++i) {
    const uint64_t u = rng();
    // Mostly the magnitudes the iteration meets, some from the whole range.
    const uint64_t exponent = (i % 4 < 2) ? ((u >> 52) & 0x7ff) : 1023 - 40 + (u >> 58);
    const uint64_t sign = (i & 1) == 0 ? 0 : uint64_t{1} << 63;
    expectSquareLikePow(
        std::bit_cast<double>(sign | (exponent << 52) | (u & ((uint64_t{1} << 52) - 1))));
    if (HasFailure()) return;
  }
}

// ------------------------------------------------------------------ stops

TEST(FastStopExponent, NearOddAndEvenPowersOfTwo) {
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    for (double s : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf), p * (1 + 0x1p-40),
                     p * (1 + 0x1p-32), p * (1 + 0x1p-31), p * (1 - 0x1p-33), p * (1 - 0x1p-32),
                     p * (1 - 0x1p-41), p * 1.5, p * std::sqrt(2.0)}) {
      ASSERT_EQ(frames::fastStopExponent(s), frames::stopExponent(s)) << std::hexfloat << s;
    }
    for (uint64_t m = 0; m < 64; ++m) {
      const double up = std::bit_cast<double>(bits(p) + m * 977);
      const double down = std::bit_cast<double>(bits(p) - m * 977);
      ASSERT_EQ(frames::fastStopExponent(up), frames::stopExponent(up)) << std::hexfloat << up;
      ASSERT_EQ(frames::fastStopExponent(down), frames::stopExponent(down)) << std::hexfloat << down;
    }
  }
}

TEST(FastStopExponent, ZeroInfinityNaNAndNegative) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(frames::fastStopExponent(0.0), kMin);
  EXPECT_EQ(frames::fastStopExponent(-0.0), kMin);
  EXPECT_EQ(frames::fastStopExponent(kInf), kMin);
  EXPECT_EQ(frames::fastStopExponent(kNaN), kMin);
  EXPECT_EQ(frames::fastStopExponent(-1.0), kMin);
  EXPECT_EQ(frames::fastStopExponent(4.0), 1);
  EXPECT_EQ(frames::fastStopExponent(2.0), frames::stopExponent(2.0));
  EXPECT_EQ(frames::fastStopExponent(std::numeric_limits<double>::max()), 512);
}

// ------------------------------------------------------------------ points

void expectEscapeLikeLiteral(double a0, double b0, double cX, double cY, int64_t n) {
  const double expect = frames::escapeValue(a0, b0, cX, cY, n);
  ASSERT_EQ(bits(frames::fastEscapeValue(a0, b0, cX, cY, n)), bits(expect))
      << std::hexfloat << "(" << a0 << ", " << b0 << ") c = (" << cX << ", " << cY
      << ") budget " << n;
}

TEST(FastEscapeValue, SpecialPointsAndBudgets) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (int64_t n : {kMin, int64_t{-5}, int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3},
                    int64_t{466}, int64_t{100000}}) {
    for (double a0 : {0.0, -0.0, 1.0, 2.0, -2.0, 0.3, kNaN, kInf, -kInf, 1e-200, 1e200}) {
      for (double b0 : {0.0, -0.0, 0.5, kNaN, kInf, -1e-320}) {
        expectEscapeLikeLiteral(a0, b0, 0.285, 0.01, n);
        expectEscapeLikeLiteral(a0, b0, -0.0, -0.0, n);
        expectEscapeLikeLiteral(a0, b0, kNaN, 0.0, n);
      }
    }
  }
  // A NaN point stops with n = 1 however large the budget (the plain kernel
  // would iterate for ages), giving 2 - k wrapped.
  EXPECT_EQ(frames::fastEscapeValue(kNaN, 0.0, 0.1, 0.1, kMax),
            static_cast<double>(platform::wrapSub(2, kMin)));
}

TEST(FastEscapeValue, RandomPointsAndConstants) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> point(-2.2, 2.2);
  std::uniform_real_distribution<double> constant(-1.0, 1.0);
  std::uniform_int_distribution<int64_t> budget(1, 60);
  AllThreads threads;
  // Seeds are drawn up front so that the result does not depend on the split.
  constexpr int64_t kPoints = 3000000;
  std::vector<uint64_t> seeds(64);
  for (auto& s : seeds) s = rng();
  platform::parallelFor(64, 1, [&](int64_t b, int64_t e) {
    for (int64_t part = b; part < e; ++part) {
      std::mt19937_64 local(seeds[static_cast<size_t>(part)]);
      for (int64_t i = 0; i < kPoints / 64; ++i) {
        const double a0 = point(local);
        const double b0 = point(local);
        const double cX = constant(local);
        const double cY = constant(local);
        const int64_t n = budget(local);
        const double expect = frames::escapeValue(a0, b0, cX, cY, n);
        if (bits(frames::fastEscapeValue(a0, b0, cX, cY, n)) != bits(expect)) {
          ADD_FAILURE() << std::hexfloat << "(" << a0 << ", " << b0 << ") c = (" << cX << ", "
                        << cY << ") budget " << n;
          return;
        }
      }
    }
  });
}

TEST(FastKernelFrames, OrbitsThatSettleIntoACycle) {
  // Points that end on a fixed point or a cycle of doubles are cut short by
  // the fast kernel; the budget's phase in the cycle decides the stop.
  // c = -1: the cycle 0, -1; c = -0.1: a fixed point; the "rabbit": period 3;
  // c = 0: everything inside the unit circle falls to 0.
  const std::vector<std::pair<double, double>> constants = {
      {-1.0, 0.0}, {-0.1, 0.0}, {-0.12256, 0.74486}, {0.0, 0.0}, {-0.0, -0.0}, {-0.75, 0.05}};
  AllThreads threads;
  for (const auto& [cX, cY] : constants) {
    for (int64_t budget : {999, 1000, 1001, 1002, 2503}) {
      const Julia j{7, 9, 0.6, cX, cY, budget, 77, 0.7};
      const std::vector<RgbPixel> literal = literalFrame(j);
      for (KernelPath path : supportedPaths()) {
        const int64_t diff = firstDifference(literal, fastFrame(j, path));
        EXPECT_EQ(diff, -1) << frames::kernelPathName(path) << ", first differing slot " << diff
                            << " " << frames::showJulia(j);
      }
    }
  }
}

TEST(FastKernelFrames, ACycleWithTheLargestBudgetEndsAtOnce) {
  // Every point near 0 falls into the cycle 0, -1 of c = -1 and never
  // escapes, so only the phase of the budget counts: 2^63 - 1 stops where
  // 2001 does, 2^63 - 2 where 2000 does. The plain kernel would need 2^63
  // steps for it.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (auto [huge, small] : {std::pair<int64_t, int64_t>{kMax, 2001}, {kMax - 1, 2000}}) {
    const Julia j{16, 24, 1000.0, -1.0, 0.0, huge, 5, 1.0};
    Julia reference = j;
    reference.maxIter = small;
    const std::vector<RgbPixel> literal = literalFrame(reference);
    for (KernelPath path : supportedPaths()) {
      EXPECT_EQ(firstDifference(literal, fastFrame(j, path)), -1) << frames::kernelPathName(path);
    }
    EXPECT_EQ(frames::fastEscapeValue(0.0, 0.0, -1.0, 0.0, huge),
              frames::escapeValue(0.0, 0.0, -1.0, 0.0, small));
  }
}

TEST(FastKernelFrames, RandomSmallFrames) {
  // A few million random points through the vector paths: small frames with
  // random zoom, constant, budget and odd sizes.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Julia> cases;
  for (int i = 0; i < 1200; ++i) {
    Julia j{};
    j.height = 20 + static_cast<int64_t>(rng() % 30);
    j.width = 20 + static_cast<int64_t>(rng() % 60);
    j.zoom = std::pow(10.0, -1.0 + 2.5 * unit(rng)) * ((rng() & 7) == 0 ? -1.0 : 1.0);
    j.cX = 2.0 * unit(rng) - 1.0;
    j.cY = 2.0 * unit(rng) - 1.0;
    j.maxIter = static_cast<int64_t>(rng() % 80);
    j.frame = static_cast<int64_t>(rng() % 1000) - 100;
    j.sat = unit(rng);
    cases.push_back(j);
  }
  AllThreads threads;
  int64_t points = 0;
  for (const Julia& j : cases) {
    const std::vector<RgbPixel> literal = literalFrame(j);
    points += j.width * j.height;
    for (KernelPath path : supportedPaths()) {
      const int64_t diff = firstDifference(literal, fastFrame(j, path));
      ASSERT_EQ(diff, -1) << frames::kernelPathName(path) << ", first differing slot " << diff
                          << " " << frames::showJulia(j);
    }
  }
  EXPECT_GT(points, 1000000);
}

}  // namespace
