// Two's-complement wrapping arithmetic on 64-bit integers, and the rounding
// conversions from double. Signed overflow and out-of-range float-to-int
// conversions are undefined in C++, so everything goes through uint64_t.
#pragma once

#include <quenvar/platform/needs_exact_math.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace quenvar::platform {

inline int64_t wrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t wrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Largest integer not above v / 2.
inline int64_t halfFloor(int64_t v) { return v >> 1; }  // arithmetic shift (C++20)

// Floored remainder: the result has the sign of m (0 <= r < m for m > 0).
inline int64_t floorMod(int64_t v, int64_t m) {
  int64_t r = v % m;
  return (r != 0 && ((r < 0) != (m < 0))) ? r + m : r;
}

// Nearest integer, ties to even; NaN, infinities and values outside the
// 64-bit range give INT64_MIN.
inline int64_t roundToInt64(double x) {
  double r = std::nearbyint(x);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(r);
}

// A double as an 8-bit channel: rounded half to even, low eight bits kept
// (wrapping, not clamping); NaN, infinities and magnitudes of 2^63 or more give 0.
inline uint8_t channelFromDouble(double x) {
  double r = std::nearbyint(x);
  if (!(r > -9223372036854775808.0 && r < 9223372036854775808.0)) return 0;
  return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(r)));
}

// int64_t -> nearest double, ties to even (the default conversion).
inline double toDouble(int64_t v) { return static_cast<double>(v); }

}  // namespace quenvar::platform
