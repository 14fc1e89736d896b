// Small pictures for the showFractal tests, shared by the test program that
// shows them and the test that renders them for comparison.
#pragma once

#include <cstdint>
#include <string>

#include <quenvar/Main.h>

namespace windowtest {

// 200 x 150 samples of the basic Julia set (c = 1 + 1i, count 3); every call
// of the per-point function adds one to *calls when it is given.
//   "small":    as above
//   "reversed": the x range runs backwards (a negative image size)
//   "badcolour": the colouring parses a malformed colour string
inline quenvar::NumFractal testFractal(const std::string& kind, int64_t* calls = nullptr) {
  using namespace quenvar;
  Triple<double> xr{-1.0, 0.01, 1.0}, yr{-0.75, 0.01, 0.75};
  if (kind == "reversed") xr = {1.0, 0.01, -1.0};
  NumFractal base = getJulNumFractal(Complex<double>{1.0, 1.0}, int64_t{3}, xr,
                                     [](const double& v) { return getRedLinColoring(2.0, v); },
                                     "redLinear 2");
  NumFractal::Coloring coloring = base.coloring();
  if (kind == "badcolour") coloring = [](const double&) { return hexStrToPix("#12345g"); };
  return NumFractal(base.name() + " " + kind, xr, yr,
                    [calls, func = base.func()](double x, double y) {
                      if (calls != nullptr) ++*calls;
                      return func(x, y);
                    },
                    coloring);
}

}  // namespace windowtest
