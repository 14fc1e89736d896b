// The plain iteration with every square taken as the rounded product a * a:
// what a kernel that trusted the product everywhere would give. Tests use it
// to show that a fixture really tells pow(a, 2.0) and a * a apart.
#pragma once

#include <cstdint>

#include "frames/Fractal.h"

namespace testutil {

inline double escapeValueByProducts(double a, double b, double cX, double cY, int64_t n) {
  double s;
  for (;;) {
    const double pa = a * a;
    const double pb = b * b;
    s = pa + pb;
    if (s >= 4.0 || n <= 1) break;
    const double na = quenvar::frames::stepReal(pa, pb, cX);
    b = quenvar::frames::stepImag(a, b, cY);
    a = na;
    n = n - 1;
  }
  return static_cast<double>(quenvar::frames::escapeCount(n, quenvar::frames::stopExponent(s)));
}

}  // namespace testutil
