// The real julia-stills, run in temporary directories, and how it and
// libquenvar are linked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <quenvar/Main.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform::

namespace {

// Both paths are fixed at build time. The program runs as a separate process inside a temporary
// directory, because it names its pictures relative to the working directory; the library file is
// only inspected as bytes or through readelf.
const std::string program = JULIA_STILLS_PATH;
const std::string library = QUENVAR_LIBRARY_PATH;

// The name is relative and starts with "images/", which is seven characters long, so substr(7) in
// the tests yields the bare file name that listDir returns.
std::string fileName(int n) {
  return "images/Num_redLinear 2_1.0 :+ 1.0_" + std::to_string(n) + "_(-2.0,5.0e-3,2.0).png";
}

// Directory iteration has no specified order, so the names are sorted to make the lists
// comparable.
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The red channel of the program's pictures, computed here from the
// per-point value: (v / 2.0) * 255.0, rounded half to even, low eight bits.
uint8_t expectedRed(int n, int i, int j) {
  // Index 0 samples -2.0, index 400 samples 0 and index 799 samples 1.995. The product comes
  // before the sum, because the pictures are compared exactly.
  double x = -2.0 + 0.005 * i;
  double y = -2.0 + 0.005 * j;
  double v = quenvar::getJuliaNumFunc(quenvar::Complex<double>{1.0, 1.0}, n, x, y);
  double p = (v / 2.0) * 255.0;
  // Converting a NaN, an infinity or a value beyond the int64_t range is undefined in C++, so such
  // points are expected to be 0. The bound 9.2e18 lies just below 2^63, about 9.223e18.
  if (!std::isfinite(p) || std::fabs(p) >= 9.2e18) return 0;
  // Going through uint64_t keeps the low eight bits instead of clamping: 403 becomes 403 - 256 =
  // 147. nearbyint follows the current rounding mode, which by default sends ties to even.
  return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(std::nearbyint(p))));
}

// 64-bit FNV-1a: xor first, then multiply, with unsigned wraparound modulo 2^64. Swapping the two
// steps would change the hashes expected below.
uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325u;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
  return h;
}

// Returns the text of the dynamic section. A failed run is recorded but does not stop the caller,
// which then searches whatever output there was.
std::string readelf(const std::string& path) {
  testutil::RunResult r = testutil::runProgram({"/usr/bin/readelf", "-d", path});
  EXPECT_EQ(0, r.status) << r.err;
  return r.out;
}

testutil::RunOptions inDir(const std::string& cwd, bool asNobody = false) {
  testutil::RunOptions o;
  o.cwd = cwd;
  o.asNobody = asNobody;
  return o;
}

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace

