// A program with its own Main.h, Complex.h and namespace platform, using
// libquenvar beside them: its own picture and error, the library's error,
// and a still saved by the library as images/<name>.png.
//   downstream-own <count>
#include <Complex.h>
#include <Main.h>
#include <platform/error.h>

#include <quenvar/Main.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

Complex juliaNum(const Complex& c, int n, double x, double y) {
  Complex z{x, y};
  for (int k = 1; k < n; ++k) z = z * z + c;
  return z;
}

Fractal ownFractal() { return {"own", Complex{0.25, -0.5}, 3}; }

std::string show(const Fractal& f) {
  const Complex z = juliaNum(f.c, f.count, 0.5, 0.5);
  return f.name + " " + platform::formatDouble(f.c.re) + " " + platform::formatDouble(f.c.im) +
         " -> " + platform::formatDouble(z.re) + " " + platform::formatDouble(z.im);
}

int main(int argc, char** argv) {
  try {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    std::printf("own %s\n", show(ownFractal()).c_str());

    // Each handler catches only its own type.
    try {
      throw platform::Error("own failure");
    } catch (const quenvar::platform::Error& e) {
      std::printf("own error caught as the library's: %s\n", e.what());
    } catch (const platform::Error& e) {
      std::printf("own error %s\n", e.what());
    }
    try {
      quenvar::hexStrToPix("#12345");
    } catch (const platform::Error& e) {
      std::printf("library error caught as the program's: %s\n", e.what());
    } catch (const quenvar::platform::Error& e) {
      std::printf("library error %s\n", e.what());
    }

    const quenvar::NumFractal still = quenvar::getJulNumBasicRed(count);
    quenvar::savePngFractal(still);
    std::printf("saved %s\n", still.name().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "downstream-own: %s\n", e.what());
    return 1;
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "downstream-own: %s\n", e.what());
    return 1;
  }
}
