// The per-frame fractal record and the escape-time colour of one pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <quenvar/platform/image.h>

namespace quenvar::frames {

struct Julia {
  int64_t height;
  int64_t width;
  double zoom;
  double cX;
  double cY;
  int64_t maxIter;
  int64_t frame;
  double sat;
};

// "Julia {height = 720, width = 1280, ...}", in parentheses at precedence >= 11.
std::string showJulia(const Julia& j, int precedence = 0);
// "[Julia {...},Julia {...}]"
std::string showJuliaList(const std::vector<Julia>& js);

// Field by field in declaration order; doubles by IEEE equality (NaN is
// unequal to itself, 0.0 equals -0.0).
bool operator==(const Julia& a, const Julia& b);
bool operator!=(const Julia& a, const Julia& b);

// Lexicographic by field. At a double field, anything that is neither smaller
// nor equal (a NaN included) counts as greater.
enum class Ordering { Less, Equal, Greater };
Ordering compareJulia(const Julia& a, const Julia& b);

// Less-than decides a double field only by "smaller" (true) or "equal" (next
// field); a larger value or a NaN gives false. The other relations are built
// from < alone, so with NaN fields they may disagree with compareJulia.
bool operator<(const Julia& a, const Julia& b);
bool operator<=(const Julia& a, const Julia& b);  // !(b < a)
bool operator>(const Julia& a, const Julia& b);   // b < a
bool operator>=(const Julia& a, const Julia& b);  // !(a < b)
const Julia& maxJulia(const Julia& a, const Julia& b);  // a when b < a, else b
const Julia& minJulia(const Julia& a, const Julia& b);  // b when b < a, else a

// Escape value of the start point (a0, b0) under z -> z^2 + c with budget
// maxIter: n - k + 1 (wrapping), k the rounded log2 |z| at the stop, or
// INT64_MIN when that logarithm is NaN or infinite. This is the plain
// reference kernel: every square is the C library's pow(x, 2.0).
double escapeValue(double a0, double b0, double cX, double cY, int64_t maxIter);

// Colour of pixel (x, y): hue from the frame number, brightness |sin| of the
// escape value.
platform::RgbPixel juliaPixel(int64_t height, int64_t width, double zoom, double cX, double cY,
                              int64_t maxIter, int64_t frame, double sat, int64_t x, int64_t y);
platform::RgbPixel pixelAt(const Julia& j, int64_t x, int64_t y);

}  // namespace quenvar::frames
