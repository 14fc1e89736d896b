// HSV colour to 8-bit RGB, in the exact order of operations the frames
// depend on (channels wrap modulo 256, ties round to even).
#pragma once

#include <quenvar/platform/image.h>

namespace quenvar::frames {

// Hue h in degrees, saturation s, value v; no argument is clamped or rejected.
// The result's channels are red, green, blue.
platform::RgbPixel hsvToRgb(double h, double s, double v);

// The same channels as an RgbPixel. Not called by the programme; kept as an
// operation of the module, used by tests.
platform::RgbPixel hsvPixel(double h, double s, double v);

}  // namespace quenvar::frames
