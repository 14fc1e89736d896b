// Installs the still renderer into a temporary prefix and uses it as others
// would: downstream programs through find_package and through pkg-config
// (one of them with its own Main.h, Complex.h and namespace platform), and
// julia-stills linked again from the installed object module. Also what the
// package hands its users (include directory and flags), the names the
// library exports, and what Paths_Quenvar reports for the prefix the build
// was configured with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <quenvar/Main.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform::

namespace fs = std::filesystem;

namespace {

const std::string cmake = CMAKE_COMMAND_PATH;
const std::string cxx = CXX_COMPILER_PATH;
const std::string buildDir = QUENVAR_BUILD_DIR;
const std::string sourceDir = QUENVAR_SOURCE_DIR;
const std::string generator = CMAKE_GENERATOR_NAME;
const std::string makeProgram = CMAKE_MAKE_PROGRAM_PATH;
const std::string downstreamSource = DOWNSTREAM_SOURCE_DIR;
const std::string extraFlags = DOWNSTREAM_FLAGS;
const std::string libDir = QUENVAR_INSTALL_LIBDIR;
const std::string binDir = QUENVAR_INSTALL_BINDIR;
const std::string includeDir = QUENVAR_INSTALL_INCLUDEDIR;

// The flags without which the headers' arithmetic would not give the
// library's bits: no fused multiply-add, the C library's own functions.
const std::set<std::string> exactFlags = {
    "-ffp-contract=off", "-fno-builtin-pow", "-fno-builtin-exp", "-fno-builtin-log",
    "-fno-builtin-sin",  "-fno-builtin-cos", "-fno-builtin-atan"};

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

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string canonical(const std::string& path) { return fs::weakly_canonical(path).string(); }

// Installs the library and julia-stills of this build into prefix.
void installStills(const std::string& prefix) {
  for (const char* component : {"library", "stills"}) {
    testutil::RunResult r =
        testutil::runProgram({cmake, "--install", buildDir, "--prefix", prefix, "--component", component});
    ASSERT_EQ(0, r.status) << component << "\n" << r.out << r.err;
  }
}

// Runs the installed julia-stills in a fresh directory of scratch, whose
// images/ then holds the six stills to compare bytes with; returns that
// directory, or "" when the program failed.
std::string installedStills(const testutil::TempDir& scratch, const std::string& prefix) {
  const std::string dir = scratch / "run-stills";
  fs::create_directories(dir + "/images");
  testutil::RunOptions o;
  o.cwd = dir;
  const testutil::RunResult r = testutil::runProgram({prefix + "/" + binDir + "/julia-stills"}, o);
  EXPECT_EQ(0, r.status) << r.err;
  return r.status == 0 ? dir : "";
}

std::string pkgConfigPath(const std::string& prefix) {
  return "PKG_CONFIG_PATH=" + prefix + "/" + libDir + "/pkgconfig";
}

// The include directories and the remaining compile flags of a compiler
// command line, for checking what a package hands its users.
struct CompileFlags {
  std::vector<std::string> includes;  // canonical
  std::set<std::string> fFlags;       // -f..., minus the test's own extra flags
  std::vector<std::string> defines;
};

CompileFlags compileFlags(const std::vector<std::string>& line) {
  const std::vector<std::string> extra = words(extraFlags);
  CompileFlags flags;
  for (size_t i = 0; i < line.size(); ++i) {
    const std::string& w = line[i];
    if ((w == "-I" || w == "-isystem") && i + 1 < line.size()) {
      flags.includes.push_back(canonical(line[++i]));
    } else if (w.rfind("-I", 0) == 0) {
      flags.includes.push_back(canonical(w.substr(2)));
    } else if (w.rfind("-D", 0) == 0) {
      flags.defines.push_back(w);
    } else if (w.rfind("-f", 0) == 0 && std::find(extra.begin(), extra.end(), w) == extra.end()) {
      flags.fFlags.insert(w);
    }
  }
  return flags;
}

// Every exact flag, and beyond them at most further -fno-builtin-<function>.
void expectOnlyTheExactFlags(const std::set<std::string>& fFlags) {
  for (const std::string& f : exactFlags) EXPECT_TRUE(fFlags.count(f)) << f;
  for (const std::string& f : fFlags) {
    EXPECT_TRUE(exactFlags.count(f) || f.rfind("-fno-builtin-", 0) == 0) << f;
  }
}

// The command line CMake recorded for one source file in a build's
// compile_commands.json.
std::vector<std::string> recordedCompile(const std::string& build, const std::string& source) {
  const std::vector<uint8_t> bytes = testutil::readFile(build + "/compile_commands.json");
  const std::string json(bytes.begin(), bytes.end());
  auto stringAt = [&](size_t at) {
    std::string s;
    for (size_t i = at; i < json.size() && json[i] != '"'; ++i) {
      if (json[i] == '\\' && i + 1 < json.size()) ++i;
      s += json[i];
    }
    return s;
  };
  const std::string commandKey = "\"command\": \"";
  const std::string fileKey = "\"file\": \"";
  for (size_t at = json.find(commandKey); at != std::string::npos; at = json.find(commandKey, at + 1)) {
    const size_t file = json.find(fileKey, at);
    if (file == std::string::npos) break;
    if (canonical(stringAt(file + fileKey.size())) == canonical(source)) {
      return words(stringAt(at + commandKey.size()));
    }
  }
  ADD_FAILURE() << source << " is not in " << build << "/compile_commands.json";
  return {};
}

// Who a dynamic symbol (as nm prints it, mangled) belongs to. Besides the
// library's own names, an unoptimised build also exports the instantiations
// of the standard library's and of GMP's C++ header templates that it uses;
// any program that uses those headers has the same.
enum class Owner { Quenvar, StandardLibrary, GmpHeader, Linker, Other };

bool overGmpTypes(std::string_view templateArgs) {
  return !templateArgs.empty() && templateArgs.front() == 'I' &&
         (templateArgs.find("__mpz_struct") != std::string_view::npos ||
          templateArgs.find("__gmp_") != std::string_view::npos);
}

std::string_view skipQualifiers(std::string_view s, std::string_view qualifiers) {
  while (!s.empty() && qualifiers.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  return s;
}

// The owner of a mangled <encoding> or <type>: the first component of its
// name, behind pointers, references, qualifiers and function types (a
// function type by its return type).
Owner nameOwner(std::string_view s) {
  s = skipQualifiers(s, "PRKVOrF");
  const bool nested = !s.empty() && s.front() == 'N';
  if (nested) s = skipQualifiers(s.substr(1), "rVKRO");
  if (s.rfind("St", 0) == 0) return Owner::StandardLibrary;
  if (s.size() >= 2 && s[0] == 'S' && std::string_view("absiod").find(s[1]) != std::string_view::npos) {
    return Owner::StandardLibrary;
  }
  // An operator at global scope: the allocation functions are the standard
  // library's, others are GMP's when they are templates over its types.
  if (!nested && s.size() >= 2 && std::islower(static_cast<unsigned char>(s[0]))) {
    for (std::string_view allocation : {"nw", "na", "dl", "da"}) {
      if (s.rfind(allocation, 0) == 0) return Owner::StandardLibrary;
    }
    return overGmpTypes(s.substr(2)) ? Owner::GmpHeader : Owner::Other;
  }
  size_t digits = 0;
  while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
  if (digits == 0) return Owner::Other;
  const size_t length = std::stoul(std::string(s.substr(0, digits)));
  const std::string_view id = s.substr(digits, length);
  if (id == "quenvar") return Owner::Quenvar;
  if (id.rfind("__gnu_cxx", 0) == 0 || id.rfind("__cxxabiv1", 0) == 0) return Owner::StandardLibrary;
  if (id.rfind("__gmp", 0) == 0) return Owner::GmpHeader;
  if (!nested && overGmpTypes(s.substr(std::min(s.size(), digits + length)))) return Owner::GmpHeader;
  return Owner::Other;
}

Owner symbolOwner(std::string_view symbol) {
  symbol = symbol.substr(0, symbol.find('@'));
  for (std::string_view linker : {"_edata", "_end", "__bss_start", "_init", "_fini"}) {
    if (symbol == linker) return Owner::Linker;
  }
  if (symbol.rfind("_Z", 0) != 0) return Owner::Other;  // a C name
  std::string_view s = symbol.substr(2);
  for (std::string_view special : {"TV", "TI", "TS", "TT", "GV", "GR", "TW", "TH"}) {
    if (s.rfind(special, 0) == 0) {
      s.remove_prefix(2);
      break;
    }
  }
  // Thunks: Th<offset>_ and Tv<offset>_<offset>_ before the function.
  if (s.rfind("Th", 0) == 0) s.remove_prefix(s.find('_') + 1);
  if (s.rfind("Tv", 0) == 0) {
    s.remove_prefix(s.find('_') + 1);
    s.remove_prefix(s.find('_') + 1);
  }
  // A local entity belongs to its function; an internal name to its scope.
  if (s.rfind("Z", 0) == 0 || s.rfind("L", 0) == 0) s.remove_prefix(1);
  return nameOwner(s);
}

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

std::string stillFile(int n) {
  return "images/Num_redLinear 2_1.0 :+ 1.0_" + std::to_string(n) + "_(-2.0,5.0e-3,2.0).png";
}

// Runs the program with its own Main.h, Complex.h and namespace platform,
// which saves the still of count 3, and compares that file byte for byte
// with the one julia-stills wrote into stillsDir.
void checkOwnNamesRun(const std::string& exe, const testutil::TempDir& scratch,
                      const std::string& runName, const std::vector<std::string>& env,
                      const std::string& stillsDir) {
  const std::string runDir = scratch / runName;
  fs::create_directories(runDir + "/images");
  testutil::RunResult r = testutil::runProgram({exe, "3"}, options(runDir, env));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("own own 0.250 -0.500 -> 0.312 -0.500\n"
            "own error own failure\n"
            "library error src/Main:(17,1)-(20,94): Non-exhaustive patterns in function hexStrToPix\n"
            "saved Num_redLinear 2_1.0 :+ 1.0_3_(-2.0,5.0e-3,2.0)\n",
            r.out);
  const std::vector<uint8_t> saved = testutil::readFile(runDir + "/" + stillFile(3));
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(saved == testutil::readFile(stillsDir + "/" + stillFile(3)))
      << "the library's still differs from julia-stills'";
}

// What the paths program prints for these directories.
std::string pathsReport(const std::string& bin, const std::string& lib, const std::string& data,
                        const std::string& libexec, const std::string& sysconf) {
  return "version 0.1.0.0\n"
         "bindir " + bin + "\n"
         "libdir " + lib + "\n"
         "dynlibdir " + lib + "\n"
         "datadir " + data + "/quenvar\n"
         "libexecdir " + libexec + "/quenvar\n"
         "sysconfdir " + sysconf + "\n"
         "datafile " + data + "/quenvar/palette.txt\n";
}

// README.md as a user reads it.
std::string readme() {
  const std::vector<uint8_t> bytes = testutil::readFile(sourceDir + "/README.md");
  return std::string(bytes.begin(), bytes.end());
}

// The README's command that begins with `start`, its continuation lines
// joined, with the README's prefix /opt/quenvar replaced by `prefix`.
std::string readmeCommand(const std::string& start, const std::string& prefix) {
  const std::string text = readme();
  const size_t at = text.find("\n" + start);
  if (at == std::string::npos) {
    ADD_FAILURE() << "README.md has no line beginning " << start;
    return "false";
  }
  std::string command;
  for (size_t line = at + 1;;) {
    const size_t end = text.find('\n', line);
    std::string piece = text.substr(line, end - line);
    const bool continued = !piece.empty() && piece.back() == '\\';
    if (continued) piece.pop_back();
    command += piece;
    if (!continued || end == std::string::npos) break;
    line = end + 1;
  }
  for (size_t p = command.find("/opt/quenvar"); p != std::string::npos;
       p = command.find("/opt/quenvar", p + prefix.size())) {
    command.replace(p, std::string("/opt/quenvar").size(), prefix);
  }
  return command;
}

// The diagnostic lines of a compiler's output ("...: error: ...",
// "...: fatal error: ..."), without the quoted source lines.
std::vector<std::string> errorLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.find(": error: ") != std::string::npos || line.find(": fatal error: ") != std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace

// Each test gets the library and julia-stills of this build installed into
// a fresh prefix of its own.
class StillInstall : public ::testing::Test {
 protected:
  void SetUp() override { installStills(prefix_); }

  testutil::TempDir scratch_;
  const std::string prefix_ = scratch_ / "prefix";
};

TEST_F(StillInstall, TheGnuLayoutAndAStartingProgram) {

  for (const std::string& f :
       {binDir + "/julia-stills", libDir + "/libquenvar.so", libDir + "/libquenvar.so.0",
        includeDir + "/quenvar/Main.h", includeDir + "/quenvar/Complex.h",
        includeDir + "/quenvar/Fractal.h", includeDir + "/quenvar/Paths_Quenvar.h",
        includeDir + "/quenvar/platform/image.h", includeDir + "/quenvar/platform/wrap.h",
        libDir + "/cmake/quenvar/quenvarConfig.cmake",
        libDir + "/cmake/quenvar/quenvarConfigVersion.cmake",
        libDir + "/cmake/quenvar/quenvarTargets.cmake", libDir + "/pkgconfig/quenvar.pc",
        libDir + "/quenvar/libquenvar_platform.a", libDir + "/quenvar/julia-stills-main.o"}) {
    EXPECT_TRUE(fs::exists(prefix_ + "/" + f)) << f;
  }
  // Nothing of the package outside its own directory under include/.
  for (const auto& e : fs::directory_iterator(prefix_ + "/" + includeDir)) {
    EXPECT_EQ("quenvar", e.path().filename().string());
  }

  // The installed program starts (its libraries load) and knows its options.
  testutil::RunResult r = testutil::runProgram({prefix_ + "/" + binDir + "/julia-stills", "--help"});
  EXPECT_EQ(0, r.status) << r.err;
}

TEST_F(StillInstall, PkgConfigGivesOnlyThePrefixIncludeAndTheExactFlags) {
  testutil::RunResult r = sh("pkg-config --cflags quenvar", options("", {pkgConfigPath(prefix_)}));
  ASSERT_EQ(0, r.status) << r.err;
  const CompileFlags flags = compileFlags(words(r.out));
  EXPECT_EQ(std::vector<std::string>{canonical(prefix_ + "/" + includeDir)}, flags.includes) << r.out;
  EXPECT_TRUE(flags.defines.empty()) << r.out;
  expectOnlyTheExactFlags(flags.fFlags);
  // Nothing but those words.
  EXPECT_EQ(1 + flags.fFlags.size(), words(r.out).size()) << r.out;
}

TEST_F(StillInstall, TheLibraryExportsOnlyNamesOfItsNamespace) {
  testutil::RunResult r =
      testutil::runProgram({"/usr/bin/nm", "-D", "--defined-only", prefix_ + "/" + libDir + "/libquenvar.so.0"});
  ASSERT_EQ(0, r.status) << r.err;
  std::set<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> w = words(line);
    if (!w.empty()) names.insert(w.back());
  }
  std::vector<std::string> outside;
  int ours = 0;
  for (const std::string& name : names) {
    const Owner owner = symbolOwner(name);
    if (owner == Owner::Other) outside.push_back(name);
    if (owner == Owner::Quenvar) ++ours;
  }
  EXPECT_TRUE(outside.empty()) << [&] {
    std::string all;
    for (const std::string& n : outside) all += "\n  " + n;
    return "exported outside namespace quenvar:" + all;
  }();
  EXPECT_GT(ours, 20);
  EXPECT_TRUE(names.count("_ZN7quenvar4mainEv"));  // quenvar::main(), an ordinary function
  EXPECT_FALSE(names.count("main"));
}

TEST_F(StillInstall, SymbolOwners) {
  struct Case {
    const char* symbol;
    Owner owner;
  };
  const Case cases[] = {
      // The library's own: functions, members, templates, type information of
      // its classes and of function types over its types, local statics.
      {"_ZN7quenvar11hexStrToPixESt17basic_string_viewIcSt11char_traitsIcEE", Owner::Quenvar},
      {"_ZN7quenvar4mainEv", Owner::Quenvar},
      {"_ZNK7quenvar7FractalIddE4nameB5cxx11Ev", Owner::Quenvar},
      {"_ZN7quenvar14savePngFractalIddEEvRKNS_7FractalIT_T0_EE", Owner::Quenvar},
      {"_ZTVN7quenvar8platform5ErrorE", Owner::Quenvar},
      {"_ZTSN7quenvar8platform9UserErrorE", Owner::Quenvar},
      {"_ZTIFN7quenvar8platform8RgbPixelERKdE", Owner::Quenvar},
      {"_ZTIPFN7quenvar8platform8RgbPixelERKdE", Owner::Quenvar},
      {"_ZZN7quenvar10julNum1RedEvE1f", Owner::Quenvar},
      {"_ZGVZN7quenvar10julNum1RedEvE1f", Owner::Quenvar},
      {"_ZThn16_N7quenvar8platform5ErrorD1Ev", Owner::Quenvar},
      {"_ZN7quenvar13Paths_Quenvar7versionB5cxx11Ev", Owner::Quenvar},
      // Instantiations of the standard library, and the linker's own.
      {"_ZNSt6vectorIN7quenvar8platform8RgbPixelESaIS2_EED1Ev", Owner::StandardLibrary},
      {"_ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_createERmm", Owner::StandardLibrary},
      {"_ZNKSt5ctypeIcE8do_widenEc", Owner::StandardLibrary},
      {"_ZSt4cout", Owner::StandardLibrary},
      {"_ZNSs4_Rep10_M_destroyERKSaIcE", Owner::StandardLibrary},
      {"_ZN9__gnu_cxx13new_allocatorIcED2Ev", Owner::StandardLibrary},
      {"_ZnwmPv", Owner::StandardLibrary},
      {"_ZdlPvS_", Owner::StandardLibrary},
      {"_ZN10__gmp_exprIA1_12__mpz_structS1_ED2Ev", Owner::GmpHeader},
      {"_ZNK10__gmp_exprIA1_12__mpz_structS1_E7get_strB5cxx11Ei", Owner::GmpHeader},
      {"_Z14__gmp_set_exprI16__gmp_unary_exprI10__gmp_exprIA1_12__mpz_structS3_E18__gmp_abs_"
       "functionEEvPS2_RKS1_IS3_T_E",
       Owner::GmpHeader},
      {"_Z3absIA1_12__mpz_structS1_E10__gmp_exprIT_16__gmp_unary_exprIS2_IS3_T0_E18__gmp_abs_"
       "functionEERKS6_",
       Owner::GmpHeader},
      {"_ZltIA1_12__mpz_structS1_S1_S1_EbRK10__gmp_exprIT_T0_ERKS2_IT1_T2_E", Owner::GmpHeader},
      {"_edata", Owner::Linker},
      {"__bss_start@@Base", Owner::Linker},
      // Names that a program could define itself.
      {"main", Owner::Other},
      {"deflate", Owner::Other},
      {"_ZN8platform5ErrorD2Ev", Owner::Other},
      {"_ZTVN8platform5ErrorE", Owner::Other},
      {"_ZN8platform12formatDoubleB5cxx11Ed", Owner::Other},
      {"_Z11hexStrToPixSt17basic_string_viewIcSt11char_traitsIcEE", Owner::Other},
      {"_ZN13Paths_Quenvar7versionB5cxx11Ev", Owner::Other},
      {"_ZN12quenvar_util3fooEv", Owner::Other},
      {"_ZN8quenvarx3fooEv", Owner::Other},
      {"_ZTI7Complex", Owner::Other},
      {"_ZTIi", Owner::Other},
      {"_Z3absd", Owner::Other},
      {"_ZltRK7ComplexS1_", Owner::Other},
      {"_Z7juliaNumIiE7ComplexRKS0_T_dd", Owner::Other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.owner), static_cast<int>(symbolOwner(c.symbol))) << c.symbol;
  }
}

