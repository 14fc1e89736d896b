#include "frames/DrawBitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frames/Circle.h"
#include <quenvar/platform/error.h>
#include <quenvar/platform/wrap.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform:: and frames::

namespace {

using frames::ringPoints;

// The flags as the plain definition states them: every cell scanned against
// the whole band, in band order, with samePoint.
std::vector<uint8_t> ringPointsByScan(int64_t n, int64_t m, int64_t a, int64_t b) {
  if (n < 1 || m < 1) return {};
  std::vector<frames::Point> band;
  const int64_t lo = a - (b >> 1), hi = a + (b >> 1);
  for (int64_t r = lo; r <= hi; ++r) {
    for (const frames::Point& p : frames::circlePoints(n >> 1, m >> 1, r)) band.push_back(p);
  }
  std::vector<uint8_t> flags;
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j < m; ++j) {
      uint8_t hit = 0;
      for (const frames::Point& p : band) {
        if (frames::samePoint({i, j}, p)) {
          hit = 1;
          break;
        }
      }
      flags.push_back(hit);
    }
  }
  return flags;
}

std::set<std::pair<int64_t, int64_t>> setCells(const std::vector<uint8_t>& flags, int64_t m) {
  std::set<std::pair<int64_t, int64_t>> out;
  for (size_t k = 0; k < flags.size(); ++k) {
    EXPECT_LE(flags[k], 1) << "flags are 0 or 1";
    if (flags[k]) out.emplace(static_cast<int64_t>(k) / m, static_cast<int64_t>(k) % m);
  }
  return out;
}

TEST(RingPoints, SmallCircle) {
  const std::vector<uint8_t> flags = ringPoints(5, 5, 1, 0);
  ASSERT_EQ(flags.size(), 25u);
  std::vector<size_t> set;
  for (size_t k = 0; k < flags.size(); ++k) {
    if (flags[k]) set.push_back(k);
  }
  EXPECT_EQ(set, (std::vector<size_t>{7, 11, 13, 17}));
  // n = 5, m = 4 puts the centre at (2, 2): position 2 * 4 + 2.
  EXPECT_EQ(setCells(ringPoints(5, 4, 0, 0), 4), (std::set<std::pair<int64_t, int64_t>>{{2, 2}}));
}

TEST(RingPoints, EmptyExtentsAndEmptyBands) {
  for (auto [n, m] : std::vector<std::pair<int64_t, int64_t>>{{0, 5}, {-3, 5}, {5, 0}, {5, -1}, {0, 0}, {-2, -2}}) {
    EXPECT_TRUE(ringPoints(n, m, 1, 0).empty()) << n << " x " << m;
  }
  // Any negative thickness leaves the band empty.
  for (int64_t a : {-5, 0, 1, 2, 100}) {
    EXPECT_EQ(ringPoints(4, 3, a, -1), std::vector<uint8_t>(12, 0)) << "a = " << a;
    EXPECT_EQ(ringPoints(4, 3, a, INT64_MIN), std::vector<uint8_t>(12, 0)) << "a = " << a;
  }
}

TEST(RingPoints, ThicknessZeroAndOneAgree) {
  for (int64_t a : {-3, 0, 1, 2, 5, 9}) {
    EXPECT_EQ(ringPoints(13, 8, a, 0), ringPoints(13, 8, a, 1)) << "a = " << a;
  }
}

TEST(RingPoints, SameFlagsAsTheScan) {
  for (int64_t n = 0; n <= 9; ++n) {
    for (int64_t m = -1; m <= 9; ++m) {
      for (int64_t a = -6; a <= 9; ++a) {
        for (int64_t b = -2; b <= 5; ++b) {
          ASSERT_EQ(ringPoints(n, m, a, b), ringPointsByScan(n, m, a, b))
              << n << " " << m << " " << a << " " << b;
        }
      }
    }
  }
  std::mt19937_64 rng(20261231);
  for (int k = 0; k < 40; ++k) {
    const int64_t n = 1 + static_cast<int64_t>(rng() % 48), m = 1 + static_cast<int64_t>(rng() % 48);
    const int64_t a = static_cast<int64_t>(rng() % 90) - 30, b = static_cast<int64_t>(rng() % 24) - 3;
    ASSERT_EQ(ringPoints(n, m, a, b), ringPointsByScan(n, m, a, b)) << n << " " << m << " " << a << " " << b;
  }
}

TEST(RingPoints, FrameSizedBands) {
  // All 107 radii negative: two arms of axis points at distances 53 ... 159.
  std::set<std::pair<int64_t, int64_t>> want;
  for (int64_t d = 53; d <= 159; ++d) {
    want.insert({640, 360 + d});
    want.insert({640, 360 - d});
    want.insert({640 + d, 360});
    want.insert({640 - d, 360});
  }
  ASSERT_EQ(want.size(), 428u);
  const std::vector<uint8_t> neg = ringPoints(1280, 720, -106, 106);
  ASSERT_EQ(neg.size(), 921600u);
  EXPECT_EQ(setCells(neg, 720), want);

  // Arms from 586 to 692: only the left and right arms reach into the grid.
  std::set<std::pair<int64_t, int64_t>> arms;
  for (int64_t x = 0; x <= 54; ++x) arms.insert({x, 360});
  for (int64_t x = 1226; x <= 1279; ++x) arms.insert({x, 360});
  EXPECT_EQ(setCells(ringPoints(1280, 720, -639, 106), 720), arms);

  // The smallest radius 801 passes every corner: nothing inside.
  EXPECT_EQ(ringPoints(1280, 720, 854, 106), std::vector<uint8_t>(921600, 0));

  // Radii -52 ... 54: the centre is flagged by radius 0.
  EXPECT_EQ(ringPoints(1280, 720, 1, 106)[640 * 720 + 360], 1);
}

