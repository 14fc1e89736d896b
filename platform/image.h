// RGB pictures in memory: three bytes per pixel, rows from the top, nothing
// between rows.
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quenvar::platform {

struct RgbPixel {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const RgbPixel&, const RgbPixel&) = default;
};

struct RgbImage {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<uint8_t> data;  // width * height * 3 bytes

  RgbPixel pixelAt(int64_t x, int64_t y) const {
    std::size_t o = static_cast<std::size_t>((y * width + x) * 3);
    return {data[o], data[o + 1], data[o + 2]};
  }
};

// The byte count width * (height * 3) of a picture, formed in wrapping 64-bit
// arithmetic. Throws "negative length <count>" for a negative count, and a
// "bad image size" error when the count is not the true size (both dimensions
// negative, or a product that wrapped around). A zero dimension gives 0 even
// when the other one is negative: the empty image.
int64_t imageByteCount(int64_t width, int64_t height);

// A fresh, zero-filled buffer of imageByteCount bytes.
RgbImage allocateImage(int64_t width, int64_t height);

// Builds a picture by calling pixel(column, row) once for every pixel, row by
// row from row 0 and, within a row, from column 0.
template <class PixelFn>
RgbImage generatePixelImage(int64_t width, int64_t height, PixelFn&& pixel) {
  RgbImage image = allocateImage(width, height);
  // No pixel at all: a zero width must not walk up to 2^63 empty rows.
  if (image.data.empty()) return image;
  uint8_t* out = image.data.data();
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      RgbPixel p = pixel(x, y);
      out[0] = p.red;
      out[1] = p.green;
      out[2] = p.blue;
      out += 3;
    }
  }
  return image;
}

// The picture of a table held column by column: the entry of (x, y) in slot
// x * height + y. The one place where such a table becomes rows.
template <class ColumnFn>
RgbImage imageFromColumns(int64_t width, int64_t height, ColumnFn&& slot) {
  return generatePixelImage(width, height,
                            [&](int64_t x, int64_t y) -> RgbPixel { return slot(x * height + y); });
}

}  // namespace quenvar::platform