TEST_F(StillInstall, DownstreamProjectsUseTheInstalledLibrary) {

  const std::string stillsDir = installedStills(scratch_, prefix_);
  ASSERT_FALSE(stillsDir.empty());
  testutil::RunResult r;

  // find_package(quenvar) from a CMake project of its own.
  const std::string build = scratch_ / "build";
  r = testutil::runProgram({cmake, "-S", downstreamSource, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                            "-DCMAKE_PREFIX_PATH=" + prefix_, "-DCMAKE_CXX_COMPILER=" + cxx,
                            "-DCMAKE_CXX_FLAGS=" + extraFlags});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = testutil::runProgram({cmake, "--build", build});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  checkDownstreamRun(build + "/downstream", scratch_, "run-cmake", {});
  checkOwnNamesRun(build + "/downstream-own", scratch_, "run-own-cmake", {}, stillsDir);

  // What the imported target gave each compile: the prefix's include
  // directory (beside a program's own) and the exact flags, nothing else.
  const std::string prefixInclude = canonical(prefix_ + "/" + includeDir);
  struct Compile {
    std::string source;
    std::vector<std::string> includes;
  };
  for (const Compile& c : std::vector<Compile>{
           {"main.cpp", {prefixInclude}},
           {"paths.cpp", {prefixInclude}},
           {"own/main.cpp", {canonical(downstreamSource + "/own"), prefixInclude}}}) {
    SCOPED_TRACE(c.source);
    const CompileFlags flags = compileFlags(recordedCompile(build, downstreamSource + "/" + c.source));
    EXPECT_EQ(c.includes, flags.includes);
    EXPECT_EQ(std::vector<std::string>{"-DNDEBUG"}, flags.defines);
    expectOnlyTheExactFlags(flags.fFlags);
  }

  // Paths_Quenvar reports the directories this build was configured with,
  // not the prefix given at install time, unless its variables are set.
  r = testutil::runProgram({build + "/downstream-paths"}, options("", {}));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(pathsReport(QUENVAR_FULL_BINDIR, QUENVAR_FULL_LIBDIR, QUENVAR_FULL_DATADIR,
                        QUENVAR_FULL_LIBEXECDIR, QUENVAR_FULL_SYSCONFDIR),
            r.out);

  // The same programs through pkg-config, each program's own headers first.
  const std::string pkgConfig = "$(pkg-config --cflags --libs quenvar)";
  const std::string pcExe = scratch_ / "downstream-pc";
  r = sh(quoted(cxx) + " -std=c++20 -O2 " + extraFlags + " " + quoted(downstreamSource + "/main.cpp") +
             " -o " + quoted(pcExe) + " " + pkgConfig,
         options("", {pkgConfigPath(prefix_)}));
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string runPath = "LD_LIBRARY_PATH=" + prefix_ + "/" + libDir;
  checkDownstreamRun(pcExe, scratch_, "run-pc", {runPath});
  const std::string pcOwnExe = scratch_ / "downstream-own-pc";
  r = sh(quoted(cxx) + " -std=c++20 -O2 " + extraFlags + " -I" + quoted(downstreamSource + "/own") + " " +
             quoted(downstreamSource + "/own/main.cpp") + " " +
             quoted(downstreamSource + "/own/platform/error.cpp") + " -o " + quoted(pcOwnExe) + " " +
             pkgConfig,
         options("", {pkgConfigPath(prefix_)}));
  ASSERT_EQ(0, r.status) << r.out << r.err;
  checkOwnNamesRun(pcOwnExe, scratch_, "run-own-pc", {runPath}, stillsDir);

  // julia-stills linked again from the installed object module with the
  // README's line: without images/ it stops at the first picture with the
  // usual line.
  const std::string relinked = scratch_ / "relinked";
  fs::create_directories(relinked);
  r = sh("cd " + quoted(relinked) + " && " +
         readmeCommand("c++ /opt/quenvar/lib/quenvar/julia-stills-main.o", prefix_) + " " + extraFlags);
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = testutil::runProgram({relinked + "/julia-stills"}, options(relinked, {}));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("julia-stills: images/Num_redLinear 2_1.0 :+ 1.0_1_(-2.0,5.0e-3,2.0).png: openBinaryFile: "
            "does not exist (No such file or directory)\n",
            r.err);
}

