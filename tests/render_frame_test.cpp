// Writing one frame: real 1280 x 720 records rendered into a temporary
// directory, the files decoded with libpng and compared with pixelAt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frames/DrawBitmap.h"
#include "frames/Fractal.h"
#include "frames/Main.h"
#include "frames/Section.h"
#include <quenvar/platform/error.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/png.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform:: and frames::

namespace {

using platform::RgbPixel;
using testutil::decodePng;

TEST(FrameName, PaddedToAtLeastFiveDigits) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "out/frame00000.png"},      {4598, "out/frame04598.png"},
      {14121, "out/frame14121.png"},  {123456, "out/frame123456.png"},
      {-1, "out/frame-0001.png"},
  };
  for (const auto& [frame, name] : cases) EXPECT_EQ(frames::formatFrameName(frame), name);
}

TEST(InvertPixel, FlagSetInvertsEveryChannel) {
  EXPECT_EQ(frames::invertPixel({10, 20, 30}, true), (RgbPixel{245, 235, 225}));
  EXPECT_EQ(frames::invertPixel({10, 20, 30}, false), (RgbPixel{10, 20, 30}));
  EXPECT_EQ(frames::invertPixel({0, 255, 128}, true), (RgbPixel{255, 0, 127}));
}

TEST(RingRadius, EveryBurstStepOfTheProgramme) {
  const std::vector<int64_t> expect = {-639, -532, -426, -319, -212, -106, 1,    108,
                                       214,  321,  428,  534,  641,  748,  854,  961,
                                       1068, 1174, 1281, 1388, 1494, 1601, 1708, 1814};
  for (int64_t step = -6; step <= 17; ++step) {
    EXPECT_EQ(frames::ringRadius(1280, step), expect[static_cast<size_t>(step + 6)])
        << "burstStep " << step;
  }
  // Ties go to the even neighbour: 6 * 1 / 12 = 0.5, 6 * 3 / 12 = 1.5.
  EXPECT_EQ(frames::ringRadius(6, 1), 1);
  EXPECT_EQ(frames::ringRadius(6, 3), 3);
}

TEST(FramePixelColours, ColumnByColumnOnAnyThreadCount) {
  frames::Options o = frames::defaultOptions;
  o.frame = 4600;
  o.zoom = 0.5;
  o.cXstep = 0.0002;
  o.cYstep = 0.002;
  o.saturation = 1.0 / 7.0;
  frames::Julia j = frames::juliaOfOptions(o);
  j.width = 37;
  j.height = 23;
  for (int threads : {1, 8}) {
    platform::setThreadCount(threads);
    const std::vector<RgbPixel> colours = frames::framePixelColours(j);
    ASSERT_EQ(colours.size(), 37u * 23u);
    for (int64_t x = 0; x < 37; ++x) {
      for (int64_t y = 0; y < 23; ++y) {
        ASSERT_EQ(colours[static_cast<size_t>(x * 23 + y)], frames::pixelAt(j, x, y))
            << x << "," << y << " on " << threads << " threads";
      }
    }
  }
  platform::setThreadCount(1);
}

// Frames of the programme as the section loop builds them.
struct ProgrammeFrame {
  frames::Julia record;
  int64_t frame;
  int64_t burstStep;
  bool burstActive;
};

std::vector<ProgrammeFrame> programmeFrames(const std::vector<int64_t>& wanted) {
  std::vector<ProgrammeFrame> found;
  frames::mainSections([&](const frames::Julia& j, int64_t frame, int64_t step, bool active) {
    for (int64_t w : wanted) {
      if (w != frame) continue;
      // A twice-rendered frame keeps its second render, as on disk.
      std::erase_if(found, [&](const ProgrammeFrame& p) { return p.frame == frame; });
      found.push_back({j, frame, step, active});
    }
  });
  return found;
}

