// The programme of julia-frames with a chosen pixel kernel, for comparing the
// fast kernel with the plain one file by file (scripts/compare-kernels.sh).
//
//   julia-frames-kernel --kernel=plain|fast [--every=N] [--threads=T]
//
// Runs the fifteen sections exactly as julia-frames does and writes
// out/frame%05d.png in the current directory for every frame number that is a
// multiple of N (1: all of them; the twice-rendered frames hold their second
// render, as in the programme). "plain" computes every pixel with pixelAt,
// "fast" is the kernel of julia-frames; both go through its frame writer.
// Prints "yes" after each burst frame it writes, and the number of files at
// the end on standard error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frames/DrawBitmap.h"
#include "frames/Fractal.h"
#include "frames/Main.h"
#include "frames/Section.h"
#include <quenvar/platform/error.h>
#include <quenvar/platform/file.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/png.h>
#include <quenvar/platform/wrap.h>

using namespace quenvar;  // for platform:: and frames::

namespace {

using frames::Julia;
using platform::RgbPixel;

[[noreturn]] void usage(const std::string& why) {
  std::fprintf(stderr,
               "julia-frames-kernel: %s\n"
               "usage: julia-frames-kernel --kernel=plain|fast [--every=N] [--threads=T]\n",
               why.c_str());
  std::exit(2);
}

int64_t positive(const std::string& text, const std::string& what) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 1) usage("bad " + what + " '" + text + "'");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kernel;
  int64_t every = 1;
  int64_t threads = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--kernel=", 0) == 0) {
      kernel = arg.substr(9);
    } else if (arg.rfind("--every=", 0) == 0) {
      every = positive(arg.substr(8), "--every");
    } else if (arg.rfind("--threads=", 0) == 0) {
      threads = positive(arg.substr(10), "--threads");
    } else {
      usage("unknown argument '" + arg + "'");
    }
  }
  if (kernel != "plain" && kernel != "fast") usage("--kernel must be plain or fast");
  platform::setThreadCount(static_cast<int>(threads));

  int64_t written = 0;
  try {
    frames::mainSections([&](const Julia& j, int64_t frame, int64_t burstStep, bool burstActive) {
      if (platform::floorMod(frame, every) != 0) return;
      // Both kernels go through the frame writer julia-frames uses.
      frames::renderFrameWith(j, frame, burstStep, burstActive,
                              kernel == "plain" ? frames::FrameColours(frames::plainRowColours)
                                                : frames::FrameColours(frames::fastRowColours));
      ++written;
    });
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "julia-frames-kernel: %s\n", e.what());
    return 1;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "julia-frames-kernel: %lld renders written with the %s kernel\n",
               static_cast<long long>(written), kernel.c_str());
  return 0;
}