// A project made of exactly the README's lines, which sets no C++ standard,
// builds against the installed package. Its program saves the still of
// count 3 byte for byte as julia-stills does, and reports its failures the
// way the README shows: the missing images/ directory as one line of its
// own, a missing display by freeglut's line; both with status 1.
TEST_F(StillInstall, TheReadmeProgramBuildsAsWritten) {
  const std::string project = downstreamSource + "/readme";
  for (const char* file : {"CMakeLists.txt", "app.cpp"}) {
    const std::vector<uint8_t> bytes = testutil::readFile(project + "/" + file);
    EXPECT_NE(readme().find(std::string(bytes.begin(), bytes.end())), std::string::npos)
        << "README.md does not show " << file << " as it stands";
  }
  const std::string stillsDir = installedStills(scratch_, prefix_);
  ASSERT_FALSE(stillsDir.empty());
  testutil::RunResult r;

  const std::string build = scratch_ / "build";
  r = testutil::runProgram({cmake, "-S", project, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix_,
                            "-DCMAKE_CXX_COMPILER=" + cxx, "-DCMAKE_CXX_FLAGS=" + extraFlags});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = testutil::runProgram({cmake, "--build", build});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  // And through the README's pkg-config line.
  const std::string pcDir = scratch_ / "pc";
  fs::create_directories(pcDir);
  fs::copy_file(project + "/app.cpp", pcDir + "/app.cpp");
  r = sh("cd " + quoted(pcDir) + " && " + readmeCommand("c++ -std=c++20 app.cpp", prefix_) + " " +
             extraFlags,
         options("", {pkgConfigPath(prefix_)}));
  ASSERT_EQ(0, r.status) << r.out << r.err;

  for (const std::string& exe : {build + "/app", pcDir + "/app"}) {
    SCOPED_TRACE(exe);
    testutil::RunOptions noDisplay = options(scratch_ / "nowhere", {"LD_LIBRARY_PATH=" + prefix_ + "/" + libDir});
    noDisplay.unsetEnv = {"DISPLAY"};
    fs::create_directories(noDisplay.cwd);
    r = testutil::runProgram({exe}, noDisplay);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("app: " + stillFile(3) + ": openBinaryFile: does not exist (No such file or directory)\n", r.err);

    noDisplay.cwd = scratch_ / ("run-" + fs::path(exe).parent_path().filename().string());
    fs::create_directories(noDisplay.cwd + "/images");
    r = testutil::runProgram({exe}, noDisplay);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("800 x 800\n", r.out);
    EXPECT_NE(r.err.find("failed to open display"), std::string::npos) << r.err;
    EXPECT_TRUE(testutil::readFile(noDisplay.cwd + "/" + stillFile(3)) ==
                testutil::readFile(stillsDir + "/" + stillFile(3)))
        << "the README program's still differs from julia-stills'";
  }
}

