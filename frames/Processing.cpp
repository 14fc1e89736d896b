#include "frames/Processing.h"

#include <cmath>

#include <quenvar/platform/wrap.h>

namespace quenvar::frames {

platform::RgbPixel hsvToRgb(double h, double s, double v) {
  const double hh = h / 60.0;
  const double i = std::floor(hh);
  const double f = hh - i;
  const double vv = v * 255.0;
  // Each row needs only one of Q and T; the unused one would not change the
  // result, so it is not computed.
  const auto ch = [](double x) { return platform::channelFromDouble(x); };
  const auto p = [&] { return ch(vv * (1.0 - s)); };
  const auto q = [&] { return ch(vv * (1.0 - s * f)); };
  const auto t = [&] { return ch(vv * (1.0 - s * (1.0 - f))); };
  const uint8_t V = ch(vv);
  // The sector is matched by equality, so NaN, infinite and out-of-range
  // sectors all fall through to the last row.
  if (i == 0.0) return {V, t(), p()};
  if (i == 1.0) return {q(), V, p()};
  if (i == 2.0) return {p(), V, t()};
  if (i == 3.0) return {p(), q(), V};
  if (i == 4.0) return {t(), p(), V};
  return {V, p(), q()};
}

platform::RgbPixel hsvPixel(double h, double s, double v) { return hsvToRgb(h, s, v); }

}  // namespace quenvar::frames
