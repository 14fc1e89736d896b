#include <quenvar/Main.h>
#include <quenvar/Show.h>

#include <cstdio>
#include <new>

int main() {
  using namespace quenvar;
  try {
    savePngFractal(getJulNumBasicRed(3));  // images/Num_redLinear 2_1.0 :+ 1.0_3_(-2.0,5.0e-3,2.0).png
    platform::RgbImage image = imageFromFractal(julNum1Red());  // in memory
    std::printf("%lld x %lld\n", static_cast<long long>(image.width),
                static_cast<long long>(image.height));
    showFractal(julSteps2Col());  // a window; Escape or closing it ends the program
  } catch (const platform::Error& e) {  // a file, a colour string, an image size, the window
    std::fprintf(stderr, "app: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {  // a picture too large for memory
    std::fprintf(stderr, "app: out of memory\n");
    return 1;
  }
}
