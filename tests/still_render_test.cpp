// Rendering a Fractal to an image and saving it as "images/<name>.png".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <quenvar/platform/error.h>
#include <quenvar/Main.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform::

using platform::RgbPixel;
using quenvar::Complex;
using quenvar::Fractal;
using quenvar::Triple;

namespace {

// As range bounds these make the size quotient NaN or infinite, which cannot become a pixel count
// and must be refused before any pixel is computed.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using Sample = std::pair<double, double>;

// A picture whose per-point value is the sample itself; the colouring
// records every sample in the order it is asked for.
Fractal<double, Sample> recordingFractal(Triple<double> xr, Triple<double> yr,
                                         std::vector<Sample>* seen) {
  // The colouring keeps the raw pointer, so the vector must outlive the fractal. Passing the
  // sample through as the value lets tests see the exact coordinates.
  return Fractal<double, Sample>(
      "rec", xr, yr, [](double x, double y) { return Sample{x, y}; },
      [seen](const Sample& s) {
        seen->push_back(s);
        // The cast keeps the low eight bits, so a coordinate of -2.0 gives -20 and is stored as
        // 236. The constant blue marks a pixel that really went through the colouring.
        return RgbPixel{static_cast<uint8_t>(std::lround(s.first * 10)),
                        static_cast<uint8_t>(std::lround(s.second * 10)), 1};
      });
}

// A picture whose function must never run.
quenvar::NumFractal untouchable(const std::string& name, Triple<double> xr, Triple<double> yr) {
  // If a pixel were computed, the text "pixel computed" would replace the expected error, or would
  // surface where no error is expected.
  return quenvar::NumFractal(
      name, xr, yr, [](double, double) -> double { throw platform::Error("pixel computed"); },
      [](const double&) { return RgbPixel{}; });
}

using testutil::errorText;

// Runs body with the current directory set to a fresh directory holding
// "images/", then restores it.
class InImagesDir {
 public:
  // The member is built first, so the fresh directory exists by the time "images" is made in it.
  // EXPECT is used because gtest's fatal assertions cannot appear in a constructor.
  InImagesDir() {
    testutil::writeFile(here_.dir() / "placeholder", "");
    EXPECT_EQ(0, ::mkdir((here_.dir() / "images").c_str(), 0755));
  }
  // Gives the full path of the file that savePngFractal reaches by the relative name
  // "images/<name>.png".
  std::string file(const std::string& name) const {
    return here_.dir() / ("images/" + name + ".png");
  }

 private:
  testutil::InTempDir here_;
};

}  // namespace

