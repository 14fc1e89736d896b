#include "frames/DrawBitmap.h"

#include <string>

#include "frames/Circle.h"
#include <quenvar/platform/error.h>
#include <quenvar/platform/file.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/numtext.h>
#include <quenvar/platform/png.h>
#include <quenvar/platform/wrap.h>

namespace quenvar::frames {

std::vector<uint8_t> ringPoints(int64_t n, int64_t m, int64_t a, int64_t b) {
  if (n < 1 || m < 1) return {};
  // A flag is set exactly when some band point equals its cell, so the flags
  // are the bitmap of the band's points that fall inside the grid; marking
  // them directly replaces scanning the whole band for every cell.
  uint64_t cells = 0;
  std::vector<uint8_t> flags;
  if (__builtin_mul_overflow(static_cast<uint64_t>(n), static_cast<uint64_t>(m), &cells) ||
      cells > flags.max_size()) {
    throw platform::Error("ringPoints: grid of " + platform::formatInt(n) + " x " +
                          platform::formatInt(m) + " cells is too large");
  }
  flags.assign(static_cast<size_t>(cells), 0);

  const int64_t half = platform::halfFloor(b);
  const int64_t lo = platform::wrapSub(a, half);
  const int64_t hi = platform::wrapAdd(a, half);
  if (lo > hi) return flags;
  const int64_t cx = platform::halfFloor(n);
  const int64_t cy = platform::halfFloor(m);
  for (int64_t r = lo;; ++r) {
    for (const Point& p : circlePoints(cx, cy, r)) {
      if (p.x >= 0 && p.x < n && p.y >= 0 && p.y < m) {
        flags[static_cast<size_t>(p.x) * static_cast<size_t>(m) + static_cast<size_t>(p.y)] = 1;
      }
    }
    if (r == hi) break;  // hi may be INT64_MAX
  }
  return flags;
}

void writeTestImage(int64_t n, int64_t a, int64_t b) {
  // The path users' scripts look for: keep it byte for byte.
  platform::writeBinaryFile("test/TEST.png", [&] {
    // Cell (x, y) of the square grid is pixel column x, row y. The size
    // check comes before the flags, so a bad size fails before any work.
    platform::imageByteCount(n, n);
    const std::vector<uint8_t> ring = ringPoints(n, n, a, b);
    const platform::RgbImage image = platform::imageFromColumns(n, n, [&](int64_t k) {
      const uint8_t c = ring[static_cast<size_t>(k)] ? 0 : 255;
      return platform::RgbPixel{c, c, c};
    });
    return platform::encodeRgbPng(image);
  });
}

}  // namespace quenvar::frames
