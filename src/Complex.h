// Complex arithmetic of the still renderer. Every picture depends on the last
// bit of these operations, so each one is written out as the exact sequence of
// rounded IEEE operations it stands for: squares go through log and exp
// (never z * z), the modulus through binary exponent scaling, the argument
// through the one-argument arctangent and a table of sign cases.
#pragma once

#include <quenvar/platform/needs_exact_math.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quenvar {

// A complex value; both parts are always present.
template <class T>
struct Complex {
  T re{};
  T im{};
  friend bool operator==(const Complex&, const Complex&) = default;
};

namespace detail {

template <class T>
bool isNegativeZero(T v) {
  return v == T(0) && std::signbit(v);
}

// The binary exponent e with 2^(e-1) <= |v| < 2^e (subnormals included);
// 0 for a zero and 1025 for an infinite or NaN value.
template <class T>
int binaryExponentPlain(T v) {
  if (v == T(0)) return 0;
  if (!std::isfinite(v)) return 1025;
  int e = 0;
  std::frexp(v, &e);
  return e;
}

// v * 2^j: exact unless the result is subnormal (then rounded to nearest);
// zeros, infinities and NaNs come back unchanged.
template <class T>
T scaleByPowerOfTwoPlain(T v, int j) {
  if (j == 0 || v == T(0) || !std::isfinite(v)) return v;
  if (j > 2257) j = 2257;
  if (j < -2257) j = -2257;
  return std::ldexp(v, j);
}

template <class T>
int binaryExponent(T v) {
  return binaryExponentPlain(v);
}

template <class T>
T scaleByPowerOfTwo(T v, int j) {
  return scaleByPowerOfTwoPlain(v, j);
}

// The same for double, read off and built from the bits: no library call on
// the path of every pixel.
inline int binaryExponent(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0x7ff) return 1025;
  if (biased != 0) return biased - 1022;
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (fraction == 0) return 0;
  return (63 - std::countl_zero(fraction)) - 1073;  // subnormal: fraction * 2^-1074
}

// 2^j exactly, for -1074 <= j <= 1023.
inline double powerOfTwo(int j) {
  if (j >= -1022) return std::bit_cast<double>(static_cast<uint64_t>(j + 1023) << 52);
  return std::bit_cast<double>(uint64_t{1} << (j + 1074));
}

// One multiplication by an exact power of two is a single correctly rounded
// operation, as ldexp is; only exponents beyond a double's own range go
// through ldexp.
inline double scaleByPowerOfTwo(double v, int j) {
  if (j == 0 || v == 0.0 || !std::isfinite(v)) return v;
  if (j >= -1074 && j <= 1023) return v * powerOfTwo(j);
  return scaleByPowerOfTwoPlain(v, j);
}

// The two-argument arctangent of (y, x) by its case table, resting on the
// one-argument arctangent.
template <class T>
T phaseTable(T y, T x) {
  const T pi = T(3.141592653589793);
  const T halfPi = T(1.5707963267948966);
  using std::atan;
  if (x > T(0)) return atan(y / x);
  if (x == T(0) && y > T(0)) return halfPi;
  if (x < T(0) && y > T(0)) return atan(y / x) + pi;
  if ((x <= T(0) && y < T(0)) || (x < T(0) && isNegativeZero(y)) ||
      (isNegativeZero(x) && isNegativeZero(y))) {
    return -phaseTable(-y, x);
  }
  if (y == T(0) && (x < T(0) || isNegativeZero(x))) return pi;
  if (x == T(0) && y == T(0)) return y;
  return x + y;  // a NaN is involved
}

}  // namespace detail

// The modulus: both parts scaled by 2^-k (k the larger binary exponent), the
// rounded sum of the rounded squares, its square root, scaled back by 2^k.
// The exponent of a zero part is 0, so a part beside a zero is never scaled up.
template <class T>
T complexMagnitude(const Complex<T>& z) {
  int k = detail::binaryExponent(z.re);
  int ki = detail::binaryExponent(z.im);
  if (ki > k) k = ki;
  T sr = detail::scaleByPowerOfTwo(z.re, -k);
  T si = detail::scaleByPowerOfTwo(z.im, -k);
  T a = sr * sr;
  T b = si * si;
  T s = a + b;
  using std::sqrt;
  T r = sqrt(s);
  return detail::scaleByPowerOfTwo(r, k);
}

// The argument, in [-pi, pi]; 0 for either zero.
template <class T>
T complexPhase(const Complex<T>& z) {
  if (z.re == T(0) && z.im == T(0)) return T(0);
  return detail::phaseTable(z.im, z.re);
}

// x raised to y as exp(log x * y), with the special cases of a zero exponent,
// a zero base and an infinite base first.
template <class T>
Complex<T> complexPower(const Complex<T>& x, const Complex<T>& y) {
  const T zero = T(0);
  const T inf = std::numeric_limits<T>::infinity();
  const T nan = std::numeric_limits<T>::quiet_NaN();
  if (y.re == zero && y.im == zero) return {T(1), zero};
  if (x.re == zero && x.im == zero) {
    if (y.re < zero) return {inf, zero};
    if (y.re == zero) return {nan, nan};
    return {zero, zero};  // positive or NaN
  }
  if (std::isinf(x.re) || std::isinf(x.im)) {
    if (y.re < zero) return {zero, zero};
    if (y.re == zero) return {nan, nan};
    return {inf, zero};
  }
  using std::cos;
  using std::exp;
  using std::log;
  using std::sin;
  T l = log(complexMagnitude(x));
  T p = complexPhase(x);
  T lr = l * y.re;
  T pi = p * y.im;
  T u = lr - pi;
  T li = l * y.im;
  T pr = p * y.re;
  T v = li + pr;
  T e = exp(u);
  T c = cos(v);
  T s = sin(v);
  return {e * c, e * s};
}

}  // namespace quenvar
