// Uses libquenvar as a library user would: a preset rendered in memory, a
// picture of its own saved under images/, the colour parser's error and the
// package's version.
#include <quenvar/Main.h>
#include <quenvar/Paths_Quenvar.h>

#include <cstdio>
#include <exception>

int main() {
  try {
    std::printf("version %s\n", quenvar::Paths_Quenvar::version().c_str());

    const quenvar::NumFractal& preset = quenvar::julNum1Red();
    std::printf("name %s\n", quenvar::show(preset).c_str());
    quenvar::platform::RgbImage image = quenvar::imageFromFractal(preset);
    std::printf("size %lld %lld\n", static_cast<long long>(image.width),
                static_cast<long long>(image.height));
    unsigned long long sum = 0;
    for (unsigned char byte : image.data) sum = sum * 31 + byte;
    std::printf("checksum %llu\n", sum);
    quenvar::platform::RgbPixel centre = image.pixelAt(400, 400);
    std::printf("centre %d %d %d\n", centre.red, centre.green, centre.blue);

    // A picture of its own through the builders, saved as images/<name>.png.
    quenvar::NumFractal own = quenvar::getJulNumFractal(
        quenvar::Complex<double>{0.28, 0.008}, mpz_class(4), quenvar::Triple<double>{-1.0, 0.01, 1.0},
        [](const double& v) { return quenvar::getColorListColoring(quenvar::myColors(), quenvar::detail::roundToWrappedInt64(v * 3)); },
        "own");
    quenvar::savePngFractal(own);
    std::printf("saved %s\n", own.name().c_str());

    try {
      quenvar::hexStrToPix("#12345");
    } catch (const quenvar::platform::Error& e) {
      std::printf("error %s\n", e.what());
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "downstream: %s\n", e.what());
    return 1;
  }
}
