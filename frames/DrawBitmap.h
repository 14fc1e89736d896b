// Ring bands of concentric circles: flags for a grid, and a test picture.
#pragma once

#include <cstdint>
#include <vector>

namespace quenvar::frames {

// One flag (0 or 1) per cell of an n x m grid, first coordinate outer:
// position i * m + j is 1 when (i, j) lies on one of the circles of radius
// a - (b >> 1) ... a + (b >> 1) around (n >> 1, m >> 1). Empty for n < 1 or
// m < 1. Throws platform::Error when n * m cells cannot be held.
std::vector<uint8_t> ringPoints(int64_t n, int64_t m, int64_t a, int64_t b);

// Writes "test/TEST.png": an n x n picture, black on the band of ringPoints
// (n, n, a, b) and white elsewhere. The file is opened before anything is
// computed; errors (negative length, bad image size, I/O) propagate.
void writeTestImage(int64_t n, int64_t a, int64_t b);

}  // namespace quenvar::frames
