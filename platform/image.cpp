#include <quenvar/platform/image.h>

#include <string>

#include <quenvar/platform/error.h>
#include <quenvar/platform/numtext.h>
#include <quenvar/platform/wrap.h>

namespace quenvar::platform {

int64_t imageByteCount(int64_t width, int64_t height) {
  int64_t count = wrapMul(width, wrapMul(height, 3));
  // "negative length " and the count are part of the error line, which users'
  // scripts match: keep them byte for byte.
  if (count < 0) throw Error("generatePixelImage: negative length " + formatInt(count));
  // A zero dimension makes the empty image whatever the other one is. Two
  // negative dimensions, or a product that wrapped around to a non-negative
  // value, would describe a buffer that no row fills.
  int64_t exact = 0;
  if ((width < 0 && height < 0) || __builtin_mul_overflow(width, height, &exact) ||
      __builtin_mul_overflow(exact, int64_t{3}, &exact)) {
    throw Error("generatePixelImage: bad image size " + formatInt(width) + " x " +
                formatInt(height));
  }
  return count;
}

RgbImage allocateImage(int64_t width, int64_t height) {
  int64_t count = imageByteCount(width, height);
  RgbImage image;
  image.width = width;
  image.height = height;
  image.data.assign(static_cast<size_t>(count), 0);
  return image;
}

}  // namespace quenvar::platform