// A compile with a standard older than C++20 stops at the first installed
// header it meets, and one with -ffast-math or -Ofast at the headers whose
// templates compute pixels, each with a short reason and nothing more. The
// headers that compute nothing leave -ffast-math alone.
TEST_F(StillInstall, HeadersStopAnOldStandardAndFastMath) {
  const std::string include = prefix_ + "/" + includeDir;
  auto compile = [&](const std::string& header, const std::string& flags) {
    const std::string source = scratch_ / "use.cpp";
    testutil::writeFile(source, "#include <quenvar/" + header + ">\nint main() {}\n");
    return sh(quoted(cxx) + " " + flags + " -fsyntax-only -I" + quoted(include) + " " + quoted(source));
  };
  auto expectStop = [&](const testutil::RunResult& r, const std::string& reason) {
    EXPECT_NE(0, r.status);
    const std::vector<std::string> lines = errorLines(r.err);
    EXPECT_LE(lines.size(), 3u) << r.err;
    ASSERT_FALSE(lines.empty()) << r.err;
    EXPECT_NE(lines.front().find(reason), std::string::npos) << r.err;
  };

  std::vector<std::string> headers;
  for (const auto& e : fs::recursive_directory_iterator(include + "/quenvar")) {
    if (e.is_regular_file()) headers.push_back(fs::relative(e.path(), include + "/quenvar").string());
  }
  std::sort(headers.begin(), headers.end());
  EXPECT_GE(headers.size(), 12u);
  const std::set<std::string> computing = {"Main.h", "Show.h", "Complex.h", "platform/wrap.h",
                                           "platform/needs_exact_math.h"};
  for (const std::string& header : headers) {
    SCOPED_TRACE(header);
    expectStop(compile(header, "-std=c++17"), "quenvar needs C++20");
    expectStop(compile(header, "-std=c++14 -ffast-math"), "quenvar needs C++20");
    const testutil::RunResult fast = compile(header, "-std=c++20 -ffast-math");
    if (computing.count(header)) {
      expectStop(fast, "-ffast-math and -Ofast change the pixels");
      expectStop(compile(header, "-std=c++20 -Ofast"), "-ffast-math and -Ofast change the pixels");
    } else {
      EXPECT_EQ(0, fast.status) << fast.err;
    }
    const testutil::RunResult plain = compile(header, "-std=c++20");
    EXPECT_EQ(0, plain.status) << plain.err;
  }
}