// The plain form of a frame: pixelAt of every pixel into a column-by-column
// table, the ring pixels inverted, the picture built row by row and encoded
// in one piece.
std::vector<uint8_t> plainFrameBytes(const ProgrammeFrame& p) {
  const frames::Julia& j = p.record;
  std::vector<RgbPixel> table(static_cast<size_t>(j.width * j.height));
  platform::parallelFor(j.width, 16, [&](int64_t x0, int64_t x1) {
    for (int64_t x = x0; x < x1; ++x) {
      for (int64_t y = 0; y < j.height; ++y) table[static_cast<size_t>(x * j.height + y)] = frames::pixelAt(j, x, y);
    }
  });
  if (p.burstActive) {
    const std::vector<uint8_t> flags = frames::ringPoints(
        j.width, j.height, frames::ringRadius(j.width, p.burstStep), frames::ringThickness(j.width));
    for (size_t k = 0; k < table.size(); ++k) table[k] = frames::invertPixel(table[k], flags[k] != 0);
  }
  return platform::encodeRgbPng(platform::imageFromColumns(
      j.width, j.height, [&](int64_t k) { return table[static_cast<size_t>(k)]; }));
}

// The frame writer against the plain form, byte for byte: an early frame, a
// burst frame of section 4, the zero-zoom frame and a deep frame of the last
// section, with the fast kernel on one and on several threads (the band
// hand-over must not matter) and with the plain kernel as the colour source.
TEST(FrameWriter, SameBytesAsThePlainForm) {
  const std::vector<ProgrammeFrame> cases = programmeFrames({300, 4600, 6559, 13600});
  ASSERT_EQ(cases.size(), 4u);
  EXPECT_TRUE(cases[1].burstActive);
  EXPECT_EQ(cases[2].record.zoom, 0.0);
  for (const ProgrammeFrame& p : cases) {
    SCOPED_TRACE("frame " + std::to_string(p.frame));
    platform::setThreadCount(8);
    const std::vector<uint8_t> plain = plainFrameBytes(p);
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_TRUE(frames::frameBytes(p.record, p.burstStep, p.burstActive, frames::plainRowColours) == plain);
    for (int threads : {1, 3, 8, 15}) {
      platform::setThreadCount(threads);
      EXPECT_TRUE(frames::frameBytes(p.record, p.burstStep, p.burstActive) == plain)
          << threads << " threads";
    }
  }
  platform::setThreadCount(1);
}

// Frames of different sizes one after another through the kept buffers: each
// is what a fresh writer makes of it, so nothing of one frame leaks into
// the next (a larger frame first, then a smaller one, then a burst).
TEST(FrameWriter, KeptBuffersCarryNothingOver) {
  frames::Options o = frames::defaultOptions;
  o.frame = 4600;
  o.zoom = 0.5;
  o.saturation = 1.0 / 7.0;
  frames::Julia big = frames::juliaOfOptions(o);
  frames::Julia small = big;
  small.width = 97;
  small.height = 13;  // not a whole number of bands
  frames::Julia tall = big;
  tall.width = 1;
  tall.height = 50;
  platform::setThreadCount(4);
  for (const frames::Julia& j : {big, small, tall, small}) {
    for (bool burst : {false, true}) {
      SCOPED_TRACE(std::to_string(j.width) + " x " + std::to_string(j.height));
      const ProgrammeFrame p{j, 4600, 3, burst};
      EXPECT_TRUE(frames::frameBytes(j, 3, burst) == plainFrameBytes(p));
    }
  }
  platform::setThreadCount(1);
}

