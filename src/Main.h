// The still-image renderer: Julia iterates and escape counts, red-linear and
// palette colourings, the picture builders and their names, the presets,
// rendering to an RgbImage and saving it as "images/<name>.png".
//
// The same module is the library libquenvar and, with its program entry, the
// program julia-stills.
#pragma once

#include <quenvar/platform/needs_exact_math.h>

#include <gmpxx.h>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <quenvar/Complex.h>
#include <quenvar/Fractal.h>
#include <quenvar/platform/error.h>
#include <quenvar/platform/file.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/numtext.h>
#include <quenvar/platform/png.h>
#include <quenvar/platform/wrap.h>

namespace quenvar {

// A "Num" picture: double coordinates, valued by the magnitude of an iterate.
using NumFractal = Fractal<double, double>;
// A "Steps" picture: double coordinates, valued by an unbounded escape count.
using StepsFractal = Fractal<double, mpz_class>;

// ---------------------------------------------------------------------------
// Julia iteration

// The largest count getJuliaStepsFunc returns. An orbit that stays within
// the radius (the filled Julia set) or whose magnitude turns NaN never
// escapes; the search stops here and reports this count, which keeps the
// Steps pictures to a bounded cost per pixel. Below it every count is exactly
// the first k whose iterate reaches the radius.
inline constexpr int64_t maxStepsCount = 1000;

namespace detail {

template <class T>
Complex<T> juliaStep(const Complex<T>& z, const Complex<T>& c) {
  const Complex<T> two{T(2), T(0)};
  Complex<T> p = complexPower(z, two);
  return {p.re + c.re, p.im + c.im};
}

}  // namespace detail

// The n-th iterate of z -> z^2 + c from z1 = x + yi (the count includes the
// starting point: n = 1 returns x + yi unchanged). Every square goes through
// complexPower with exponent 2 + 0i. Counts below 1 are treated as 1.
template <class T, std::integral N>
Complex<T> juliaNum(const Complex<T>& c, N n, std::type_identity_t<T> x,
                    std::type_identity_t<T> y) {
  Complex<T> z{x, y};
  for (N k = 1; k < n; ++k) z = detail::juliaStep(z, c);
  return z;
}

template <class T>
Complex<T> juliaNum(const Complex<T>& c, const mpz_class& n, std::type_identity_t<T> x,
                    std::type_identity_t<T> y) {
  if (n.fits_slong_p()) return juliaNum(c, static_cast<int64_t>(n.get_si()), x, y);
  Complex<T> z{x, y};
  for (mpz_class k = 1; k < n; ++k) z = detail::juliaStep(z, c);
  return z;
}

// The magnitude of the n-th iterate.
template <class T, class N>
T getJuliaNumFunc(const Complex<T>& c, const N& n, std::type_identity_t<T> x,
                  std::type_identity_t<T> y) {
  return complexMagnitude(juliaNum(c, n, x, y));
}

// The first count k >= 1 whose iterate has magnitude >= radius, at most
// maxStepsCount. The iterate is carried from one k to the next; each is formed
// by the same operations in the same order as when recomputed from the start.
template <class T>
mpz_class getJuliaStepsFunc(const Complex<T>& c, std::type_identity_t<T> radius,
                            std::type_identity_t<T> x, std::type_identity_t<T> y) {
  Complex<T> z{x, y};
  int64_t k = 1;
  while (!(complexMagnitude(z) >= radius) && k < maxStepsCount) {
    z = detail::juliaStep(z, c);
    ++k;
  }
  return mpz_class(static_cast<long>(k));
}

// ---------------------------------------------------------------------------
// Colourings

namespace detail {

// An integer reduced modulo 2^64 into the signed 64-bit range.
template <std::integral V>
int64_t toWrappedInt64(V v) {
  return static_cast<int64_t>(static_cast<uint64_t>(v));
}
int64_t toWrappedInt64(const mpz_class& v);

// The whole number nearest to v (ties to even), reduced modulo 2^64 into the
// signed range. NaN and infinities give 0: as unbounded integers they are
// multiples of 2^64.
int64_t roundToWrappedInt64(double v);

// An unbounded integer as the nearest double (ties to even).
double integerToDouble(const mpz_class& v);

}  // namespace detail

// Red from v / m scaled to 0..255, rounded half to even and wrapped modulo
// 256 (values beyond m wrap around); green and blue 0. NaN or infinite: red 0.
template <class T>
RgbPixel getRedLinColoring(T m, std::type_identity_t<T> v) {
  T q = v / m;
  T p = T(255) * q;
  return {platform::channelFromDouble(static_cast<double>(p)), 0, 0};
}

// The entry of colours at v (reduced modulo 2^64 into the signed range) modulo
// the number of entries, floored, so -1 picks the last one. An empty palette
// raises "divide by zero".
template <class V>
RgbPixel getColorListColoring(const std::vector<RgbPixel>& colours, const V& v) {
  int64_t len = static_cast<int64_t>(colours.size());
  // Part of the program's output, which users' scripts match: keep it byte for byte.
  if (len == 0) throw platform::Error("divide by zero");
  int64_t i = platform::floorMod(detail::toWrappedInt64(v), len);
  return colours[static_cast<size_t>(i)];
}

// The hexadecimal digits, upper case only; hexStrToPix upper-cases first.
inline constexpr std::array<std::pair<char, int>, 16> hexDigitTable{{
    {'0', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}, {'7', 7},
    {'8', 8}, {'9', 9}, {'A', 10}, {'B', 11}, {'C', 12}, {'D', 13}, {'E', 14}, {'F', 15}}};

// "#rrggbb" (UTF-8 text, digits in either case) as a pixel. A text that is not
// seven characters beginning with "#" raises the pattern-failure error; a
// character that is no hexadecimal digit raises "Maybe.fromJust: Nothing".
RgbPixel hexStrToPix(std::string_view text);

// The eight-colour palette, parsed on first use.
const std::vector<RgbPixel>& myColors();

// ---------------------------------------------------------------------------
// Texts and builders

// "re :+ im", each part in parentheses when negative.
std::string formatComplex(const Complex<double>& c);
// "(from,step,to)".
std::string formatTriple(const Triple<double>& t);

namespace detail {

template <std::integral N>
std::string countText(N n) {
  if constexpr (std::is_signed_v<N>) {
    return platform::formatInt(static_cast<int64_t>(n));
  } else {
    return std::to_string(n);
  }
}
inline std::string countText(const mpz_class& n) { return n.get_str(10); }

std::string numName(const Complex<double>& c, const std::string& count, const Triple<double>& range,
                    const std::string& coloringName);

template <std::integral N>
NumFractal::Func numFunc(const Complex<double>& c, N n) {
  return [c, n](double x, double y) { return getJuliaNumFunc(c, n, x, y); };
}
inline NumFractal::Func numFunc(const Complex<double>& c, const mpz_class& n) {
  if (n.fits_slong_p()) return numFunc(c, static_cast<int64_t>(n.get_si()));
  return [c, n](double x, double y) { return getJuliaNumFunc(c, n, x, y); };
}

}  // namespace detail

// A "Num" picture: the magnitude of the n-th iterate of c, coloured by
// coloring; named "Num_<coloring name>_<c>_<n>_<range>".
template <class N>
NumFractal getJulNumFractal(const Complex<double>& c, const N& n, const Triple<double>& range,
                            NumFractal::Coloring coloring, const std::string& coloringName) {
  return NumFractal(detail::numName(c, detail::countText(n), range, coloringName), range, range,
                    detail::numFunc(c, n), std::move(coloring));
}

// A "Steps" picture: the escape count of c at the radius, coloured by
// coloring; named "Steps_<coloring name>_<c>_<radius>_<range>".
StepsFractal getJulStepsFractal(const Complex<double>& c, double radius, const Triple<double>& range,
                                StepsFractal::Coloring coloring, const std::string& coloringName);

// ---------------------------------------------------------------------------
// Presets

// The sampling of both axes in every preset: 800 samples from -2.0 by 0.005.
inline constexpr Triple<double> range{-2.0, 0.005, 2.0};

// The named presets, each built on first use and shared afterwards.
const NumFractal& julNum1Red();
const NumFractal& julNum2Red();
const NumFractal& julNum1Col();
const NumFractal& julNum2Col();
const StepsFractal& julSteps1Col();
const StepsFractal& julSteps2Col();
const StepsFractal& julSteps1Red();
const StepsFractal& julSteps2Red();

// c = 1 + 1i with the count n, red-linear (maximum 2) or palette colouring.
NumFractal getJulNumBasicRed(int64_t n);
NumFractal getJulNumBasicCol(int64_t n);

// ---------------------------------------------------------------------------
// Rendering

namespace detail {

// The number of samples of one axis: (to - from) / step rounded half to even.
// A quotient that is NaN, infinite or outside the 64-bit range is refused.
template <class A>
int64_t sampleCount(const Triple<A>& r) {
  A q = (r.to - r.from) / r.step;
  A n = std::nearbyint(q);
  if (!(n >= A(-9223372036854775808.0) && n < A(9223372036854775808.0))) {
    throw platform::Error("imageFromFractal: bad image size for the range (" +
                          platform::formatDouble(static_cast<double>(r.from)) + "," +
                          platform::formatDouble(static_cast<double>(r.step)) + "," +
                          platform::formatDouble(static_cast<double>(r.to)) + ")");
  }
  return static_cast<int64_t>(n);
}

}  // namespace detail

// Renders every sample, row by row from y = yfrom and, within a row, from
// x = xfrom: pixel (i, j) is coloring(func(xfrom + xstep * i, yfrom + ystep * j)).
// A negative byte count (a reversed range) or an unusable range raises an
// error before any pixel is computed.
template <class A, class B>
RgbImage imageFromFractal(const Fractal<A, B>& f) {
  const Triple<A> xr = f.xRange();
  const Triple<A> yr = f.yRange();
  const int64_t width = detail::sampleCount(xr);
  const int64_t height = detail::sampleCount(yr);
  const auto& func = f.func();
  const auto& coloring = f.coloring();
  int64_t row = -1;
  A y = yr.from;
  return platform::generatePixelImage(width, height, [&](int64_t i, int64_t j) {
    if (j != row) {
      row = j;
      A dy = yr.step * static_cast<A>(j);
      y = yr.from + dy;
    }
    A dx = xr.step * static_cast<A>(i);
    A x = xr.from + dx;
    return coloring(func(x, y));
  });
}

// Writes the picture to "images/<name>.png" (relative to the current
// directory, which must hold "images/"). The file is opened before anything
// is rendered and closed also when rendering or writing fails.
template <class A, class B>
void savePngFractal(const Fractal<A, B>& f) {
  // The path users' scripts look for: keep it byte for byte.
  const std::string path = "images/" + f.name() + ".png";
  platform::writeBinaryFile(path, [&f] { return platform::encodeRgbPng(imageFromFractal(f)); });
}

// The library carries the instantiations its presets use, compiled with its
// own exact floating-point flags, whatever the flags of a program using them.
extern template Complex<double> complexPower(const Complex<double>&, const Complex<double>&);
extern template double complexMagnitude(const Complex<double>&);
extern template double complexPhase(const Complex<double>&);
extern template Complex<double> juliaNum<double, int64_t>(const Complex<double>&, int64_t, double,
                                                          double);
extern template Complex<double> juliaNum<double>(const Complex<double>&, const mpz_class&, double,
                                                 double);
extern template mpz_class getJuliaStepsFunc(const Complex<double>&, double, double, double);
extern template RgbImage imageFromFractal(const NumFractal&);
extern template RgbImage imageFromFractal(const StepsFractal&);
extern template void savePngFractal(const NumFractal&);
extern template void savePngFractal(const StepsFractal&);

// ---------------------------------------------------------------------------
// The program: saves getJulNumBasicRed n for n = 1 .. 6, in this order.
void main();

}  // namespace quenvar
