#include "frames/FastKernel.h"

#include <bit>
#include <cmath>
#include <limits>

#include "frames/Processing.h"
#include "platform/wrap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUENVAR_FAST_X86 1
#else
#define QUENVAR_FAST_X86 0
#endif

namespace frames {

namespace {

// ------------------------------------------------------------------ squares
//
// The C library's pow(a, 2.0) is not always the correctly rounded square: near
// a rounding midpoint it may land on the other neighbour. Probing it here with
// four hundred million squares whose product lies within 0.02 ulp of a
// midpoint (|a| from 2^-32 to 2^32), no mismatch lay farther than 0.0092 ulp
// from the midpoint. So where the exact error of the product a * a is below
// 0.48 ulp (at least 0.02 ulp from the midpoint, twice the farthest mismatch)
// the product is the library's result; anywhere else pow is called. The
// range is kept to squares from 2^-64 to 2^64, where the measurement was made
// (far from underflow, overflow and subnormal ulps). A square that is a power
// of two has a smaller ulp below it than above; it is left to pow as well.
constexpr double kSafeUlps = 0.48;
constexpr uint64_t kMinSquareExp = 1023 - 64;  // biased exponent of 2^-64
constexpr uint64_t kMaxSquareExp = 1023 + 64;  // first biased exponent not allowed
constexpr uint64_t kMantissa = (uint64_t{1} << 52) - 1;

inline double fromBits(uint64_t u) { return std::bit_cast<double>(u); }
inline uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

// The exact a * a - p for a square p in the allowed range, by Dekker's
// splitting (no fused multiply-add needed: every step is exact there).
inline double productError(double a, double p) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  const double lo = a - hi;
  return (((hi * hi - p) + hi * lo) + hi * lo) + lo * lo;
}

// pow(a, 2.0), without the call wherever the product provably equals it.
inline double powSquare(double a) {
  const double p = a * a;
  const uint64_t u = bitsOf(p);
  const uint64_t e = u >> 52;  // p is never negative; a NaN lands outside the range
  if (e - kMinSquareExp < kMaxSquareExp - kMinSquareExp && (u & kMantissa) != 0) {
    const double ulp = fromBits((e - 52) << 52);
    if (std::fabs(productError(a, p)) < kSafeUlps * ulp) return p;
  } else if (a == 0.0 || std::isinf(a)) {
    return p;  // +0 and +infinity, exactly as pow gives them
  }
  return std::pow(a, 2.0);
}

// ------------------------------------------------------------------ stops

double log2Constant() {
  static const double L = std::log(2.0);  // computed once, safe on concurrent first use
  return L;
}

// nearbyint(log(sqrt(s)) / log(2.0)) as a 64-bit integer. For a normal
// positive s = m * 2^E the quotient is close to (E + log2 m) / 2, whose nearest
// integer is (E + 1) >> 1, except when it lies near a half: E odd and m just
// above 1, or E even and m just below 2. The computed quotient stays within
// 2^-41 (relative to m) of its exact value, so 2^-32 of margin on either side
// leaves it to the library only where it could matter.
constexpr uint64_t kLogEdge = uint64_t{1} << 20;  // 2^-32 in units of the mantissa

inline int64_t roundedHalfLog2(double s) {
  const uint64_t u = bitsOf(s);
  const uint64_t e = u >> 52;
  if (e - 1 < 2046) {  // positive, normal, finite
    const int64_t E = static_cast<int64_t>(e) - 1023;
    const uint64_t m = u & kMantissa;
    if ((E & 1) != 0 ? m >= kLogEdge : m <= kMantissa - kLogEdge) return (E + 1) >> 1;
  }
  return platform::roundToInt64(std::log(std::sqrt(s)) / log2Constant());
}

// The integer escape value n - k + 1 (wrapping) of a stop with s and n left.
inline int64_t escapeInteger(double s, int64_t n) {
  return platform::wrapAdd(platform::wrapSub(n, roundedHalfLog2(s)), 1);
}

struct Stop {
  double s;
  int64_t n;
};

// The iteration of escapeValue with its squares from powSquare. A NaN s can
// only come from a NaN coordinate, and then every later s is NaN too: the
// plain loop would run on to n == 1 and stop there, so it stops at once.
inline Stop iterate(double a, double b, double cX, double cY, int64_t n) {
  for (;;) {
    const double pa = powSquare(a);
    const double pb = powSquare(b);
    const double s = pa + pb;
    if (s >= 4.0 || n <= 1) return {s, n};
    if (std::isnan(s)) return {s, 1};
    const double na = (pa - pb) + cX;
    const double nb = (a + a) * b + cY;
    a = na;
    b = nb;
    n = n - 1;
  }
}

// ------------------------------------------------------------------ pixels

// The start point of a pixel, as juliaPixel forms it.
struct StartPoints {
  double halfW, halfH, denA, denB;
  explicit StartPoints(const Julia& j) {
    const double W = static_cast<double>(j.width);
    const double H = static_cast<double>(j.height);
    halfW = W / 2.0;
    halfH = H / 2.0;
    denA = (j.zoom * 0.5) * W;
    denB = (j.zoom * 0.5) * H;
  }
  double a0(int64_t x) const { return ((static_cast<double>(x) - halfW) * 1.5) / denA; }
  double b0(int64_t y) const { return (static_cast<double>(y) - halfH) / denB; }
};

// Walks slots in column-major order without a division per slot.
struct SlotCursor {
  int64_t slot, end, x, y, height;
  SlotCursor(int64_t first, int64_t endSlot, int64_t h)
      : slot(first), end(endSlot), x(first / h), y(first % h), height(h) {}
  bool done() const { return slot >= end; }
  void advance() {
    ++slot;
    if (++y == height) {
      y = 0;
      ++x;
    }
  }
};

constexpr uint32_t kFilled = uint32_t{1} << 24;

inline uint32_t pack(platform::RgbPixel p) {
  return kFilled | (uint32_t{p.red} << 16) | (uint32_t{p.green} << 8) | uint32_t{p.blue};
}
inline platform::RgbPixel unpack(uint32_t c) {
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

// Cache range: n ends in [min(1, maxIter), maxIter] and, for a finite nonzero
// s, k lies in [-537, 512]; budgets beyond this bound get no cache.
constexpr int64_t kMaxCachedBudget = int64_t{1} << 22;
constexpr int64_t kCacheMargin = 600;

void scalarPixels(const FrameKernel& kernel, int64_t first, int64_t end, platform::RgbPixel* out) {
  const Julia& j = kernel.julia();
  const StartPoints start(j);
  SlotCursor cur(first, end, j.height);
  int64_t column = -1;
  double a0 = 0.0;
  for (; !cur.done(); cur.advance()) {
    if (cur.x != column) {
      column = cur.x;
      a0 = start.a0(column);
    }
    const Stop stop = iterate(a0, start.b0(cur.y), j.cX, j.cY, j.maxIter);
    out[cur.slot - first] = kernel.colourOf(escapeInteger(stop.s, stop.n));
  }
}

#if QUENVAR_FAST_X86

// ------------------------------------------------------------------ AVX-512
//
// Eight pixels at a time, one per lane. A lane that stops hands its result
// over and takes the next pixel of the range at once, so lanes stay busy
// whatever the escape times are.

#define QUENVAR_AVX512 __attribute__((target("avx512f")))

QUENVAR_AVX512 void avx512Pixels(const FrameKernel& kernel, int64_t first, int64_t end,
                                 platform::RgbPixel* out) {
  const Julia& j = kernel.julia();
  const StartPoints start(j);
  SlotCursor cur(first, end, j.height);
  int64_t column = -1;
  double a0 = 0.0;

  alignas(64) double la[8], lb[8], ls[8], tmp[8];
  alignas(64) int64_t ln[8];
  int64_t lslot[8];
  __mmask8 active = 0;
  for (int i = 0; i < 8; ++i) {
    la[i] = lb[i] = 0.0;
    ln[i] = 2;
    lslot[i] = -1;
    if (!cur.done()) {
      if (cur.x != column) {
        column = cur.x;
        a0 = start.a0(column);
      }
      la[i] = a0;
      lb[i] = start.b0(cur.y);
      ln[i] = j.maxIter;
      lslot[i] = cur.slot;
      active |= static_cast<__mmask8>(1u << i);
      cur.advance();
    }
  }
  __m512d A = _mm512_load_pd(la);
  __m512d B = _mm512_load_pd(lb);
  __m512i N = _mm512_load_si512(ln);

  const __m512d cX = _mm512_set1_pd(j.cX);
  const __m512d cY = _mm512_set1_pd(j.cY);
  const __m512d four = _mm512_set1_pd(4.0);
  const __m512d safe = _mm512_set1_pd(kSafeUlps);
  const __m512d zero = _mm512_setzero_pd();
  const __m512d inf = _mm512_set1_pd(std::numeric_limits<double>::infinity());
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i minExp = _mm512_set1_epi64(static_cast<int64_t>(kMinSquareExp));
  const __m512i expSpan = _mm512_set1_epi64(static_cast<int64_t>(kMaxSquareExp - kMinSquareExp));
  const __m512i mant = _mm512_set1_epi64(static_cast<int64_t>(kMantissa));
  const __m512i fiftyTwo = _mm512_set1_epi64(52);

  while (active != 0) {
    const __m512d P = _mm512_mul_pd(A, A);
    const __m512d Q = _mm512_mul_pd(B, B);
    // Lanes whose product is provably pow's result.
    const __m512i PU = _mm512_castpd_si512(P);
    const __m512i QU = _mm512_castpd_si512(Q);
    const __m512i PE = _mm512_maskz_srli_epi64(0xFF, PU, 52);
    const __m512i QE = _mm512_maskz_srli_epi64(0xFF, QU, 52);
    const __m512d PT = _mm512_mul_pd(
        _mm512_castsi512_pd(_mm512_maskz_slli_epi64(0xFF, _mm512_sub_epi64(PE, fiftyTwo), 52)), safe);
    const __m512d QT = _mm512_mul_pd(
        _mm512_castsi512_pd(_mm512_maskz_slli_epi64(0xFF, _mm512_sub_epi64(QE, fiftyTwo), 52)), safe);
    const __m512d PErr = _mm512_abs_pd(_mm512_fmsub_pd(A, A, P));
    const __m512d QErr = _mm512_abs_pd(_mm512_fmsub_pd(B, B, Q));
    const __mmask8 pInRange = _mm512_cmplt_epu64_mask(_mm512_sub_epi64(PE, minExp), expSpan) &
                              _mm512_test_epi64_mask(PU, mant);
    const __mmask8 qInRange = _mm512_cmplt_epu64_mask(_mm512_sub_epi64(QE, minExp), expSpan) &
                              _mm512_test_epi64_mask(QU, mant);
    const __m512d absA = _mm512_abs_pd(A);
    const __m512d absB = _mm512_abs_pd(B);
    const __mmask8 pOk = (pInRange & _mm512_cmp_pd_mask(PErr, PT, _CMP_LT_OQ)) |
                         _mm512_cmp_pd_mask(absA, zero, _CMP_EQ_OQ) |
                         _mm512_cmp_pd_mask(absA, inf, _CMP_EQ_OQ);
    const __mmask8 qOk = (qInRange & _mm512_cmp_pd_mask(QErr, QT, _CMP_LT_OQ)) |
                         _mm512_cmp_pd_mask(absB, zero, _CMP_EQ_OQ) |
                         _mm512_cmp_pd_mask(absB, inf, _CMP_EQ_OQ);
    // A NaN coordinate makes s NaN whatever its square is: no pow for it.
    const __mmask8 live = active & _mm512_cmp_pd_mask(A, B, _CMP_ORD_Q);
    __m512d PX = P;
    __m512d QX = Q;
    const __mmask8 pBad = live & static_cast<__mmask8>(~pOk);
    const __mmask8 qBad = live & static_cast<__mmask8>(~qOk);
    if (pBad != 0) {
      _mm512_store_pd(tmp, A);
      _mm512_store_pd(la, P);
      for (unsigned m = pBad; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        la[i] = std::pow(tmp[i], 2.0);
      }
      PX = _mm512_load_pd(la);
    }
    if (qBad != 0) {
      _mm512_store_pd(tmp, B);
      _mm512_store_pd(lb, Q);
      for (unsigned m = qBad; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        lb[i] = std::pow(tmp[i], 2.0);
      }
      QX = _mm512_load_pd(lb);
    }
    const __m512d S = _mm512_add_pd(PX, QX);
    const __mmask8 stop = active & (_mm512_cmp_pd_mask(S, four, _CMP_GE_OQ) |
                                    _mm512_cmp_pd_mask(S, S, _CMP_UNORD_Q) |
                                    _mm512_cmple_epi64_mask(N, one));
    // One step for every lane; stopped lanes are overwritten below.
    const __m512d nextA = _mm512_add_pd(_mm512_sub_pd(PX, QX), cX);
    const __m512d nextB = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(A, A), B), cY);
    const __m512i nextN = _mm512_sub_epi64(N, one);
    if (stop == 0) {
      A = nextA;
      B = nextB;
      N = nextN;
      continue;
    }
    _mm512_store_pd(ls, S);
    _mm512_store_si512(ln, N);
    for (unsigned m = stop; m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      // A NaN s stops where the plain loop would: at n == 1.
      const int64_t n = (std::isnan(ls[i]) && ln[i] > 1) ? 1 : ln[i];
      out[lslot[i] - first] = kernel.colourOf(escapeInteger(ls[i], n));
    }
    _mm512_store_pd(la, nextA);
    _mm512_store_pd(lb, nextB);
    _mm512_store_si512(ln, nextN);
    for (unsigned m = stop; m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      if (cur.done()) {
        active &= static_cast<__mmask8>(~(1u << i));
        la[i] = lb[i] = 0.0;
        ln[i] = 2;
        continue;
      }
      if (cur.x != column) {
        column = cur.x;
        a0 = start.a0(column);
      }
      la[i] = a0;
      lb[i] = start.b0(cur.y);
      ln[i] = j.maxIter;
      lslot[i] = cur.slot;
      cur.advance();
    }
    A = _mm512_load_pd(la);
    B = _mm512_load_pd(lb);
    N = _mm512_load_si512(ln);
  }
}

