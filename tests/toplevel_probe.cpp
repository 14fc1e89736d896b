// A stand-in program for the top-level handler: its behaviour is chosen by
// the environment variable PROBE.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <quenvar/platform/error.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/toplevel.h>

using namespace quenvar;  // for platform::

int main(int argc, char** argv) {
  return platform::runMain(argc, argv, [] {
    const char* probe = std::getenv("PROBE");
    std::string what = probe ? probe : "";
    std::printf("threads=%d\n", platform::threadCount());
    if (what == "error") throw platform::Error("out/frame00005.png: openBinaryFile: boom");
    if (what == "user") throw platform::UserError("unknown GLUT entry glutInit");
    if (what == "oom") {
      // A size the optimiser cannot see and a block it must keep: clang
      // removes an allocation whose block goes unused, however large.
      volatile size_t size = static_cast<size_t>(1) << 62;
      void* volatile block = ::operator new(size);
      ::operator delete(block);
    }
    if (what == "yes") {
      for (int i = 0; i < 3; ++i) std::fputs("yes\n", stdout);
    }
  });
}