// Runs a test inside a fresh directory holding out/, and restores the
// working directory and the thread count afterwards.
class RenderFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("out");
    platform::setThreadCount(8);
  }
  void TearDown() override { platform::setThreadCount(1); }

  // A frame of section 4 with its saturation, so that the hue shows.
  static frames::Julia record(int64_t frame) {
    frames::Options o = frames::defaultOptions;
    o.frame = frame;
    o.depth = 10;
    o.zoom = 0.5;
    o.cXstep = 0.0002;
    o.cYstep = 0.002;
    o.saturation = 1.0 / 7.0;
    return frames::juliaOfOptions(o);
  }

  struct Outcome {
    std::string out;    // what went to standard output
    std::string error;  // the error's text, "" when none
  };

  static Outcome attempt(const frames::Julia& j, int64_t frame, int64_t step, bool active) {
    Outcome o;
    testing::internal::CaptureStdout();
    try {
      frames::renderFrame(j, frame, step, active);
    } catch (const platform::Error& e) {
      o.error = e.what();
    }
    o.out = testing::internal::GetCapturedStdout();
    return o;
  }

  // Renders, expecting success, and returns what went to standard output.
  static std::string render(const frames::Julia& j, int64_t frame, int64_t step, bool active) {
    Outcome o = attempt(j, frame, step, active);
    EXPECT_EQ(o.error, "");
    return o.out;
  }

  testutil::InTempDir here_;
};

TEST_F(RenderFrame, PlainFrameIsPixelAtEverywhere) {
  const frames::Julia j = record(4600);
  EXPECT_EQ(render(j, 4600, 18, false), "");
  ASSERT_TRUE(testutil::fileExists("out/frame04600.png"));
  EXPECT_EQ(testutil::pngChunkTypes("out/frame04600.png"),
            (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  const testutil::DecodedPng png = decodePng("out/frame04600.png");
  ASSERT_EQ(png.width, 1280);
  ASSERT_EQ(png.height, 720);
  EXPECT_EQ(png.bitDepth, 8);

  auto check = [&](int64_t x, int64_t y) {
    const RgbPixel p = frames::pixelAt(j, x, y);
    ASSERT_EQ((RgbPixel{png.r(x, y), png.g(x, y), png.b(x, y)}), p) << x << "," << y;
  };
  // Whole rows and columns at the edges and the centre, then scattered
  // pixels from a fixed linear congruential sequence.
  for (int64_t x = 0; x < 1280; ++x) {
    for (int64_t y : {0, 1, 359, 360, 719}) check(x, y);
  }
  for (int64_t y = 0; y < 720; ++y) {
    for (int64_t x : {0, 1, 639, 640, 1279}) check(x, y);
  }
  uint64_t seed = 12345;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    check(static_cast<int64_t>((seed >> 33) % 1280), static_cast<int64_t>((seed >> 13) % 720));
  }
  // The picture is not trivially uniform.
  EXPECT_NE(frames::pixelAt(j, 640, 360), frames::pixelAt(j, 0, 0));
}

TEST_F(RenderFrame, BurstInvertsExactlyTheRingPixels) {
  const frames::Julia j = record(4600);
  EXPECT_EQ(render(j, 4600, 18, false), "");
  const testutil::DecodedPng plain = decodePng("out/frame04600.png");

  // Radius 1 (first burst frame), a ring crossing the frame, negative radii
  // of a burst longer than 18 frames, and rings wholly outside.
  for (int64_t step : {0, 4, -6, -1, 10}) {
    SCOPED_TRACE("burstStep " + std::to_string(step));
    EXPECT_EQ(render(j, 4601, step, true), "yes\n");
    const testutil::DecodedPng burst = decodePng("out/frame04601.png");
    const std::vector<uint8_t> flags =
        frames::ringPoints(1280, 720, frames::ringRadius(1280, step), 106);
    int64_t inverted = 0;
    for (int64_t y = 0; y < 720; ++y) {
      for (int64_t x = 0; x < 1280; ++x) {
        const bool flag = flags[static_cast<size_t>(x * 720 + y)] != 0;
        inverted += flag;
        const RgbPixel expect =
            frames::invertPixel({plain.r(x, y), plain.g(x, y), plain.b(x, y)}, flag);
        ASSERT_EQ((RgbPixel{burst.r(x, y), burst.g(x, y), burst.b(x, y)}), expect)
            << x << "," << y;
      }
    }
    if (step == 10) {
      EXPECT_EQ(inverted, 0);
      EXPECT_EQ(testutil::readFile("out/frame04601.png"), testutil::readFile("out/frame04600.png"));
    } else {
      EXPECT_GT(inverted, 0);
    }
  }
}

TEST_F(RenderFrame, ThreadCountDoesNotChangeTheBytes) {
  const frames::Julia j = record(4605);
  std::vector<std::vector<uint8_t>> files;
  for (int threads : {1, 8, 3}) {
    platform::setThreadCount(threads);
    EXPECT_EQ(render(j, 4605, 5, true), "yes\n");
    files.push_back(testutil::readFile("out/frame04605.png"));
  }
  ASSERT_FALSE(files[0].empty());
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
}

TEST_F(RenderFrame, ZeroZoomFrameOfTheProgrammeIsOneColour) {
  // The record the programme builds for frame 6559, whose zoom was reset.
  std::vector<frames::Julia> records;
  frames::mainSections([&](const frames::Julia& j, int64_t frame, int64_t, bool) {
    if (frame == 6559) records.push_back(j);
  });
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].zoom, 0.0);
  EXPECT_EQ(render(records[0], 6559, 18, false), "");
  const testutil::DecodedPng png = decodePng("out/frame06559.png");
  ASSERT_EQ(png.rgb.size(), 1280u * 720u * 3u);
  const RgbPixel first{png.rgb[0], png.rgb[1], png.rgb[2]};
  EXPECT_EQ(first, frames::pixelAt(records[0], 0, 0));
  for (size_t i = 0; i < png.rgb.size(); i += 3) {
    ASSERT_EQ((RgbPixel{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]}), first) << "byte " << i;
  }
}