// ------------------------------------------------------------------ AVX2
//
// The same scheme on four lanes; masks are vectors here.

#define QUENVAR_AVX2 __attribute__((target("avx2,fma")))

QUENVAR_AVX2 void avx2Pixels(const FrameKernel& kernel, int64_t first, int64_t end,
                             platform::RgbPixel* out) {
  const Julia& j = kernel.julia();
  const StartPoints start(j);
  SlotCursor cur(first, end, j.height);
  int64_t column = -1;
  double a0 = 0.0;

  alignas(32) double la[4], lb[4], ls[4], tmp[4];
  alignas(32) int64_t ln[4];
  int64_t lslot[4];
  unsigned active = 0;
  for (int i = 0; i < 4; ++i) {
    la[i] = lb[i] = 0.0;
    ln[i] = 2;
    lslot[i] = -1;
    if (!cur.done()) {
      if (cur.x != column) {
        column = cur.x;
        a0 = start.a0(column);
      }
      la[i] = a0;
      lb[i] = start.b0(cur.y);
      ln[i] = j.maxIter;
      lslot[i] = cur.slot;
      active |= 1u << i;
      cur.advance();
    }
  }
  __m256d A = _mm256_load_pd(la);
  __m256d B = _mm256_load_pd(lb);
  __m256i N = _mm256_load_si256(reinterpret_cast<const __m256i*>(ln));

  const __m256d cX = _mm256_set1_pd(j.cX);
  const __m256d cY = _mm256_set1_pd(j.cY);
  const __m256d four = _mm256_set1_pd(4.0);
  const __m256d safe = _mm256_set1_pd(kSafeUlps);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d inf = _mm256_set1_pd(std::numeric_limits<double>::infinity());
  const __m256d signMask = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i belowMin = _mm256_set1_epi64x(static_cast<int64_t>(kMinSquareExp) - 1);
  const __m256i maxExp = _mm256_set1_epi64x(static_cast<int64_t>(kMaxSquareExp));
  const __m256i mant = _mm256_set1_epi64x(static_cast<int64_t>(kMantissa));
  const __m256i fiftyTwo = _mm256_set1_epi64x(52);
  const __m256i zeroI = _mm256_setzero_si256();

  while (active != 0) {
    const __m256d P = _mm256_mul_pd(A, A);
    const __m256d Q = _mm256_mul_pd(B, B);
    const __m256i PU = _mm256_castpd_si256(P);
    const __m256i QU = _mm256_castpd_si256(Q);
    const __m256i PE = _mm256_srli_epi64(PU, 52);
    const __m256i QE = _mm256_srli_epi64(QU, 52);
    // Exponents are at most 12 bits wide, so the signed compares serve.
    const __m256i pRange =
        _mm256_andnot_si256(_mm256_cmpeq_epi64(_mm256_and_si256(PU, mant), zeroI),
                            _mm256_and_si256(_mm256_cmpgt_epi64(PE, belowMin),
                                             _mm256_cmpgt_epi64(maxExp, PE)));
    const __m256i qRange =
        _mm256_andnot_si256(_mm256_cmpeq_epi64(_mm256_and_si256(QU, mant), zeroI),
                            _mm256_and_si256(_mm256_cmpgt_epi64(QE, belowMin),
                                             _mm256_cmpgt_epi64(maxExp, QE)));
    const __m256d PT = _mm256_mul_pd(
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_sub_epi64(PE, fiftyTwo), 52)), safe);
    const __m256d QT = _mm256_mul_pd(
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_sub_epi64(QE, fiftyTwo), 52)), safe);
    const __m256d PErr = _mm256_and_pd(_mm256_fmsub_pd(A, A, P), signMask);
    const __m256d QErr = _mm256_and_pd(_mm256_fmsub_pd(B, B, Q), signMask);
    const __m256d absA = _mm256_and_pd(A, signMask);
    const __m256d absB = _mm256_and_pd(B, signMask);
    const __m256d pOk = _mm256_or_pd(
        _mm256_and_pd(_mm256_castsi256_pd(pRange), _mm256_cmp_pd(PErr, PT, _CMP_LT_OQ)),
        _mm256_or_pd(_mm256_cmp_pd(absA, zero, _CMP_EQ_OQ), _mm256_cmp_pd(absA, inf, _CMP_EQ_OQ)));
    const __m256d qOk = _mm256_or_pd(
        _mm256_and_pd(_mm256_castsi256_pd(qRange), _mm256_cmp_pd(QErr, QT, _CMP_LT_OQ)),
        _mm256_or_pd(_mm256_cmp_pd(absB, zero, _CMP_EQ_OQ), _mm256_cmp_pd(absB, inf, _CMP_EQ_OQ)));
    const unsigned live =
        active & static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(A, B, _CMP_ORD_Q)));
    const unsigned pBad = live & ~static_cast<unsigned>(_mm256_movemask_pd(pOk));
    const unsigned qBad = live & ~static_cast<unsigned>(_mm256_movemask_pd(qOk));
    __m256d PX = P;
    __m256d QX = Q;
    if (pBad != 0) {
      _mm256_store_pd(tmp, A);
      _mm256_store_pd(la, P);
      for (unsigned m = pBad; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        la[i] = std::pow(tmp[i], 2.0);
      }
      PX = _mm256_load_pd(la);
    }
    if (qBad != 0) {
      _mm256_store_pd(tmp, B);
      _mm256_store_pd(lb, Q);
      for (unsigned m = qBad; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        lb[i] = std::pow(tmp[i], 2.0);
      }
      QX = _mm256_load_pd(lb);
    }
    const __m256d S = _mm256_add_pd(PX, QX);
    const __m256d stopV = _mm256_or_pd(
        _mm256_or_pd(_mm256_cmp_pd(S, four, _CMP_GE_OQ), _mm256_cmp_pd(S, S, _CMP_UNORD_Q)),
        _mm256_castsi256_pd(_mm256_xor_si256(_mm256_cmpgt_epi64(N, one), _mm256_set1_epi64x(-1))));
    const unsigned stop = active & static_cast<unsigned>(_mm256_movemask_pd(stopV));
    const __m256d nextA = _mm256_add_pd(_mm256_sub_pd(PX, QX), cX);
    const __m256d nextB = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(A, A), B), cY);
    const __m256i nextN = _mm256_sub_epi64(N, one);
    if (stop == 0) {
      A = nextA;
      B = nextB;
      N = nextN;
      continue;
    }
    _mm256_store_pd(ls, S);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ln), N);
    for (unsigned m = stop; m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      const int64_t n = (std::isnan(ls[i]) && ln[i] > 1) ? 1 : ln[i];
      out[lslot[i] - first] = kernel.colourOf(escapeInteger(ls[i], n));
    }
    _mm256_store_pd(la, nextA);
    _mm256_store_pd(lb, nextB);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ln), nextN);
    for (unsigned m = stop; m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      if (cur.done()) {
        active &= ~(1u << i);
        la[i] = lb[i] = 0.0;
        ln[i] = 2;
        continue;
      }
      if (cur.x != column) {
        column = cur.x;
        a0 = start.a0(column);
      }
      la[i] = a0;
      lb[i] = start.b0(cur.y);
      ln[i] = j.maxIter;
      lslot[i] = cur.slot;
      cur.advance();
    }
    A = _mm256_load_pd(la);
    B = _mm256_load_pd(lb);
    N = _mm256_load_si256(reinterpret_cast<const __m256i*>(ln));
  }
}

