// PNG encoding of an RgbImage: signature, IHDR (8-bit truecolour, no
// interlace), one IDAT holding the whole zlib stream of the rows (each row
// preceded by filter type 0), IEND. zlib runs at its default level with window
// bits 15, memory level 8 and the default strategy, so the bytes are fixed.
#pragma once

#include <cstdint>
#include <vector>

#include <quenvar/platform/image.h>

namespace quenvar::platform {

// Throws a "bad image size" error for a width or height outside 1 .. 2^31 - 1,
// which no PNG file can hold.
std::vector<uint8_t> encodeRgbPng(const RgbImage& image);

}  // namespace quenvar::platform