TEST_F(RenderFrame, RewritingAFrameReplacesTheFile) {
  frames::Julia j = record(0);
  j.width = 64;
  j.height = 36;
  testutil::writeFile("out/frame00000.png", std::string(100000, 'x'));
  EXPECT_EQ(render(j, 0, 18, false), "");
  const testutil::DecodedPng png = decodePng("out/frame00000.png");
  EXPECT_EQ(png.width, 64);
  EXPECT_EQ(png.height, 36);
  EXPECT_LT(testutil::fileSize("out/frame00000.png"), 100000);
}

TEST_F(RenderFrame, MissingOutDirectory) {
  std::filesystem::remove("out");
  const Outcome o = attempt(record(0), 0, 0, true);
  EXPECT_EQ(o.error,
            "out/frame00000.png: openBinaryFile: does not exist (No such file or directory)");
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(testutil::fileExists("out/frame00000.png"));
  EXPECT_FALSE(testutil::fileExists("out"));
}

TEST_F(RenderFrame, BadSizesFailAndLeaveTheFileEmpty) {
  struct Case {
    int64_t width;
    int64_t height;
    std::string error;
  };
  const std::vector<Case> cases = {
      {-1280, 720, "generatePixelImage: negative length -2764800"},
      {1280, -720, "generatePixelImage: negative length -2764800"},
      {-1280, -720, "generatePixelImage: bad image size -1280 x -720"},
      {0, 720, "encodeRgbPng: bad image size 0 x 720"},
      {1280, 0, "encodeRgbPng: bad image size 1280 x 0"},
      {0, -720, "encodeRgbPng: bad image size 0 x -720"},
      {-1280, 0, "encodeRgbPng: bad image size -1280 x 0"},
  };
  for (const Case& c : cases) {
    for (bool burst : {false, true}) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                   (burst ? " burst" : ""));
      frames::Julia j = record(7);
      j.width = c.width;
      j.height = c.height;
      const Outcome o = attempt(j, 7, 0, burst);
      EXPECT_EQ(o.error, c.error);
      EXPECT_EQ(o.out, "");
      EXPECT_TRUE(testutil::fileExists("out/frame00007.png"));
      EXPECT_EQ(testutil::fileSize("out/frame00007.png"), 0);
    }
  }
}

}  // namespace