TEST(RingPoints, AbsurdGridIsAClearError) {
  EXPECT_THROW(ringPoints(INT64_MAX, INT64_MAX, 0, 0), platform::Error);
  EXPECT_THROW(ringPoints(int64_t{1} << 40, int64_t{1} << 40, 0, 0), platform::Error);
}

// ---- test picture ----------------------------------------------------------

// Runs the test from a temporary directory and returns to the old one; CTest
// runs every test in its own process, so the change stays local.
class TestPicture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir("test", 0777), 0); }

  // Black pixels of the written picture, as (column, row).
  std::set<std::pair<int64_t, int64_t>> blackPixels(int64_t size) {
    const testutil::DecodedPng png = testutil::decodePng("test/TEST.png");
    EXPECT_EQ(png.width, size);
    EXPECT_EQ(png.height, size);
    std::set<std::pair<int64_t, int64_t>> out;
    for (int64_t y = 0; y < png.height; ++y) {
      for (int64_t x = 0; x < png.width; ++x) {
        const uint8_t r = png.r(x, y), g = png.g(x, y), b = png.b(x, y);
        EXPECT_TRUE((r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255))
            << "pixel " << x << "," << y;
        if (r == 0) out.insert({x, y});
      }
    }
    return out;
  }

  testutil::InTempDir here_;
};

using Cells = std::set<std::pair<int64_t, int64_t>>;

TEST_F(TestPicture, SmallPictures) {
  frames::writeTestImage(5, 1, 0);
  EXPECT_EQ(blackPixels(5), (Cells{{2, 1}, {1, 2}, {3, 2}, {2, 3}}));
  EXPECT_EQ(testutil::pngChunkTypes("test/TEST.png"), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  frames::writeTestImage(1, 0, 0);
  EXPECT_EQ(blackPixels(1), (Cells{{0, 0}}));

  // Even size: the centre (2, 2) sits right of and below the middle.
  frames::writeTestImage(4, 1, 0);
  EXPECT_EQ(blackPixels(4), (Cells{{2, 1}, {1, 2}, {3, 2}, {2, 3}}));

  // Only negative radii: a cross without its centre.
  frames::writeTestImage(11, -3, 2);
  Cells cross;
  for (int64_t d = 2; d <= 4; ++d) {
    cross.insert({5, 5 + d});
    cross.insert({5, 5 - d});
    cross.insert({5 + d, 5});
    cross.insert({5 - d, 5});
  }
  EXPECT_EQ(blackPixels(11), cross);

  // Empty band, and bands wholly outside the picture: all white.
  for (auto [a, b] : std::vector<std::pair<int64_t, int64_t>>{{2, -1}, {3, 0}, {10, 0}}) {
    frames::writeTestImage(5, a, b);
    EXPECT_TRUE(blackPixels(5).empty()) << "a = " << a << ", b = " << b;
  }
}

TEST_F(TestPicture, MatchesRingPoints) {
  frames::writeTestImage(97, 30, 9);
  EXPECT_EQ(blackPixels(97), setCells(ringPoints(97, 97, 30, 9), 97));
}

TEST_F(TestPicture, FailuresLeaveTheFileEmpty) {
  const struct {
    int64_t n;
    std::string text;
  } cases[] = {
      // A picture of no pixels cannot be a readable PNG file.
      {0, "encodeRgbPng: bad image size 0 x 0"},
      {-3, "generatePixelImage: bad image size -3 x -3"},
      {1753413057, "negative length " + std::to_string(platform::wrapMul(1753413057, platform::wrapMul(1753413057, 3)))},
  };
  for (const auto& c : cases) {
    testutil::writeFile("test/TEST.png", "old contents");
    try {
      frames::writeTestImage(c.n, 1, 0);
      ADD_FAILURE() << "no error for size " << c.n;
    } catch (const platform::Error& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.size() >= c.text.size() && what.compare(what.size() - c.text.size(), c.text.size(), c.text) == 0)
          << what;
    }
    EXPECT_EQ(testutil::fileSize("test/TEST.png"), 0) << "size " << c.n;
  }
}

TEST_F(TestPicture, RewritesTheWholeFile) {
  frames::writeTestImage(64, 20, 4);
  const int64_t big = testutil::fileSize("test/TEST.png");
  frames::writeTestImage(5, 1, 0);
  EXPECT_LT(testutil::fileSize("test/TEST.png"), big);
  EXPECT_EQ(blackPixels(5).size(), 4u);
}

TEST_F(TestPicture, MissingDirectoryNamesThePath) {
  ASSERT_EQ(rmdir("test"), 0);
  try {
    frames::writeTestImage(5, 1, 0);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "test/TEST.png: openBinaryFile: does not exist (No such file or directory)");
  }
  EXPECT_FALSE(testutil::fileExists("test/TEST.png"));
  ASSERT_EQ(mkdir("test", 0777), 0);  // for TearDown symmetry
}

}  // namespace