// A range is start, step, end, and the size is (end - start) / step rounded half to even. For 0.0,
// 0.3, 1.0 that is 3.33, so 3 columns. A negative step works when the end lies below the start:
// -1.0 / -0.5 is 2.
TEST(StillImageFromFractal, SizesFromTheRanges) {
  struct Case {
    Triple<double> xr;
    int64_t width;
    std::vector<double> xs;
  };
  const std::vector<Case> cases = {
      {{0.0, 0.3, 1.0}, 3, {0.0, 0.3, 0.6}},
      {{0.0, 0.4, 1.0}, 2, {0.0, 0.4}},  // 2.5 rounds to even
      {{0.0, 0.25, 0.875}, 4, {0.0, 0.25, 0.5, 0.75}},  // 3.5 rounds to even
      {{1.0, -0.5, 0.0}, 2, {1.0, 0.5}},
  };
  for (const Case& c : cases) {
    std::vector<Sample> seen;
    // The y range gives a single row, so the recorded samples are exactly the columns from left to
    // right.
    platform::RgbImage img = quenvar::imageFromFractal(recordingFractal(c.xr, {0.0, 1.0, 1.0}, &seen));
    EXPECT_EQ(c.width, img.width);
    EXPECT_EQ(1, img.height);
    // Equal lengths are required before the loop indexes the expected values.
    ASSERT_EQ(c.xs.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(c.xs[i], seen[i].first) << i;
  }
}

TEST(StillImageFromFractal, OtherCoordinateTypes) {
  // Single precision: its own arithmetic and rounding of the quotient.
  std::vector<float> xs;
  // Coordinates are float while the point value is int, so the two template types are exercised
  // separately.
  Fractal<float, int> f(
      "float", {0.0f, 0.1f, 0.25f}, {0.0f, 0.5f, 1.0f},
      [&xs](float x, float y) {
        xs.push_back(x);
        return static_cast<int>(y * 2);
      },
      [](const int& v) { return RgbPixel{static_cast<uint8_t>(v), 0, 0}; });
  platform::RgbImage img = quenvar::imageFromFractal(f);
  EXPECT_EQ(2, img.width);  // 0.25f / 0.1f rounds to 2
  EXPECT_EQ(2, img.height);
  // Both columns are visited for the first row and then again for the second.
  EXPECT_EQ((std::vector<float>{0.0f, 0.1f, 0.0f, 0.1f}), xs);
  // Row 1 has y = 0.5, which the value function doubles to 1 and the colouring stores as red.
  EXPECT_EQ(1, img.pixelAt(1, 1).red);
}

TEST(StillImageFromFractal, SamplesRowByRowAsProductThenSum) {
  std::vector<Sample> seen;
  const Triple<double> xr{-2.0, 0.3, -0.5};  // 5 columns
  const Triple<double> yr{1.0, -0.1, 0.6};   // 4 rows
  platform::RgbImage img = quenvar::imageFromFractal(recordingFractal(xr, yr, &seen));
  ASSERT_EQ(5, img.width);
  ASSERT_EQ(4, img.height);
  ASSERT_EQ(20u, seen.size());
  for (int64_t j = 0; j < 4; ++j) {
    for (int64_t i = 0; i < 5; ++i) {
      // Samples arrive row by row, so column i of row j is entry j * 5 + i.
      const Sample& s = seen[static_cast<size_t>(j * 5 + i)];
      // Exact equality is intended: another order of arithmetic may differ in the last bit and
      // would shift the rendered values.
      EXPECT_EQ(-2.0 + 0.3 * static_cast<double>(i), s.first);
      EXPECT_EQ(1.0 + -0.1 * static_cast<double>(j), s.second);
      RgbPixel p = img.pixelAt(i, j);
      EXPECT_EQ(static_cast<uint8_t>(std::lround(s.first * 10)), p.red);
      EXPECT_EQ(static_cast<uint8_t>(std::lround(s.second * 10)), p.green);
      EXPECT_EQ(1, p.blue);
    }
  }
  // Never a running sum of steps: at row 3 the sum 1.0 - 0.1 - 0.1 - 0.1
  // differs from 1.0 + (-0.1 * 3).
  EXPECT_NE(1.0 - 0.1 - 0.1 - 0.1, seen[15].second);
}

TEST(StillImageFromFractal, PresetGridCorners) {
  std::vector<Sample> seen;
  // The y range is cut down to two rows, 0.01 / 0.005, so the full preset width is tested without
  // rendering the whole grid.
  quenvar::imageFromFractal(recordingFractal(quenvar::range, {-2.0, 0.005, -1.99}, &seen));
  ASSERT_EQ(1600u, seen.size());  // 800 columns, 2 rows
  EXPECT_EQ((Sample{-2.0, -2.0}), seen[0]);
  // Column 400 lands exactly on zero, because 0.005 * 400 is exactly 2.0 in double.
  EXPECT_EQ(0.0, seen[400].first);
  EXPECT_EQ(1.995, seen[799].first);
  // Entry 800 is the first sample of the second row, one step below the start.
  EXPECT_EQ(-1.995, seen[800].second);
}

TEST(StillImageFromFractal, RefusedSizesComputeNoPixel) {
  struct Case {
    Triple<double> xr, yr;
    std::string error;
  };
  // A size of -2 x 1 at three bytes per pixel gives the length -6. With -2 x -2 the product is
  // positive, so the dimensions need a check of their own. A zero step gives infinity or, for
  // equal bounds, NaN; 1e-300 and 2^63 give quotients too large for int64_t.
  const std::vector<Case> cases = {
      {{1.0, 0.5, 0.0}, {0.0, 1.0, 1.0}, "generatePixelImage: negative length -6"},
      {{0.0, 1.0, 1.0}, {1.0, 0.5, 0.0}, "generatePixelImage: negative length -6"},
      {{1.0, 0.5, 0.0}, {1.0, 0.5, 0.0}, "generatePixelImage: bad image size -2 x -2"},
      {{0.0, 0.0, 1.0}, {0.0, 1.0, 1.0}, "imageFromFractal: bad image size for the range (0.0,0.0,1.0)"},
      {{0.0, 0.0, 0.0}, {0.0, 1.0, 1.0}, "imageFromFractal: bad image size for the range (0.0,0.0,0.0)"},
      {{0.0, 1.0, 1.0}, {qnan, 1.0, 1.0}, "imageFromFractal: bad image size for the range (NaN,1.0,1.0)"},
      {{0.0, 1.0, inf}, {0.0, 1.0, 1.0}, "imageFromFractal: bad image size for the range (0.0,1.0,Infinity)"},
      {{0.0, 1e-300, 1.0}, {0.0, 1.0, 1.0}, "imageFromFractal: bad image size for the range (0.0,1.0e-300,1.0)"},
      {{0.0, 1.0, 9223372036854775808.0}, {0.0, 1.0, 1.0},
       "imageFromFractal: bad image size for the range (0.0,1.0,9.223372036854776e18)"},
  };
  for (const Case& c : cases) {
    // The whole message is compared, so an error thrown by the value function would not pass for a
    // refusal.
    EXPECT_EQ(c.error, errorText([&] { quenvar::imageFromFractal(untouchable("u", c.xr, c.yr)); }));
  }
  // The largest quotient in range passes the size check and fails at the byte count.
  EXPECT_NE("", errorText([] {
    // This end is 2^63 - 1024, the largest double below 2^63. It fits in int64_t as a width, but
    // three bytes for each pixel no longer do.
    quenvar::imageFromFractal(untouchable("u", {0.0, 1.0, 9223372036854774784.0}, {0.0, 1.0, 1.0}));
  }));
}

// Equal bounds make the quotient 0, which is a valid size and not an error, unlike a zero step. No
// pixel exists, so the throwing value function is not reached.
TEST(StillImageFromFractal, EmptyImageWhenBoundsAreEqual) {
  struct Case {
    Triple<double> xr, yr;
    int64_t width, height;
  };
  // A zero dimension gives the empty image even when the other one runs
  // backwards, for the byte count is 0.
  for (const Case& c : std::vector<Case>{
           {{1.0, 0.5, 1.0}, {0.0, 1.0, 3.0}, 0, 3},
           {{0.0, 1.0, 3.0}, {2.0, -0.5, 2.0}, 3, 0},
           {{1.0, 0.5, 1.0}, {1.0, 0.5, 0.0}, 0, -2},
           {{1.0, 0.5, 0.0}, {2.0, 1.0, 2.0}, -2, 0},
           {{1.0, 0.5, 1.0}, {0.0, 1.0, 4611686018427387904.0}, 0, int64_t{1} << 62},
       }) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    platform::RgbImage img = quenvar::imageFromFractal(untouchable("u", c.xr, c.yr));
    EXPECT_TRUE(img.data.empty());
    // Width and height are kept as computed, even -2 or 2^62, although the image holds no data.
    EXPECT_EQ(c.width, img.width);
    EXPECT_EQ(c.height, img.height);
  }
}