#endif  // QUENVAR_FAST_X86

}  // namespace

double fastEscapeValue(double a0, double b0, double cX, double cY, int64_t maxIter) {
  const Stop stop = iterate(a0, b0, cX, cY, maxIter);
  return platform::toDouble(escapeInteger(stop.s, stop.n));
}

double fastSquare(double a) { return powSquare(a); }

int64_t fastStopExponent(double s) { return roundedHalfLog2(s); }

bool kernelPathSupported(KernelPath path) {
  switch (path) {
    case KernelPath::Scalar:
      return true;
#if QUENVAR_FAST_X86
    case KernelPath::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case KernelPath::Avx512:
      return __builtin_cpu_supports("avx512f");
#else
    default:
      return false;
#endif
  }
  return false;
}

KernelPath bestKernelPath() {
  static const KernelPath best = [] {
    if (kernelPathSupported(KernelPath::Avx512)) return KernelPath::Avx512;
    if (kernelPathSupported(KernelPath::Avx2)) return KernelPath::Avx2;
    return KernelPath::Scalar;
  }();
  return best;
}

const char* kernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::Scalar:
      return "scalar";
    case KernelPath::Avx2:
      return "avx2";
    case KernelPath::Avx512:
      return "avx512";
  }
  return "?";
}

FrameKernel::FrameKernel(const Julia& j, KernelPath path)
    : j_(j),
      path_(kernelPathSupported(path) ? path : KernelPath::Scalar),
      hue_(static_cast<double>(platform::floorMod(j.frame, 360))) {
  if (j.maxIter <= kMaxCachedBudget && j.maxIter >= -kMaxCachedBudget) {
    const int64_t lowestN = j.maxIter < 1 ? j.maxIter : 1;
    cacheLow_ = lowestN - kCacheMargin;
    cacheSize_ = j.maxIter + kCacheMargin - cacheLow_ + 1;
    cache_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(cacheSize_));
  }
}

