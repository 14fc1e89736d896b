// Shows a test picture through quenvar::showFractal and reports, when the
// program ends, how often its per-point function ran.
// Usage: show-fractal small|reversed|badcolour
#include <cstdio>
#include <cstdlib>
#include <string>

#include <quenvar/platform/toplevel.h>
#include <quenvar/Show.h>
#include "tests/window/fractals.h"

using namespace quenvar;  // for platform::

namespace {

int64_t calls = 0;

void report() { std::printf("points %lld\n", static_cast<long long>(calls)); }

}  // namespace

int main(int argc, char** argv) {
  return platform::runMain(argc, argv, [&] {
    std::atexit(report);
    quenvar::showFractal(windowtest::testFractal(argc > 1 ? argv[1] : "small", &calls));
  });
}
