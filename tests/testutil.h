// Helpers for tests that act as a user would: run the real programs in a
// temporary directory and decode the PNG files they write with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <quenvar/platform/error.h>

// The sanitizers this build runs under. GCC names them with __SANITIZE_*__,
// clang answers __has_feature (GCC 12 has no __has_feature at all).
#ifdef __has_feature
#define QUENVAR_TEST_HAS_FEATURE(name) __has_feature(name)
#else
#define QUENVAR_TEST_HAS_FEATURE(name) 0
#endif

namespace testutil {

#if defined(__SANITIZE_ADDRESS__) || QUENVAR_TEST_HAS_FEATURE(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__) || QUENVAR_TEST_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#if QUENVAR_TEST_HAS_FEATURE(memory_sanitizer)
inline constexpr bool kMemorySanitizer = true;
#else
inline constexpr bool kMemorySanitizer = false;
#endif
// These three bring their own allocator, whose operator new aborts on an
// impossible size instead of throwing std::bad_alloc. UndefinedBehaviorSanitizer
// alone keeps the C library's.
inline constexpr bool kSanitizerAllocator = kAddressSanitizer || kThreadSanitizer || kMemorySanitizer;

struct DecodedPng {
  int64_t width = 0;
  int64_t height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, rows from the top
  uint8_t r(int64_t x, int64_t y) const { return rgb[(y * width + x) * 3]; }
  uint8_t g(int64_t x, int64_t y) const { return rgb[(y * width + x) * 3 + 1]; }
  uint8_t b(int64_t x, int64_t y) const { return rgb[(y * width + x) * 3 + 2]; }
};

// Decodes an 8-bit RGB PNG with libpng; throws std::runtime_error on failure.
DecodedPng decodePng(const std::string& path);

// The chunk types of a PNG file in order ("IHDR", "IDAT", "IEND").
std::vector<std::string> pngChunkTypes(const std::string& path);

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
int64_t fileSize(const std::string& path);  // -1 when missing

// The first `count` processors this process may run on; none when it may
// run on fewer.
std::vector<int> allowedProcessors(int count);

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string cwd;                    // working directory ("" = current)
  std::vector<std::string> env;       // extra "NAME=value" entries
  bool asNobody = false;              // run through setpriv as uid/gid 65534
  std::vector<std::string> unsetEnv;  // names removed from the environment
};

// Runs argv[0] (a path) with the arguments, waits, captures both streams.
RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// A fresh directory under the system's temporary directory, removed with
// its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Makes the directory writable by everyone (for runs as nobody).
  void openToAll() const;

 private:
  std::string path_;
};

// A fresh temporary directory that is the working directory for the object's
// lifetime; the previous working directory comes back on destruction.
class InTempDir {
 public:
  InTempDir();  // throws std::runtime_error when the change fails
  ~InTempDir();
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string old_;
};

// The text of the quenvar::platform::Error that fn raises, or "" when it raises none.
template <class Fn>
std::string errorText(Fn&& fn) {
  try {
    fn();
  } catch (const quenvar::platform::Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace testutil