// find_package accepts the one component a program links, "library", and
// names it when asked for another.
TEST_F(StillInstall, FindPackageNamesItsOneComponent) {
  struct Case {
    std::string components;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"COMPONENTS library", 0, ""},
      {"COMPONENTS library OPTIONAL_COMPONENTS stills", 0, ""},
      {"COMPONENTS stills", 1,
       "quenvar has no component \"stills\": the one component is \"library\" (stills and frames "
       "are install components of the programs, not parts of this package)"},
      {"COMPONENTS library frames bogus", 1, "quenvar has no component \"frames\", \"bogus\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    const std::string project = scratch_ / "project";
    fs::remove_all(project);
    fs::create_directories(project);
    testutil::writeFile(project + "/CMakeLists.txt",
                        "cmake_minimum_required(VERSION 3.25)\nproject(app CXX)\n"
                        "find_package(quenvar 0.1 REQUIRED " + c.components + ")\n");
    const testutil::RunResult r = testutil::runProgram(
        {cmake, "-S", project, "-B", project + "/build", "-DCMAKE_PREFIX_PATH=" + prefix_,
         "-DCMAKE_CXX_COMPILER=" + cxx});
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    // CMake wraps long messages; compare with the line breaks taken out.
    std::string err;
    for (const std::string& w : words(r.err)) err += (err.empty() ? "" : " ") + w;
    if (!c.message.empty()) {
      EXPECT_NE(err.find(c.message), std::string::npos) << r.err;
    }
  }
}

