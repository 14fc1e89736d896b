#include "frames/Processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quenvar;  // for platform:: and frames::

namespace {

using platform::RgbPixel;

struct HsvCase {
  double h, s, v;
  RgbPixel want;
};

void PrintTo(const HsvCase& c, std::ostream* os) {
  *os << "h=" << c.h << " s=" << c.s << " v=" << c.v;
}

class HsvTable : public ::testing::TestWithParam<HsvCase> {};

TEST_P(HsvTable, GivesExactChannels) {
  const HsvCase& c = GetParam();
  const RgbPixel got = frames::hsvToRgb(c.h, c.s, c.v);
  EXPECT_EQ(got.red, c.want.red);
  EXPECT_EQ(got.green, c.want.green);
  EXPECT_EQ(got.blue, c.want.blue);
  EXPECT_EQ(frames::hsvPixel(c.h, c.s, c.v), got);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Greys, HsvTable,
    ::testing::Values(
        // s = 0: every hue is grey; 127.5 goes to the even 128.
        HsvCase{0, 0, 0.5, {128, 128, 128}}, HsvCase{75, 0, 0.5, {128, 128, 128}},
        HsvCase{200, 0, 0.5, {128, 128, 128}}, HsvCase{359, 0, 0.5, {128, 128, 128}},
        // Ties to even: 0.5 -> 0, 2.5 -> 2, 126.5 -> 126.
        HsvCase{0, 0, 1.0 / 510, {0, 0, 0}}, HsvCase{0, 0, 5.0 / 510, {2, 2, 2}},
        HsvCase{0, 0, 253.0 / 510, {126, 126, 126}},
        // v = 0 is black whatever h and s are.
        HsvCase{0, 0, 0, {0, 0, 0}}, HsvCase{123, 0.7, 0, {0, 0, 0}},
        HsvCase{359, 1, 0, {0, 0, 0}}));

INSTANTIATE_TEST_SUITE_P(
    FullColours, HsvTable,
    ::testing::Values(HsvCase{0, 1, 1, {255, 0, 0}}, HsvCase{30, 1, 1, {255, 128, 0}},
                      HsvCase{60, 1, 1, {255, 255, 0}}, HsvCase{90, 1, 1, {128, 255, 0}},
                      HsvCase{120, 1, 1, {0, 255, 0}}, HsvCase{180, 1, 1, {0, 255, 255}},
                      HsvCase{240, 1, 1, {0, 0, 255}}, HsvCase{300, 1, 1, {255, 0, 255}},
                      HsvCase{359, 1, 1, {255, 0, 4}},
                      // Hues where h * (1 / 60) would differ from h / 60 in
                      // the last bit, enough to move a channel.
                      HsvCase{46, 1, 1, {255, 196, 0}}, HsvCase{62, 1, 1, {246, 255, 0}},
                      // Past the last sector: the last row with its own f.
                      HsvCase{360, 1, 1, {255, 0, 255}}, HsvCase{-30, 1, 1, {255, 0, 128}},
                      HsvCase{0, 0.5, 1, {255, 128, 128}},
                      HsvCase{100, 1.0 / 7, 0.5, {115, 128, 109}}));

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, HsvTable,
    ::testing::Values(
        // Channels wrap modulo 256 rather than clamp.
        HsvCase{0, 0, 2, {254, 254, 254}}, HsvCase{0, 2, 1, {255, 1, 1}},
        HsvCase{0, 1, kNaN, {0, 0, 0}}, HsvCase{0, kNaN, 1, {255, 0, 0}},
        // A NaN or infinite hue takes the last row with Q = NaN.
        HsvCase{kNaN, 0.5, 1, {255, 128, 0}}, HsvCase{kInf, 0.5, 1, {255, 128, 0}},
        HsvCase{-kInf, 0.5, 1, {255, 128, 0}},
        // A term of magnitude 2^63 or more, or infinite, gives 0.
        HsvCase{0, 0, 1e300, {0, 0, 0}}, HsvCase{0, 0, kInf, {0, 0, 0}}));

// Sector boundaries belong to the sector that starts there, with f = 0; a
// value between two sectors must use f, not a rounded sector.
TEST(HsvToRgb, SectorBoundariesStartTheirSector) {
  EXPECT_EQ(frames::hsvToRgb(60, 0.5, 1), (RgbPixel{255, 255, 128}));   // row 1: Q V P, Q = V
  EXPECT_EQ(frames::hsvToRgb(120, 0.5, 1), (RgbPixel{128, 255, 128}));  // row 2: P V T, T = P
  EXPECT_EQ(frames::hsvToRgb(180, 0.5, 1), (RgbPixel{128, 255, 255}));  // row 3: P Q V, Q = V
  EXPECT_EQ(frames::hsvToRgb(240, 0.5, 1), (RgbPixel{128, 128, 255}));  // row 4: T P V, T = P
  EXPECT_EQ(frames::hsvToRgb(300, 0.5, 1), (RgbPixel{255, 128, 255}));  // last: V P Q, Q = V
}

}  // namespace
