/*
 * Checks the platform helpers one by one: number text, wrapping arithmetic, image buffers, PNG
 * encoding, file writing, the thread pool and option parsing. Most tests call the helpers
 * in-process and compare an error through errorText, which turns what a callback throws into its
 * message. The top-level handler is tested from outside instead, by running a probe program and
 * comparing its exit status and both output streams. The thread count outlives a single test, so a
 * test that raises it sets it back to 1 as its last step. File tests work in a temporary directory
 * of their own.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#include <quenvar/platform/error.h>
#include <quenvar/platform/file.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/numtext.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/png.h>
#include <quenvar/platform/toplevel.h>
#include <quenvar/platform/wrap.h>
#include "tests/testutil.h"

using namespace quenvar::platform;
using testutil::TempDir;

namespace {

using testutil::errorText;

// The rows fix where the notation changes: zero and magnitudes from 0.1 to just below 1.0e7 are
// written plainly, other finite values with an exponent. The neighbours 0.1 and nextafter(0.1,
// 0.0), and 9999999.0 and 1.0e7, sit on either side of the two limits. A digit always follows the
// point, as in "2.0" and "1.0e7".
TEST(FormatDouble, Table) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {2.0, "2.0"},
      {0.15, "0.15"},
      {0.1, "0.1"},
      {1234.5, "1234.5"},
      {123456.789, "123456.789"},
      {9999999.0, "9999999.0"},
      {0.0, "0.0"},
      {-2.0, "-2.0"},
      {-0.0, "-0.0"},
      {0.005, "5.0e-3"},
      {0.05, "5.0e-2"},
      {0.01, "1.0e-2"},
      {std::nextafter(0.1, 0.0), "9.999999999999999e-2"},
      {1.0e7, "1.0e7"},
      {1.5e10, "1.5e10"},
      {std::numeric_limits<double>::denorm_min(), "5.0e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {1.0 / 7.0, "0.14285714285714285"},
      {-0.0005, "-5.0e-4"},
      {1.0e-4, "1.0e-4"},
      {100.0, "100.0"},
      {std::nan(""), "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.text;
}

// The parentheses follow the sign and not a comparison with zero: -0.0 gets them although -0.0 < 0
// is false. NaN stays bare.
TEST(FormatDouble, ParenthesisedFormOnlyForNegatives) {
  EXPECT_EQ(formatDoubleParen(-0.79), "(-0.79)");
  EXPECT_EQ(formatDoubleParen(-0.0), "(-0.0)");
  EXPECT_EQ(formatDoubleParen(-INFINITY), "(-Infinity)");
  EXPECT_EQ(formatDoubleParen(std::nan("")), "NaN");
  EXPECT_EQ(formatDoubleParen(0.15), "0.15");
}

// The generator starts from a fixed state, so a failure repeats on the next run. Its 64 bits are
// copied into the double as they are, which spreads the values over the whole exponent range
// instead of a narrow interval.
TEST(FormatDouble, RoundTripsRandomValues) {
  uint64_t state = 88172645463325252ull;
  for (int i = 0; i < 100000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double x;
    std::memcpy(&x, &state, sizeof x);
    // A NaN is unequal to itself and would fail the comparison below whatever its text.
    if (!std::isfinite(x)) continue;
    std::string text = formatDouble(x);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
  }
}

// The width of formatPadded is a minimum: 4598 is filled up to "04598", while 123456 keeps its six
// digits. The last argument of showRecord is a precedence, and parentheses appear from 11 on, not
// yet at 10.
TEST(NumberText, IntegersRecordsAndLists) {
  EXPECT_EQ(formatPadded(0, 5), "00000");
  EXPECT_EQ(formatPadded(4598, 5), "04598");
  EXPECT_EQ(formatPadded(123456, 5), "123456");
  // The smallest int64_t is written as a subtraction because 9223372036854775808 does not fit the
  // type as a literal before the minus sign is applied.
  EXPECT_EQ(formatInt(-9223372036854775807 - 1), "-9223372036854775808");
  EXPECT_EQ(formatBool(true), "True");
  EXPECT_EQ(showRecord("R", {{"a", "1"}, {"b", "-2.0"}}, 0), "R {a = 1, b = -2.0}");
  EXPECT_EQ(showRecord("R", {{"a", "1"}}, 10), "R {a = 1}");
  EXPECT_EQ(showRecord("R", {{"a", "1"}}, 11), "(R {a = 1})");
  std::vector<int> v{1, 2};
  EXPECT_EQ(showList(v, [](int i) { return std::to_string(i); }), "[1,2]");
  EXPECT_EQ(showList(std::vector<int>{}, [](int i) { return std::to_string(i); }), "[]");
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN, infinity and values beyond
// the range all give the smallest int64_t instead of undefined behaviour.
TEST(Wrap, RoundingAndChannels) {
  EXPECT_EQ(roundToInt64(2.5), 2);
  EXPECT_EQ(roundToInt64(3.5), 4);
  EXPECT_EQ(roundToInt64(-2.5), -2);
  EXPECT_EQ(roundToInt64(std::nan("")), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(roundToInt64(INFINITY), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(roundToInt64(1e300), std::numeric_limits<int64_t>::min());
  struct Case {
    double x;
    int channel;
  } cases[] = {{0.5, 0},    {1.5, 2},     {126.5, 126}, {127.5, 128}, {255.0, 255},
               {256.0, 0},  {300.0, 44},  {510.0, 254}, {-1.0, 255},  {-255.0, 1},
               {-127.5, 128}, {382.5, 126}, {std::nan(""), 0}, {INFINITY, 0},
               {-9223372036854775808.0, 0}, {9.3e18, 0}};
  // A channel is the rounded value reduced to its low eight bits, not clamped: 300.0 gives 300 -
  // 256 = 44, and 382.5 rounds to 382 and gives 126. NaN and infinity round to the smallest
  // int64_t, whose low byte is 0.
  for (const auto& c : cases) EXPECT_EQ(channelFromDouble(c.x), c.channel) << c.x;
  EXPECT_EQ(wrapAdd(std::numeric_limits<int64_t>::max(), 1), std::numeric_limits<int64_t>::min());
  // The result lies in 0 to 359 for a negative argument too: -1 = -1 * 360 + 359, where the %
  // operator would give -1.
  EXPECT_EQ(floorMod(-1, 360), 359);
  EXPECT_EQ(floorMod(725, 360), 5);
  EXPECT_EQ(halfFloor(-1), -1);
  // Halving rounds towards minus infinity: -1.5 becomes -2, where the / operator would give -1.
  EXPECT_EQ(halfFloor(-3), -2);
  EXPECT_EQ(halfFloor(7), 3);
}

// The order of the calls is part of the contract: x runs fastest, then y. Three bytes a pixel
// without row padding make 3 * 2 * 3 = 18 bytes.
TEST(Image, GeneratedRowByRowIntoAFreshBuffer) {
  std::vector<std::pair<int64_t, int64_t>> calls;
  RgbImage image = generatePixelImage(3, 2, [&](int64_t x, int64_t y) {
    calls.emplace_back(x, y);
    return RgbPixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7};
  });
  std::vector<std::pair<int64_t, int64_t>> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  EXPECT_EQ(calls, expected);
  ASSERT_EQ(image.data.size(), 18u);
  EXPECT_EQ(image.pixelAt(2, 1), (RgbPixel{2, 1, 7}));
  // The red byte of pixel (2, 1) in a row of 3 pixels is at 3 * (1 * 3 + 2) = 15, and holds x.
  EXPECT_EQ(image.data[3 * (1 * 3 + 2)], 2);
}

// The byte count width * height * 3 is computed with wraparound, and its sign alone does not
// settle the matter. -2 x 800 gives -4800 and is refused as negative, but -2 x -3 gives a
// harmless-looking 18, so the dimensions have to be examined as well.
TEST(Image, BadSizesAreRefusedBeforeAnyPixel) {
  int calls = 0;
  auto count = [&](int64_t, int64_t) {
    ++calls;
    return RgbPixel{};
  };
  EXPECT_EQ(errorText([&] { generatePixelImage(-2, 800, count); }),
            "generatePixelImage: negative length -4800");
  EXPECT_EQ(errorText([&] { generatePixelImage(-2, -3, count); }),
            "generatePixelImage: bad image size -2 x -3");
  // 2^61 * 4 * 3 wraps around to -2^63; 2^62 * 4 * 3 wraps to 0.
  EXPECT_EQ(errorText([&] { generatePixelImage(int64_t{1} << 61, 4, count); }),
            "generatePixelImage: negative length -9223372036854775808");
  EXPECT_EQ(errorText([&] { generatePixelImage(int64_t{1} << 62, 4, count); }),
            "generatePixelImage: bad image size 4611686018427387904 x 4");
  // This count wraps to a positive number: 3 * 2^61 * 2 * 3 = 18 * 2^61, which leaves 2^62 modulo
  // 2^64. A test for a negative or zero count would let it through.
  EXPECT_EQ(errorText([&] { generatePixelImage(int64_t{3} << 61, 2, count); }),
            "generatePixelImage: bad image size 6917529027641081856 x 2");
  EXPECT_EQ(calls, 0);
  RgbImage empty = generatePixelImage(0, 5, count);
  EXPECT_EQ(empty.data.size(), 0u);
  EXPECT_EQ(calls, 0);
}

// A zero dimension gives the empty image whatever the sign of the other;
// only two negative dimensions, or a count that wrapped, are refused.
TEST(Image, ZeroByAnyHeightIsTheEmptyImage) {
  const int64_t min = std::numeric_limits<int64_t>::min();
  const int64_t max = std::numeric_limits<int64_t>::max();
  const std::vector<std::pair<int64_t, int64_t>> sizes = {
      {0, -2}, {-2, 0}, {0, min}, {min, 0}, {0, max}, {max, 0}, {0, int64_t{1} << 62}};
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    EXPECT_EQ(imageByteCount(width, height), 0);
    int calls = 0;
    RgbImage image = generatePixelImage(width, height, [&](int64_t, int64_t) {
      ++calls;
      return RgbPixel{};
    });
    EXPECT_EQ(calls, 0);
    // The dimensions are kept as given and not normalised to zero, which is why the encoder's
    // message below can still name 0 x -2.
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_TRUE(image.data.empty());
  }
  // The encoder still refuses to write a picture without pixels.
  EXPECT_EQ(errorText([] { encodeRgbPng(allocateImage(0, -2)); }),
            "encodeRgbPng: bad image size 0 x -2");
}

// Rows of 17 pixels take 51 bytes, not a multiple of four, so padding added by mistake would shift
// the picture. The largest channel values, 16 * 15 = 240 and 4 * 50 = 200, fit a byte without
// wrapping.
TEST(Png, LayoutAndIndependentDecode) {
  TempDir dir;
  RgbImage image = generatePixelImage(17, 5, [](int64_t x, int64_t y) {
    return RgbPixel{static_cast<uint8_t>(x * 15), static_cast<uint8_t>(y * 50),
                    static_cast<uint8_t>(x ^ y)};
  });
  std::vector<uint8_t> bytes = encodeRgbPng(image);
  std::string path = dir / "a.png";
  writeBinaryFile(path, [&] { return bytes; });
  EXPECT_EQ(testutil::pngChunkTypes(path), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  testutil::DecodedPng png = testutil::decodePng(path);
  EXPECT_EQ(png.width, 17);
  EXPECT_EQ(png.height, 5);
  EXPECT_EQ(png.interlace, 0);
  EXPECT_EQ(png.rgb, image.data);
  // The IEND chunk's CRC is that of its type alone.
  std::vector<uint8_t> iend(bytes.end() - 12, bytes.end());
  EXPECT_EQ(iend, (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(Png, IdatIsTheDefaultZlibStreamOfFilteredRows) {
  RgbImage image = generatePixelImage(64, 40, [](int64_t x, int64_t y) {
    return RgbPixel{static_cast<uint8_t>(x * y), static_cast<uint8_t>(x + y), 3};
  });
  std::vector<uint8_t> raw;
  for (int64_t y = 0; y < 40; ++y) {
    // In the PNG format each row starts with a filter type byte, and 0 means unfiltered. The 64
    // pixels after it take 192 bytes, so a row adds 193 bytes to the stream.
    raw.push_back(0);
    raw.insert(raw.end(), image.data.begin() + y * 192, image.data.begin() + (y + 1) * 192);
  }
  // On entry len is the capacity of the buffer; compress2 replaces it with the true length, which
  // then trims the expected bytes and cuts the same number out of the PNG.
  uLongf len = compressBound(raw.size());
  std::vector<uint8_t> expected(len);
  ASSERT_EQ(compress2(expected.data(), &len, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION), Z_OK);
  expected.resize(len);
  std::vector<uint8_t> png = encodeRgbPng(image);
  // signature 8 + IHDR 25, then the IDAT length, type and data.
  std::vector<uint8_t> idat(png.begin() + 41, png.begin() + 41 + len);
  EXPECT_EQ(idat, expected);
}

TEST(Png, EmptyImagesAreRefused) {
  RgbImage empty{0, 5, {}};
  EXPECT_EQ(errorText([&] { encodeRgbPng(empty); }), "encodeRgbPng: bad image size 0 x 5");
}

TEST(WriteBinaryFile, OpenErrorsNameThePath) {
  TempDir dir;
  // Stays false if the file is opened before the contents are asked for, so a path that cannot be
  // opened costs no rendering.
  bool produced = false;
  auto producer = [&] {
    produced = true;
    return std::vector<uint8_t>{1};
  };
  EXPECT_EQ(errorText([&] { writeBinaryFile(dir / "missing/x.png", producer); }),
            dir / "missing/x.png" + ": openBinaryFile: does not exist (No such file or directory)");
  ::mkdir((dir / "sub").c_str(), 0777);
  EXPECT_EQ(errorText([&] { writeBinaryFile(dir / "sub", producer); }),
            dir / "sub" + ": openBinaryFile: inappropriate type (Is a directory)");
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal it would
  // end after "a". The message shows the byte as a visible \0.
  EXPECT_EQ(errorText([&] { writeBinaryFile(std::string("a\0b", 3), producer); }),
            "a\\0b: openBinaryFile: invalid argument (file name contains a NUL byte)");
  EXPECT_FALSE(produced);
}

// Opening truncates the file before the producer runs, so a producer that throws leaves an empty
// file and the old contents are gone. The producer's own error passes through without the path
// being added.
TEST(WriteBinaryFile, TruncatesFirstAndClosesWhenProducingFails) {
  TempDir dir;
  std::string path = dir / "f";
  testutil::writeFile(path, "old contents");
  EXPECT_EQ(errorText([&] {
              writeBinaryFile(path, [&]() -> std::vector<uint8_t> {
                EXPECT_EQ(testutil::fileSize(path), 0);  // opened before producing
                throw Error("pixel failed");
              });
            }),
            "pixel failed");
  EXPECT_EQ(testutil::fileSize(path), 0);
  // The same path can be written again after the failure.
  writeBinaryFile(path, [] { return std::vector<uint8_t>{'o', 'k'}; });
  EXPECT_EQ(testutil::fileSize(path), 2);
}

// ---------------------------------------------------------------- file modes

// The process's file-creation mask for the lifetime of the object.
class ScopedUmask {
 public:
  // umask sets the new mask and returns the previous one in a single call, which is the way to
  // read it.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  // Restoring in the destructor also covers a write that throws inside the scope; otherwise later
  // tests would create files under the wrong mask.
  ~ScopedUmask() { ::umask(old_); }
  // A copy would put the old mask back a second time, possibly over a newer one.
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// A leading 0 and at least three digits, so 0644 becomes "0644" and 0 becomes "0000". Both sides
// of the comparisons come out in this form.
std::string octal(mode_t m) {
  char text[16];
  std::snprintf(text, sizeof text, "0%03o", static_cast<unsigned>(m));
  return text;
}

// The permission bits of a file in octal, or "missing".
std::string permissionBits(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  // Drops the file type from st_mode and keeps the permission, set-id and sticky bits: 0100644
  // becomes 0644.
  return octal(st.st_mode & 07777);
}

// The expected mode is 0666 & ~mask: 022 leaves 0644, 027 leaves 0640 and 0177 leaves 0600.
TEST(WriteBinaryFile, CreatedFilesGet0666LessTheMask) {
  TempDir dir;
  const std::vector<std::pair<mode_t, mode_t>> cases = {
      {0, 0666}, {022, 0644}, {027, 0640}, {0177, 0600}};
  for (auto [mask, mode] : cases) {
    SCOPED_TRACE("mask " + octal(mask));
    // A name of its own for each mask (022 gives "f18", the number in decimal), because an
    // existing file would be truncated and keep its earlier mode.
    std::string path = dir / ("f" + std::to_string(mask));
    {
      ScopedUmask scoped(mask);
      writeBinaryFile(path, [] { return std::vector<uint8_t>{1, 2, 3}; });
    }
    EXPECT_EQ(permissionBits(path), octal(mode));
    EXPECT_EQ(testutil::fileSize(path), 3);
  }
  // Truncating an existing file keeps its mode, whatever the mask.
  std::string kept = dir / "kept";
  testutil::writeFile(kept, "old");
  // With mask 0 a newly created file would get 0666, so finding 0604 afterwards shows that the
  // file was reused and not replaced.
  ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
  {
    ScopedUmask scoped(0);
    writeBinaryFile(kept, [] { return std::vector<uint8_t>{9}; });
  }
  EXPECT_EQ(permissionBits(kept), "0604");
  EXPECT_EQ(testutil::fileSize(kept), 1);
}

// /dev/full can be opened, but writing to it fails with ENOSPC. That is why the message names
// hPutBuf and not openBinaryFile.
TEST(WriteBinaryFile, WriteFailureIsReported) {
  TempDir dir;
  std::string link = dir / "full";
  ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
  EXPECT_EQ(errorText([&] { writeBinaryFile(link, [] { return std::vector<uint8_t>(100, 1); }); }),
            link + ": hPutBuf: resource exhausted (No space left on device)");
}

// 10007 is not a multiple of 100, and 5000 not one of 7, so a short last range is covered too. The
// counters are atomic since ranges may run on several threads at once.
TEST(Parallel, EveryIndexOnceForAnyThreadCount) {
  for (int threads : {1, 2, 8}) {
    setThreadCount(threads);
    std::vector<std::atomic<int>> hits(10007);
    parallelFor(10007, 100, [&](int64_t b, int64_t e) {
      for (int64_t i = b; i < e; ++i) hits[i]++;
    });
    for (auto& h : hits) ASSERT_EQ(h.load(), 1);
    std::vector<int> in(5000);
    for (int i = 0; i < 5000; ++i) in[i] = i;
    std::vector<long> out = parallelMapList<long>(in, [](int i) { return long{i} * i; }, 7);
    // Results keep the order of the input, whichever thread computed them.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(out[i], long{i} * i);
  }
  setThreadCount(1);
}

TEST(Parallel, OneThreadRunsOnTheCaller) {
  setThreadCount(1);
  std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  parallelFor(1000, 10, [&](int64_t, int64_t) { elsewhere |= std::this_thread::get_id() != caller; });
  EXPECT_FALSE(elsewhere);
}

TEST(Parallel, ErrorsReachTheCaller) {
  setThreadCount(4);
  EXPECT_EQ(errorText([] {
              parallelFor(100000, 10, [](int64_t b, int64_t) {
                // 5000 is a multiple of the range length 10, so a single range starts there and
                // throws.
                if (b == 5000) throw Error("task failed");
              });
            }),
            "task failed");
  // The pool is still usable afterwards.
  std::atomic<int64_t> sum{0};
  // Adding up the lengths of the ranges gives 1000 however they are shared out, provided none is
  // lost or repeated.
  parallelFor(1000, 10, [&](int64_t b, int64_t e) { sum += e - b; });
  EXPECT_EQ(sum.load(), 1000);
  setThreadCount(1);
}

// ---------------------------------------------------------------- ordered chunks

// Every chunk runs exactly once and is finished when wait() returns, whether
// the caller waits in order, backwards, or for a few chunks only.
TEST(OrderedChunks, EveryChunkOnceAndDoneWhenWaitedFor) {
  // Backward asks for chunk 199 first, so most later waits find their chunk already begun or done.
  // LastOnly makes one wait and then leaves the rest to the destructor.
  enum Order { Forward, Backward, LastOnly };
  for (int threads : {1, 2, 8}) {
    for (Order order : {Forward, Backward, LastOnly}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, order " + std::to_string(order));
      setThreadCount(threads);
      constexpr int64_t kCount = 200;
      std::vector<std::atomic<int>> runs(kCount);
      std::vector<std::atomic<int>> finished(kCount);
      {
        // The object lives in an inner block so that it is destroyed before the totals are read,
        // and the counters outside the block outlive it.
        OrderedChunks work(kCount, [&](int64_t k) {
          runs[k]++;
          // volatile keeps the compiler from removing the loop. The work varies with k % 7 from 0
          // to 12000 rounds, so that chunks tend to finish out of order.
          volatile int64_t spin = 0;
          for (int64_t i = 0; i < 2000 * (k % 7); ++i) spin = spin + i;
          // Set last, unlike runs, so a wait that returned while the chunk was merely started
          // would be noticed.
          finished[k] = 1;
        });
        if (order == LastOnly) {
          work.wait(kCount - 1);
          EXPECT_EQ(finished[kCount - 1].load(), 1);
        }
        for (int64_t i = 0; i < kCount && order != LastOnly; ++i) {
          const int64_t k = order == Forward ? i : kCount - 1 - i;
          work.wait(k);
          ASSERT_EQ(finished[k].load(), 1) << "chunk " << k;
        }
      }
      // Left without waiting, the rest still ran (or was taken) exactly once.
      for (int64_t k = 0; k < kCount; ++k) ASSERT_LE(runs[k].load(), 1) << "chunk " << k;
      // Exactly one run is required only where each index was waited for; with LastOnly a chunk
      // may have been dropped, so at most one run is checked.
      if (order != LastOnly) {
        for (int64_t k = 0; k < kCount; ++k) ASSERT_EQ(runs[k].load(), 1) << "chunk " << k;
      }
    }
  }
  setThreadCount(1);
}

// With one thread nothing is started: every chunk runs inside wait() on the
// caller, in order, and none runs before it is needed.
TEST(OrderedChunks, OneThreadRunsEachChunkInsideWait) {
  setThreadCount(1);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int64_t> ran;
  bool elsewhere = false;
  OrderedChunks work(5, [&](int64_t k) {
    elsewhere |= std::this_thread::get_id() != caller;
    ran.push_back(k);
  });
  EXPECT_TRUE(ran.empty());
  work.wait(2);
  EXPECT_EQ(ran, (std::vector<int64_t>{0, 1, 2}));
  // The second wait carries on at chunk 3 and does not run 0 to 2 again.
  work.wait(4);
  EXPECT_EQ(ran, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
}

// A caller that would wait helps instead: with the workers held up on their
// first chunks, the caller computes the later ones itself.
TEST(OrderedChunks, CallerComputesUnclaimedChunksInsteadOfWaiting) {
  // Three threads are the caller and two workers. If both workers hold a chunk, 50 - 2 = 48 are
  // left for the caller; if one was late, it gets more, hence the lower bound below.
  setThreadCount(3);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> release{false};
  std::atomic<int> onCaller{0};
  {
    OrderedChunks work(50, [&](int64_t) {
      if (std::this_thread::get_id() == caller) {
        onCaller++;
      } else {
        while (!release.load()) std::this_thread::yield();
      }
    });
    // The two workers hold at most two chunks; everything else is left.
    work.wait(49);
    EXPECT_GE(onCaller.load(), 48);
    // The workers spin until this is set, so it has to happen before the block ends; otherwise
    // they would never come free.
    release = true;
  }
  setThreadCount(1);
}

// A failing chunk reaches the caller at the wait for it or for any later
// chunk; the rest is skipped, nothing hangs, and the pool works afterwards.
TEST(OrderedChunks, ErrorsReachTheWaitAndTheRestIsSkipped) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    setThreadCount(threads);
    std::atomic<int> ran{0};
    std::atomic<bool> reported{false};
    const std::thread::id caller = std::this_thread::get_id();
    {
      // Workers hold on to chunks after the failing one until the caller has
      // its error, and the caller, which helps while it waits, takes a
      // millisecond over each of them: the chunks nobody had claimed by the
      // time of the failure must be skipped.
      OrderedChunks work(1000, [&](int64_t k) {
        ran++;
        // Chunks 0 to 9 return at once, so the waits before this one succeed and the loop below
        // leaves at k = 10.
        if (k == 10) throw Error("band failed");
        if (k < 10) return;
        if (std::this_thread::get_id() == caller) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
          while (!reported) std::this_thread::yield();
        }
      });
      const std::string first = errorText([&] {
        for (int64_t k = 0; k < 1000; ++k) work.wait(k);
      });
      // Lets go the workers that are spinning in later chunks. It must come after the caller has
      // the error and before work is destroyed.
      reported = true;
      EXPECT_EQ(first, "band failed");
      // The error is kept and not used up by the first report: a wait for a chunk far behind the
      // failing one throws it again.
      EXPECT_EQ(errorText([&] { work.wait(999); }), "band failed");
    }
    // With one thread the chunks 0 to 10 run before the error, 11 in all. With four the number
    // varies, so only the upper bound is checked.
    EXPECT_LT(ran.load(), 1000);
    std::atomic<int64_t> sum{0};
    parallelFor(1000, 10, [&](int64_t b, int64_t e) { sum += e - b; });
    EXPECT_EQ(sum.load(), 1000);
  }
  setThreadCount(1);
}

// One thread is the default, and a later option overrides an earlier one. A word without leading
// dashes is passed over, while an unknown one with dashes is an error. Bare --threads depends on
// the machine, so here it is only known to give at least 1.
TEST(RuntimeOptions, Parsing) {
  EXPECT_EQ(parseRuntimeOptions({}).threads, 1);
  EXPECT_EQ(parseRuntimeOptions({"--threads=8"}).threads, 8);
  EXPECT_EQ(parseRuntimeOptions({"--threads=8", "--threads=3"}).threads, 3);
  EXPECT_GE(parseRuntimeOptions({"--threads"}).threads, 1);
  EXPECT_TRUE(parseRuntimeOptions({"--help"}).help);
  EXPECT_EQ(parseRuntimeOptions({"ignored", "--threads=2"}).threads, 2);
  EXPECT_EQ(errorText([] { parseRuntimeOptions({"--thread=8"}); }),
            "unknown run-time option --thread=8 (--help lists them)");
  // Besides text that is no number from 1 up, a count as large as 9999999 is refused.
  for (const char* bad : {"--threads=0", "--threads=", "--threads=x", "--threads=-1", "--threads=9999999"}) {
    EXPECT_NE(errorText([&] { parseRuntimeOptions({bad}); }).find("bad value for run-time option --threads"),
              std::string::npos)
        << bad;
  }
  // Leading, trailing and repeated spaces produce no empty words.
  EXPECT_EQ(splitOptionText("  --threads=2   --help "), (std::vector<std::string>{"--threads=2", "--help"}));
  EXPECT_EQ(programName("/usr/local/bin/julia-frames"), "julia-frames");
  EXPECT_EQ(programName("julia-frames"), "julia-frames");
}

// The variable's options are applied before the command line, so --threads=2 wins over
// QUENVAR_OPTIONS=--threads=4. In the bad-option cases standard output is empty because parsing
// stops the program before its body prints the thread count.
TEST(TopLevel, HandlerLinesAndStatus) {
  using testutil::runProgram;
  struct Case {
    std::vector<std::string> env;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"PROBE="}, {}, 0, "threads=1\n", ""},
      {{"PROBE=yes"}, {"--threads=3"}, 0, "threads=3\nyes\nyes\nyes\n", ""},
      {{"PROBE=", "QUENVAR_OPTIONS=--threads=4"}, {}, 0, "threads=4\n", ""},
      {{"PROBE=", "QUENVAR_OPTIONS=--threads=4"}, {"--threads=2"}, 0, "threads=2\n", ""},
      {{"PROBE=error"}, {}, 1, "threads=1\n", "toplevel_probe: out/frame00005.png: openBinaryFile: boom\n"},
      {{"PROBE=user"}, {}, 1, "threads=1\n", "toplevel_probe: user error (unknown GLUT entry glutInit)\n"},
      {{"PROBE=oom"}, {}, 1, "threads=1\n", "toplevel_probe: out of memory\n"},
      {{"PROBE="}, {"--thread=8"}, 1, "", "toplevel_probe: unknown run-time option --thread=8 (--help lists them)\n"},
      {{"PROBE=", "QUENVAR_OPTIONS=--bogus"}, {}, 1, "", "toplevel_probe: unknown run-time option --bogus (--help lists them)\n"},
  };
  for (const auto& c : cases) {
    // Sanitizer allocators by default end the process on an oversized request instead of letting
    // new throw, so the out-of-memory line cannot be expected there.
    if (testutil::kSanitizerAllocator && c.env[0] == "PROBE=oom") continue;
    std::vector<std::string> argv{TOPLEVEL_PROBE_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testutil::RunOptions options;
    options.env = c.env;
    // A case that sets PROBE alone must not inherit QUENVAR_OPTIONS from the shell that runs the
    // tests, or its thread count would change.
    if (c.env.size() == 1) options.unsetEnv = {"QUENVAR_OPTIONS"};
    auto r = runProgram(argv, options);
    EXPECT_EQ(r.status, c.status) << c.env[0];
    EXPECT_EQ(r.out, c.out) << c.env[0];
    EXPECT_EQ(r.err, c.err) << c.env[0];
  }
  auto help = runProgram({TOPLEVEL_PROBE_PATH, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--threads=N"), std::string::npos);
}

TEST(TopLevel, UnwritableStandardOutputFails) {
  // Standard output on a full device: the buffered lines cannot be written.
  auto r = testutil::runProgram({"/bin/sh", "-c", std::string("PROBE=yes exec ") + TOPLEVEL_PROBE_PATH + " >/dev/full"});
  EXPECT_EQ(r.status, 1);
  // The short output fits the buffer, so the failure shows at the final flush and not at the
  // write, and it turns an otherwise successful run into status 1.
  EXPECT_EQ(r.err, "toplevel_probe: <stdout>: hFlush: resource exhausted (No space left on device)\n");
}

// "--threads" counts the processors the process may run on, not those of the
// machine: a cpuset, taskset or a batch scheduler may allow fewer.
TEST(TopLevel, ThreadsCountsTheProcessorsThisProcessMayUse) {
  if (::access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "taskset is missing";
  for (int count : {1, 2}) {
    std::string cpus;
    // Builds a list such as "0,1" for taskset from processors this process is allowed to use,
    // since fixed numbers might lie outside its own mask. An empty list means there are not enough
    // of them.
    for (int cpu : testutil::allowedProcessors(count)) cpus += (cpus.empty() ? "" : ",") + std::to_string(cpu);
    if (cpus.empty()) GTEST_SKIP() << "fewer than " << count << " processors";
    SCOPED_TRACE("taskset -c " + cpus);
    const std::string expected = "threads=" + std::to_string(count) + "\n";
    testutil::RunOptions fromArgs;
    fromArgs.env = {"PROBE="};
    fromArgs.unsetEnv = {"QUENVAR_OPTIONS"};
    auto r = testutil::runProgram({"/usr/bin/taskset", "-c", cpus, TOPLEVEL_PROBE_PATH, "--threads"},
                                  fromArgs);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    // The option has to count the same processors when it comes from the environment as when it is
    // an argument.
    testutil::RunOptions fromEnv;
    fromEnv.env = {"PROBE=", "QUENVAR_OPTIONS=--threads"};
    r = testutil::runProgram({"/usr/bin/taskset", "-c", cpus, TOPLEVEL_PROBE_PATH}, fromEnv);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
  // Inside the test's own mask the count is that of the mask.
  cpu_set_t own;
  // Process id 0 means the calling thread, so this is the mask the two counts below must agree
  // with.
  ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
  EXPECT_EQ(usableProcessorCount(), CPU_COUNT(&own));
  EXPECT_EQ(parseRuntimeOptions({"--threads"}).threads, CPU_COUNT(&own));
}

}  // namespace
