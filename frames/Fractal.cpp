#include "frames/Fractal.h"

#include <cmath>

#include "frames/Processing.h"
#include <quenvar/platform/numtext.h>
#include <quenvar/platform/wrap.h>

namespace quenvar::frames {

std::string showJulia(const Julia& j, int precedence) {
  using platform::formatDouble;
  using platform::formatInt;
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

bool operator<=(const Julia& a, const Julia& b) { return !(b < a); }
bool operator>(const Julia& a, const Julia& b) { return b < a; }
bool operator>=(const Julia& a, const Julia& b) { return !(a < b); }
const Julia& maxJulia(const Julia& a, const Julia& b) { return b < a ? a : b; }
const Julia& minJulia(const Julia& a, const Julia& b) { return b < a ? b : a; }

double escapeValue(double a0, double b0, double cX, double cY, int64_t maxIter) {
  // Initialised once, thread-safe on concurrent first use.
  static const double L = std::log(2.0);
  double a = a0;
  double b = b0;
  int64_t n = maxIter;
  double s;
  for (;;) {
    // The library's pow, never a * a: the two differ in the last bit.
    const double pa = std::pow(a, 2.0);
    const double pb = std::pow(b, 2.0);
    s = pa + pb;
    if (s >= 4.0 || n <= 1) break;
    const double na = (pa - pb) + cX;
    const double nb = (a + a) * b + cY;
    a = na;
    b = nb;
    n = n - 1;
  }
  const double q = std::log(std::sqrt(s)) / L;
  const int64_t k = platform::roundToInt64(q);  // INT64_MIN for NaN or infinite q
  return platform::toDouble(platform::wrapAdd(platform::wrapSub(n, k), 1));
}

platform::RgbPixel juliaPixel(int64_t height, int64_t width, double zoom, double cX, double cY,
                              int64_t maxIter, int64_t frame, double sat, int64_t x, int64_t y) {
  const double hue = static_cast<double>(platform::floorMod(frame, 360));
  const double W = static_cast<double>(width);
  const double H = static_cast<double>(height);
  const double a0 = ((static_cast<double>(x) - W / 2.0) * 1.5) / ((zoom * 0.5) * W);
  const double b0 = (static_cast<double>(y) - H / 2.0) / ((zoom * 0.5) * H);
  const double v = escapeValue(a0, b0, cX, cY, maxIter);
  return hsvToRgb(hue, sat, std::fabs(std::sin(v)));
}

platform::RgbPixel pixelAt(const Julia& j, int64_t x, int64_t y) {
  return juliaPixel(j.height, j.width, j.zoom, j.cX, j.cY, j.maxIter, j.frame, j.sat, x, y);
}

}  // namespace quenvar::frames
