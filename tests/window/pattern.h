// The test pattern of the window probe: every pixel differs from its
// neighbours and none is white, so a shifted or scaled picture shows.
#pragma once

#include <cstdint>

#include <quenvar/platform/image.h>

namespace windowtest {

inline quenvar::platform::RgbPixel patternPixel(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>((y * 3) ^ x),
          static_cast<uint8_t>((x + 2 * y) % 200)};
}

}  // namespace windowtest
