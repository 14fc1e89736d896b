// Installs the still renderer into a temporary prefix and uses it as others
// would: a downstream CMake project through find_package, the same program
// through pkg-config, and julia-stills linked again from the installed
// object module.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <quenvar/Main.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform::

namespace fs = std::filesystem;

namespace {

const std::string cmake = CMAKE_COMMAND_PATH;
const std::string cxx = CXX_COMPILER_PATH;
const std::string buildDir = QUENVAR_BUILD_DIR;
const std::string downstreamSource = DOWNSTREAM_SOURCE_DIR;
const std::string extraFlags = DOWNSTREAM_FLAGS;
const std::string libDir = QUENVAR_INSTALL_LIBDIR;
const std::string binDir = QUENVAR_INSTALL_BINDIR;
const std::string includeDir = QUENVAR_INSTALL_INCLUDEDIR;

testutil::RunResult sh(const std::string& command, const testutil::RunOptions& options = {}) {
  return testutil::runProgram({"/bin/sh", "-c", command}, options);
}

testutil::RunOptions options(const std::string& cwd, const std::vector<std::string>& env) {
  testutil::RunOptions o;
  o.cwd = cwd;
  o.env = env;
  return o;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// What the downstream program prints, computed here through the library.
std::string expectedOutput() {
  const quenvar::NumFractal& preset = quenvar::julNum1Red();
  platform::RgbImage image = quenvar::imageFromFractal(preset);
  unsigned long long sum = 0;
  for (unsigned char byte : image.data) sum = sum * 31 + byte;
  platform::RgbPixel centre = image.pixelAt(400, 400);
  return "version 0.1.0.0\n"
         "name Num_redLinear 2_(-0.79) :+ 0.15_6_(-2.0,5.0e-3,2.0)\n"
         "size 800 800\n"
         "checksum " + std::to_string(sum) + "\n"
         "centre " + std::to_string(centre.red) + " " + std::to_string(centre.green) + " " +
         std::to_string(centre.blue) + "\n"
         "saved Num_own_0.28 :+ 8.0e-3_4_(-1.0,1.0e-2,1.0)\n"
         "error src/Main:(17,1)-(20,94): Non-exhaustive patterns in function hexStrToPix\n";
}

quenvar::NumFractal ownPicture() {
  return quenvar::getJulNumFractal(
      quenvar::Complex<double>{0.28, 0.008}, mpz_class(4), quenvar::Triple<double>{-1.0, 0.01, 1.0},
      [](const double& v) {
        return quenvar::getColorListColoring(quenvar::myColors(),
                                             quenvar::detail::roundToWrappedInt64(v * 3));
      },
      "own");
}

// Runs the downstream program in a fresh directory with images/ and checks
// its output and the picture it saved.
void checkDownstreamRun(const std::string& exe, const testutil::TempDir& scratch,
                        const std::string& runName, const std::vector<std::string>& env) {
  const std::string runDir = scratch / runName;
  fs::create_directories(runDir + "/images");
  testutil::RunResult r = testutil::runProgram({exe}, options(runDir, env));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(expectedOutput(), r.out);
  const quenvar::NumFractal own = ownPicture();
  testutil::DecodedPng png = testutil::decodePng(runDir + "/images/" + own.name() + ".png");
  EXPECT_EQ(200, png.width);
  EXPECT_EQ(quenvar::imageFromFractal(own).data, png.rgb);
}

}  // namespace

TEST(StillInstall, DownstreamProjectsUseTheInstalledLibrary) {
  testutil::TempDir scratch;
  const std::string prefix = scratch / "prefix";
  testutil::RunResult r;
  for (const char* component : {"library", "stills"}) {
    r = testutil::runProgram({cmake, "--install", buildDir, "--prefix", prefix, "--component", component});
    ASSERT_EQ(0, r.status) << component << "\n" << r.out << r.err;
  }

  // The GNU layout.
  for (const std::string& f :
       {binDir + "/julia-stills", libDir + "/libquenvar.so", libDir + "/libquenvar.so.0",
        includeDir + "/quenvar/Main.h", includeDir + "/quenvar/Complex.h",
        includeDir + "/quenvar/Fractal.h", includeDir + "/quenvar/Paths_Quenvar.h",
        includeDir + "/quenvar/platform/image.h", includeDir + "/quenvar/platform/wrap.h",
        libDir + "/cmake/quenvar/quenvarConfig.cmake",
        libDir + "/cmake/quenvar/quenvarConfigVersion.cmake",
        libDir + "/cmake/quenvar/quenvarTargets.cmake", libDir + "/pkgconfig/quenvar.pc",
        libDir + "/quenvar/libquenvar_platform.a"}) {
    EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;
  }
  const std::string moduleObject = prefix + "/" + libDir + "/quenvar/julia-stills-main.o";
  EXPECT_TRUE(fs::exists(moduleObject));

  // The installed program starts (its libraries load) and knows its options.
  r = testutil::runProgram({prefix + "/" + binDir + "/julia-stills", "--help"});
  EXPECT_EQ(0, r.status) << r.err;

  // find_package(quenvar) from a CMake project of its own.
  const std::string build = scratch / "build";
  r = testutil::runProgram({cmake, "-S", downstreamSource, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                            "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_CXX_COMPILER=" + cxx,
                            "-DCMAKE_CXX_FLAGS=" + extraFlags});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = testutil::runProgram({cmake, "--build", build});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  checkDownstreamRun(build + "/downstream", scratch, "run-cmake", {});

  // The same program through pkg-config.
  const std::string pcExe = scratch / "downstream-pc";
  r = sh(quoted(cxx) + " -std=c++20 -O2 " + extraFlags + " " + quoted(downstreamSource + "/main.cpp") +
             " -o " + quoted(pcExe) + " $(pkg-config --cflags --libs quenvar)",
         options("", {"PKG_CONFIG_PATH=" + prefix + "/" + libDir + "/pkgconfig"}));
  ASSERT_EQ(0, r.status) << r.out << r.err;
  checkDownstreamRun(pcExe, scratch, "run-pc", {"LD_LIBRARY_PATH=" + prefix + "/" + libDir});

  // julia-stills linked again from the installed object module: without
  // images/ it stops at the first picture with the usual line.
  const std::string relinked = scratch / "relinked";
  std::string archives;
  for (const auto& e : fs::directory_iterator(prefix + "/" + libDir + "/quenvar")) {
    if (e.path().extension() == ".a") archives += " " + quoted(e.path().string());
  }
  r = sh(quoted(cxx) + " " + extraFlags + " " + quoted(moduleObject) + " -Wl,--start-group" +
         archives + " -Wl,--end-group -lz -lgmpxx -lgmp -lGL -lGLU -ldl -o " + quoted(relinked));
  ASSERT_EQ(0, r.status) << r.out << r.err;
  fs::create_directories(scratch / "run-relinked");
  r = testutil::runProgram({relinked}, options(scratch / "run-relinked", {}));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("relinked: images/Num_redLinear 2_1.0 :+ 1.0_1_(-2.0,5.0e-3,2.0).png: openBinaryFile: "
            "does not exist (No such file or directory)\n",
            r.err);
}