FrameKernel::~FrameKernel() = default;

platform::RgbPixel FrameKernel::colourOf(int64_t w) const {
  const uint64_t index = static_cast<uint64_t>(platform::wrapSub(w, cacheLow_));
  if (index < static_cast<uint64_t>(cacheSize_)) {
    std::atomic<uint32_t>& entry = cache_[index];
    const uint32_t c = entry.load(std::memory_order_relaxed);
    if ((c & kFilled) != 0) return unpack(c);
    const platform::RgbPixel p = hsvToRgb(hue_, j_.sat, std::fabs(std::sin(platform::toDouble(w))));
    entry.store(pack(p), std::memory_order_relaxed);
    return p;
  }
  return hsvToRgb(hue_, j_.sat, std::fabs(std::sin(platform::toDouble(w))));
}

void FrameKernel::pixels(int64_t firstSlot, int64_t endSlot, platform::RgbPixel* out) const {
  if (firstSlot >= endSlot || j_.height <= 0) return;
  switch (path_) {
#if QUENVAR_FAST_X86
    case KernelPath::Avx512:
      avx512Pixels(*this, firstSlot, endSlot, out);
      return;
    case KernelPath::Avx2:
      avx2Pixels(*this, firstSlot, endSlot, out);
      return;
#endif
    default:
      scalarPixels(*this, firstSlot, endSlot, out);
      return;
  }
}

void fastFramePixels(const Julia& j, int64_t firstSlot, int64_t endSlot, platform::RgbPixel* out) {
  FrameKernel(j).pixels(firstSlot, endSlot, out);
}

}  // namespace frames