// A build configured for a prefix reports that prefix's directories through
// Paths_Quenvar once installed there, and its variables still override them.
TEST_F(StillInstall, ConfiguredPrefixIsWhatPathsQuenvarReports) {
  // A prefix of its own, beside the fixture's.
  const std::string prefix = scratch_ / "configured";
  const std::string build = scratch_ / "configured-build";
  testutil::RunResult r = testutil::runProgram(
      {cmake, "-S", sourceDir, "-B", build, "-G", generator, "-DCMAKE_MAKE_PROGRAM=" + makeProgram,
       "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_COMPILER=" + cxx, "-DCMAKE_INSTALL_PREFIX=" + prefix,
       "-DCMAKE_INSTALL_LIBDIR=lib", "-DQUENVAR_TESTS=OFF", "-DQUENVAR_BENCH=OFF"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = testutil::runProgram({cmake, "--build", build, "--target", "quenvar", "-j", "2"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  r = testutil::runProgram({cmake, "--install", build, "--component", "library"});
  ASSERT_EQ(0, r.status) << r.out << r.err;

  const std::string exe = scratch_ / "paths";
  r = sh(quoted(cxx) + " -std=c++20 " + quoted(downstreamSource + "/paths.cpp") + " -o " + quoted(exe) +
             " $(pkg-config --cflags --libs quenvar)",
         options("", {"PKG_CONFIG_PATH=" + prefix + "/lib/pkgconfig"}));
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string runPath = "LD_LIBRARY_PATH=" + prefix + "/lib";
  r = testutil::runProgram({exe}, options("", {runPath}));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(pathsReport(prefix + "/bin", prefix + "/lib", prefix + "/share", prefix + "/libexec",
                        prefix + "/etc"),
            r.out);

  r = testutil::runProgram({exe}, options("", {runPath, "Quenvar_bindir=/b", "Quenvar_libdir=/l",
                                                "Quenvar_datadir=/d", "Quenvar_libexecdir=/x",
                                                "Quenvar_sysconfdir=/s"}));
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("version 0.1.0.0\nbindir /b\nlibdir /l\ndynlibdir " + prefix +
                "/lib\ndatadir /d\nlibexecdir /x\nsysconfdir /s\ndatafile /d/palette.txt\n",
            r.out);
}
