// The per-frame fractal record and the escape-time colour of one pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frames/Processing.h"
#include <quenvar/platform/image.h>
#include <quenvar/platform/wrap.h>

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

// The programme never prints, compares or orders a Julia record: the text
// form, equality and ordering below complete the record's interface and are
// used by tests.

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

// ---- The formulas of one pixel -------------------------------------------
//
// escapeValue and juliaPixel below are built from these, and so is the fast
// frame kernel (frames/FastKernel.h), which must give the same bits: each
// formula is written once, here, so that an edit reaches both kernels alike.
// Every step is one IEEE double operation in the order written.

// log(2.0), computed once on first use, also when many pixel tasks need it at
// the same moment.
inline double logOfTwo() {
  static const double L = std::log(2.0);
  return L;
}

// The square of the iteration: the C library's pow(x, 2.0), never x * x (the
// two differ in the last bit).
inline double pixelSquare(double x) { return std::pow(x, 2.0); }

// The start point of column x and row y of a width x height frame; the halves
// are floating-point halves.
inline double startReal(int64_t x, int64_t width, double zoom) {
  const double W = static_cast<double>(width);
  return ((static_cast<double>(x) - W / 2.0) * 1.5) / ((zoom * 0.5) * W);
}
inline double startImag(int64_t y, int64_t height, double zoom) {
  const double H = static_cast<double>(height);
  return (static_cast<double>(y) - H / 2.0) / ((zoom * 0.5) * H);
}

// One step z -> z^2 + c of the point (a, b), from its squares pa and pb.
inline double stepReal(double pa, double pb, double cX) { return (pa - pb) + cX; }
inline double stepImag(double a, double b, double cY) { return (a + a) * b + cY; }

// The rounded log2 |z| at a stop with s = |z|^2: nearbyint(log(sqrt(s)) / log 2)
// as an integer, INT64_MIN where that is NaN or infinite (s zero, infinite,
// NaN or negative).
inline int64_t stopExponent(double s) {
  return platform::roundToInt64(std::log(std::sqrt(s)) / logOfTwo());
}

// The escape value as an integer: n - k + 1 for the budget n left and the
// stop exponent k, wrapping.
inline int64_t escapeCount(int64_t n, int64_t k) {
  return platform::wrapAdd(platform::wrapSub(n, k), 1);
}

// The hue of a frame in degrees: the frame number modulo 360, floored.
inline double frameHue(int64_t frame) {
  return static_cast<double>(platform::floorMod(frame, 360));
}

// The colour of escape value v: brightness |sin(v)| at the frame's hue and
// saturation.
inline platform::RgbPixel escapeColour(double hue, double sat, double v) {
  return hsvToRgb(hue, sat, std::fabs(std::sin(v)));
}

// ---- The plain kernel ------------------------------------------------------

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