// One run produces all six files, and the loop then checks each of them by structure, by sampled
// pixels and by exact bytes.
TEST(JuliaStills, WritesTheSixPictures) {
  testutil::TempDir dir;
  // The program does not create this directory itself, as MissingImagesDirectory shows.
  ASSERT_EQ(0, ::mkdir((dir / "images").c_str(), 0755));
  // An existing, longer file is overwritten from the start.
  testutil::writeFile(dir / fileName(1), std::string(2000000, 'x'));
  // The run-time options are accepted; plain arguments are ignored.
  testutil::RunResult r = testutil::runProgram({program, "--threads=3", "ignored"}, inDir(dir.path()));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);

  std::vector<std::string> expectedNames;
  for (int n = 1; n <= 6; ++n) expectedNames.push_back(fileName(n).substr(7));
  std::sort(expectedNames.begin(), expectedNames.end());
  // Comparing the full listing also catches stray files, such as a leftover temporary one.
  EXPECT_EQ(expectedNames, listDir(dir / "images"));

  // The centre samples 0 + 0i, whose orbit under 1 + 1i is known.
  const uint8_t centreRed[6] = {0, 180, 147, 238, 80, 29};
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const std::string path = dir / fileName(n);
    // Exactly three chunks: the pixel data sits in a single IDAT, with no text, time or gamma
    // chunk beside it.
    EXPECT_EQ((std::vector<std::string>{"IHDR", "IDAT", "IEND"}), testutil::pngChunkTypes(path));
    testutil::DecodedPng png = testutil::decodePng(path);
    // The size must be right before any pixel is read, since the loops below index up to 799.
    ASSERT_EQ(800, png.width);
    ASSERT_EQ(800, png.height);
    EXPECT_EQ(8, png.bitDepth);
    EXPECT_EQ(2, png.colorType);  // truecolour
    EXPECT_EQ(0, png.interlace);
    // The orbit runs 0, 1+1i, 1+3i, -7+7i and so on, and picture n uses the magnitude of its n-th
    // term. For n = 3 that is sqrt(10), about 3.162; divided by 2 and times 255 it gives 403.2,
    // rounded to 403, whose low eight bits are 147.
    EXPECT_EQ(centreRed[n - 1], png.r(400, 400));
    int checked = 0;
    // The strides give 22 rows of 28 samples, 616 in all, which spreads the checks over the
    // picture without visiting all 640000 pixels.
    for (int j = 0; j < 800; j += 37) {
      for (int i = 0; i < 800; i += 29) {
        ASSERT_EQ(expectedRed(n, i, j), png.r(i, j)) << i << "," << j;
        ASSERT_EQ(0, png.g(i, j));
        ASSERT_EQ(0, png.b(i, j));
        ++checked;
      }
    }
    // The strided loop ends at column 783 and row 777, so the far edges need their own check.
    for (auto [i, j] : {std::pair{0, 0}, {799, 0}, {0, 799}, {799, 799}}) {
      EXPECT_EQ(expectedRed(n, i, j), png.r(i, j)) << i << "," << j;
    }
    EXPECT_GT(checked, 500);
    // The exact bytes, as first verified pixel by pixel above: any change to
    // the arithmetic, the colouring or the encoding shows here.
    const std::vector<uint8_t> bytes = testutil::readFile(path);
    // Each pair holds the file size and its FNV-1a hash. The bytes depend on the compressor as
    // well as on the pixels, so if these fail while the pixel checks pass, the difference lies in
    // the encoding.
    const std::pair<size_t, uint64_t> expected[6] = {
        {85476, 0x4b058fc9582b28cbu},  {193149, 0x077df96c6577a758u}, {568353, 0x9288db6742e2952bu},
        {803424, 0xbb0cee17c489ad57u}, {850471, 0xa0092b3cd0c258e3u}, {855328, 0x85c98897ac348236u}};
    EXPECT_EQ(expected[n - 1].first, bytes.size());
    EXPECT_EQ(expected[n - 1].second, fnv1a(bytes));
    if (n == 4) {
      // The whole picture equals the library's rendering of the same record.
      platform::RgbImage img = quenvar::imageFromFractal(quenvar::getJulNumBasicRed(4));
      EXPECT_EQ(img.data, png.rgb);
    }
  }
}

// The first picture cannot be opened, so the run ends with status 1 and one exact line on standard
// error. The directory stays empty, so "images" is not created on demand.
TEST(JuliaStills, MissingImagesDirectory) {
  testutil::TempDir dir;
  testutil::RunResult r = testutil::runProgram({program}, inDir(dir.path()));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("julia-stills: " + fileName(1) +
                ": openBinaryFile: does not exist (No such file or directory)\n",
            r.err);
  EXPECT_EQ("", r.out);
  EXPECT_TRUE(listDir(dir.path()).empty());
}

// Permission bits do not stop root, so the program is run as an unprivileged user to make the
// refusal happen whoever runs the tests.
TEST(JuliaStills, ReadOnlyImagesDirectory) {
  testutil::TempDir dir;
  dir.openToAll();
  // A copy of the program that the unprivileged user can surely reach.
  std::filesystem::copy_file(program, dir / "julia-stills");
  ASSERT_EQ(0, ::chmod((dir / "julia-stills").c_str(), 0755));
  ASSERT_EQ(0, ::mkdir((dir / "images").c_str(), 0755));
  // Mode 0555 lets the user enter and list the directory but not create a file in it.
  ASSERT_EQ(0, ::chmod((dir / "images").c_str(), 0555));
  testutil::RunResult r =
      testutil::runProgram({dir / "julia-stills"}, inDir(dir.path(), true));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("julia-stills: " + fileName(1) +
                ": openBinaryFile: permission denied (Permission denied)\n",
            r.err);
  EXPECT_TRUE(listDir(dir / "images").empty());
}