TEST(StillImageFromFractal, PresetPixels) {
  // julNum2Red at a few samples, against the value computed by hand.
  platform::RgbImage img = quenvar::imageFromFractal(quenvar::julNum2Red());
  ASSERT_EQ(800, img.width);
  ASSERT_EQ(800, img.height);
  // Besides corners and the centre, a few scattered points are taken, among them the middle of the
  // top row.
  for (auto [i, j] : std::vector<std::pair<int, int>>{{0, 0}, {400, 400}, {799, 799}, {123, 456},
                                                      {650, 170}, {400, 0}}) {
    double x = -2.0 + 0.005 * i;
    double y = -2.0 + 0.005 * j;
    // The point value comes from the library itself, so the comparison covers the grid and the
    // colouring, not the iteration.
    double v = quenvar::getJuliaNumFunc(Complex<double>{0.28, 0.008}, 6, x, y);
    double p = v / 2.0 * 255.0;
    uint8_t red = 0;
    // Values that int64_t cannot hold must stay 0, since converting them is undefined.
    if (std::isfinite(p) && std::fabs(p) < 9.2e18) {
      red = static_cast<uint8_t>(static_cast<int64_t>(std::nearbyint(p)) & 0xff);
    }
    EXPECT_EQ((RgbPixel{red, 0, 0}), img.pixelAt(i, j)) << i << "," << j;
  }
  // Every call renders afresh and equally.
  EXPECT_EQ(img.data, quenvar::imageFromFractal(quenvar::julNum2Red()).data);
}

