/*
 * Computes a pixel's colour by escape-time iteration and gives the frame record its text form,
 * equality and ordering. pixelAt unpacks the record for juliaPixel, which turns column and row
 * into a start point, runs escapeValue on it and colours the result. The loop must stay in step
 * with the fast kernel, which has to give the same bits. Ordering has two routes, compareField for
 * compareJulia and lessField for the operators, and they part only at a NaN.
 */
#include "frames/Fractal.h"

#include <quenvar/platform/numtext.h>

namespace quenvar::frames {

std::string showJulia(const Julia& j, int precedence) {
  using platform::formatDouble;
  using platform::formatInt;
  // The record's text form, fixed to the letter: the labels are the field
  // names as declared.
  return platform::showRecord("Julia",
                              {{"height", formatInt(j.height)},
                               {"width", formatInt(j.width)},
                               {"zoom", formatDouble(j.zoom)},
                               {"cX", formatDouble(j.cX)},
                               {"cY", formatDouble(j.cY)},
                               {"maxIter", formatInt(j.maxIter)},
                               {"frame", formatInt(j.frame)},
                               {"sat", formatDouble(j.sat)}},
                              precedence);
}

std::string showJuliaList(const std::vector<Julia>& js) {
  return platform::showList(js, [](const Julia& j) { return showJulia(j, 0); });
}

bool operator==(const Julia& a, const Julia& b) {
  return a.height == b.height && a.width == b.width && a.zoom == b.zoom && a.cX == b.cX &&
         a.cY == b.cY && a.maxIter == b.maxIter && a.frame == b.frame && a.sat == b.sat;
}

bool operator!=(const Julia& a, const Julia& b) { return !(a == b); }

namespace {

// One field of the three-way comparison; Equal means "go on to the next".
Ordering compareField(int64_t a, int64_t b) {
  if (a < b) return Ordering::Less;
  if (a > b) return Ordering::Greater;
  return Ordering::Equal;
}
Ordering compareField(double a, double b) {
  if (a < b) return Ordering::Less;
  if (a == b) return Ordering::Equal;
  return Ordering::Greater;  // larger, or a NaN on either side
}

// One field of less-than: 1 true, 0 false, -1 go on.
int lessField(int64_t a, int64_t b) { return a < b ? 1 : (a > b ? 0 : -1); }
// A NaN on either side fails both tests and yields 0, which ends the comparison as not less.
int lessField(double a, double b) { return a < b ? 1 : (a == b ? -1 : 0); }

}  // namespace

Ordering compareJulia(const Julia& a, const Julia& b) {
  for (Ordering o : {compareField(a.height, b.height), compareField(a.width, b.width),
                     compareField(a.zoom, b.zoom), compareField(a.cX, b.cX),
                     compareField(a.cY, b.cY), compareField(a.maxIter, b.maxIter),
                     compareField(a.frame, b.frame), compareField(a.sat, b.sat)}) {
    if (o != Ordering::Equal) return o;
  }
  return Ordering::Equal;
}

bool operator<(const Julia& a, const Julia& b) {
  for (int r : {lessField(a.height, b.height), lessField(a.width, b.width),
                lessField(a.zoom, b.zoom), lessField(a.cX, b.cX), lessField(a.cY, b.cY),
                lessField(a.maxIter, b.maxIter), lessField(a.frame, b.frame),
                lessField(a.sat, b.sat)}) {
    if (r >= 0) return r == 1;
  }
  return false;
}

// If only zoom is NaN, a < b and b < a are both false, so <= and >= both hold while == does not.
bool operator<=(const Julia& a, const Julia& b) { return !(b < a); }
bool operator>(const Julia& a, const Julia& b) { return b < a; }
bool operator>=(const Julia& a, const Julia& b) { return !(a < b); }
// The result refers to one of the arguments, so it must not outlive a temporary passed in.
const Julia& maxJulia(const Julia& a, const Julia& b) { return b < a ? a : b; }
const Julia& minJulia(const Julia& a, const Julia& b) { return b < a ? b : a; }

double escapeValue(double a0, double b0, double cX, double cY, int64_t maxIter) {
  double a = a0;
  double b = b0;
  int64_t n = maxIter;
  double s;
  for (;;) {
    const double pa = pixelSquare(a);
    const double pb = pixelSquare(b);
    s = pa + pb;
    // The size test comes before the step, so a budget of 0 or less still measures the start point
    // once. A NaN s fails s >= 4.0 and loops until the budget is spent.
    if (s >= 4.0 || n <= 1) break;
    // stepImag still needs the old a, so a is replaced only after both parts are computed.
    const double na = stepReal(pa, pb, cX);
    const double nb = stepImag(a, b, cY);
    a = na;
    b = nb;
    n = n - 1;
  }
  // From (2, 0) with maxIter 100, s is 4 at once and the exponent is 1, giving 100 - 1 + 1 = 100.
  return platform::toDouble(escapeCount(n, stopExponent(s)));
}

platform::RgbPixel juliaPixel(int64_t height, int64_t width, double zoom, double cX, double cY,
                              int64_t maxIter, int64_t frame, double sat, int64_t x, int64_t y) {
  const double v = escapeValue(startReal(x, width, zoom), startImag(y, height, zoom), cX, cY, maxIter);
  return escapeColour(frameHue(frame), sat, v);
}

platform::RgbPixel pixelAt(const Julia& j, int64_t x, int64_t y) {
  return juliaPixel(j.height, j.width, j.zoom, j.cX, j.cY, j.maxIter, j.frame, j.sat, x, y);
}

}  // namespace quenvar::frames