TEST(JuliaStills, WriteFailureStopsTheRun) {
  testutil::TempDir dir;
  ASSERT_EQ(0, ::mkdir((dir / "images").c_str(), 0755));
  // Opening /dev/full succeeds and writing to it fails with "No space left on device", so the
  // error comes from the write step and not from the open. The link itself is the one entry
  // expected afterwards.
  std::filesystem::create_symlink("/dev/full", dir / fileName(1));
  testutil::RunResult r = testutil::runProgram({program}, inDir(dir.path()));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("julia-stills: " + fileName(1) +
                ": hPutBuf: resource exhausted (No space left on device)\n",
            r.err);
  // Nothing after the failed picture was written.
  EXPECT_EQ((std::vector<std::string>{fileName(1).substr(7)}), listDir(dir / "images"));
}

// The option lacks the final "s" of the accepted --threads. It has to be refused before the first
// picture is opened, or a file would appear in "images".
TEST(JuliaStills, MistypedOptionTouchesNoFile) {
  testutil::TempDir dir;
  ASSERT_EQ(0, ::mkdir((dir / "images").c_str(), 0755));
  testutil::RunResult r = testutil::runProgram({program, "--thread=8"}, inDir(dir.path()));
  EXPECT_EQ(1, r.status);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(0u, r.err.rfind("julia-stills: ", 0)) << r.err;
  // One newline means the complaint is a single line.
  EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  EXPECT_TRUE(listDir(dir / "images").empty());
}

// Reads the libraries recorded in the dynamic sections, which the loader must find before either
// binary can start.
TEST(JuliaStillsLinking, LoadTimeLibraries) {
  const std::string prog = readelf(program);
  const std::string lib = readelf(library);
  for (const char* needed : {"libGL.so.1", "libGLU.so.1", "libz.so.1", "libgmp.so.10"}) {
    EXPECT_TRUE(contains(prog, std::string("Shared library: [") + needed + "]")) << needed;
    EXPECT_TRUE(contains(lib, std::string("Shared library: [") + needed + "]")) << needed;
  }
  // These system libraries are required of the program only; nothing is asserted about them for
  // the library.
  for (const char* needed : {"libc.so.6", "libm.so.6", "librt.so.1", "libdl.so.2", "libpthread.so.0"}) {
    EXPECT_TRUE(contains(prog, std::string("Shared library: [") + needed + "]")) << needed;
  }
  // The program carries the module itself; the library names itself.
  EXPECT_FALSE(contains(prog, "libquenvar"));
  // Binaries linked against the library record this soname, so changing it breaks their loading.
  EXPECT_TRUE(contains(lib, "Library soname: [libquenvar.so.0]"));
}

// The same error text is embedded in both binaries with a different source path in front. Each
// must hold its own path and lack the other's, which shows that the program has its own build of
// the module.
TEST(JuliaStillsLinking, EachFlavourNamesItsSource) {
  const std::string tail = ":(17,1)-(20,94): Non-exhaustive patterns in function hexStrToPix";
  std::vector<uint8_t> progBytes = testutil::readFile(program);
  std::vector<uint8_t> libBytes = testutil::readFile(library);
  // Building the string from iterators keeps NUL bytes, so the search covers the whole binary and
  // does not stop at the first zero.
  const std::string prog(progBytes.begin(), progBytes.end());
  const std::string lib(libBytes.begin(), libBytes.end());
  EXPECT_TRUE(contains(prog, "app/Main" + tail));
  EXPECT_FALSE(contains(prog, "src/Main" + tail));
  EXPECT_TRUE(contains(lib, "src/Main" + tail));
  EXPECT_FALSE(contains(lib, "app/Main" + tail));
}