// Saves one picture of each kind and compares the decoded file with the pixels expected for it.
TEST(StillSavePngFractal, WritesTheDecodedImage) {
  // Must come before any save, because savePngFractal writes below the current directory.
  InImagesDir dir;
  // A small palette picture of the first preset constant.
  const quenvar::NumFractal f = quenvar::getJulNumFractal(
      Complex<double>{-0.79, 0.15}, int64_t{6}, Triple<double>{-2.0, 0.25, 2.0},
      quenvar::julNum1Col().coloring(), "myColors coloring");
  // An existing, longer file is replaced from the start.
  testutil::writeFile(dir.file(f.name()), std::string(100000, 'x'));
  quenvar::savePngFractal(f);
  testutil::DecodedPng png = testutil::decodePng(dir.file(f.name()));
  // The one range serves both axes: 4.0 / 0.25 gives 16 x 16 pixels, rendered again in memory for
  // comparison.
  platform::RgbImage img = quenvar::imageFromFractal(f);
  EXPECT_EQ(16, png.width);
  EXPECT_EQ(16, png.height);
  EXPECT_EQ(img.data, png.rgb);
  EXPECT_EQ((std::vector<std::string>{"IHDR", "IDAT", "IEND"}),
            testutil::pngChunkTypes(dir.file(f.name())));

  // A Steps picture too.
  const quenvar::StepsFractal s = quenvar::getJulStepsFractal(
      Complex<double>{0.28, 0.008}, 2.0, Triple<double>{-2.0, 0.5, 2.0},
      quenvar::julSteps2Col().coloring(), "myColors coloring");
  quenvar::savePngFractal(s);
  png = testutil::decodePng(dir.file(s.name()));
  // 4.0 / 0.5 is 8; the loops below rely on it.
  ASSERT_EQ(8, png.width);
  const auto& colors = quenvar::myColors();
  for (int64_t j = 0; j < 8; ++j) {
    for (int64_t i = 0; i < 8; ++i) {
      // The step count is a GMP integer, reduced to a machine integer below to pick a colour.
      mpz_class k = quenvar::getJuliaStepsFunc(Complex<double>{0.28, 0.008}, 2.0, -2.0 + 0.5 * i,
                                               -2.0 + 0.5 * j);
      // The palette repeats every eight steps, so counts 3 and 11 get the same colour.
      RgbPixel p = colors[static_cast<size_t>(k.get_si() % 8)];
      EXPECT_EQ(p.red, png.r(i, j));
      EXPECT_EQ(p.green, png.g(i, j));
      EXPECT_EQ(p.blue, png.b(i, j));
    }
  }
}

// The file is opened and truncated before rendering starts, so any later error leaves it with zero
// bytes and the old contents are lost.
TEST(StillSavePngFractal, FailedRenderingLeavesAnEmptyFile) {
  InImagesDir dir;
  struct Case {
    quenvar::NumFractal f;
    std::string error;
  };
  // The cases fail at different stages: the range check, the byte count, the encoder, and the
  // colouring. "flat" and "flatback" render to an empty image without error and are refused only
  // when encoded.
  const std::vector<Case> cases = {
      {untouchable("neg", {1.0, 0.5, 0.0}, {0.0, 1.0, 1.0}), "generatePixelImage: negative length -6"},
      {untouchable("flat", {1.0, 0.5, 1.0}, {0.0, 1.0, 1.0}), "bad image size"},
      {untouchable("flatback", {1.0, 0.5, 1.0}, {1.0, 0.5, 0.0}), "encodeRgbPng: bad image size 0 x -2"},
      {untouchable("qnan", {qnan, 0.5, 1.0}, {0.0, 1.0, 1.0}), "imageFromFractal: bad image size"},
      {quenvar::NumFractal("badcolor", {0.0, 1.0, 2.0}, {0.0, 1.0, 2.0},
                           [](double x, double) { return x; },
                           [](const double&) {
                             // The five-digit colour is parsed inside the lambda, so the error
                             // arises at the first pixel and not while this table is being built.
                             return quenvar::getColorListColoring(
                                 {quenvar::hexStrToPix("#12345")}, int64_t{0});
                           }),
       "src/Main:(17,1)-(20,94): Non-exhaustive patterns in function hexStrToPix"},
  };
  for (const Case& c : cases) {
    // Existing contents make the truncation visible; a file that had started out empty would prove
    // nothing.
    testutil::writeFile(dir.file(c.f.name()), "old contents");
    std::string error = errorText([&] { quenvar::savePngFractal(c.f); });
    // A substring is enough here, as some cases give only the part of the message that matters.
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    EXPECT_EQ(0, testutil::fileSize(dir.file(c.f.name()))) << c.f.name();
  }
}

// Opening comes before rendering, so these errors must appear in place of the "pixel computed"
// that untouchable would throw.
TEST(StillSavePngFractal, OpenErrorsNameThePath) {
  InImagesDir dir;
  // A NUL byte cannot be part of a file name: refused, and no file named by
  // the part before it is written.
  const auto f = untouchable(std::string("a\0b", 3), {0.0, 1.0, 1.0}, {0.0, 1.0, 1.0});
  // The message shows the NUL as a backslash and a zero, which keeps the reported path printable
  // and complete.
  EXPECT_EQ("images/a\\0b.png: openBinaryFile: invalid argument (file name contains a NUL byte)",
            errorText([&] { quenvar::savePngFractal(f); }));
  EXPECT_FALSE(testutil::fileExists(dir.file("a")));
  // A missing directory inside the name: nothing rendered.
  EXPECT_EQ("images/no/such.png: openBinaryFile: does not exist (No such file or directory)",
            errorText([] { quenvar::savePngFractal(untouchable("no/such", {0.0, 1.0, 1.0}, {0.0, 1.0, 1.0})); }));
}
