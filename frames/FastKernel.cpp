#include "frames/FastKernel.h"

#include <bit>
#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

#include <quenvar/platform/wrap.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUENVAR_FAST_X86 1
#else
#define QUENVAR_FAST_X86 0
#endif

namespace quenvar::frames {

namespace {

// ------------------------------------------------------------------ squares
//
// The C library's pow(a, 2.0) is not always the correctly rounded square: near
// a rounding midpoint it may land on the other neighbour. Probing it here with
// four hundred million squares whose product lies within 0.02 ulp of a
// midpoint, no mismatch lay farther than 0.0092 ulp from the midpoint for |a|
// from 2^-32 to 2^32, and none farther than 0.0106 ulp for |a| from 2^-511 to
// 2^-33 (the library's error grows slowly with |log a|). So where the exact
// error of the product a * a is below 0.48 ulp (at least 0.02 ulp from the
// midpoint, twice the farthest mismatch) for squares from 2^-64 to 2^64, and
// below 0.45 ulp for smaller squares down to 2^-960 (where that error is still
// exactly representable), the product is the library's result; anywhere else
// pow is called. A square that is a power of two has a smaller ulp below it
// than above; it is left to pow as well. Below 2^-540, |a| squares to far less
// than half the smallest subnormal, and both give +0.
constexpr double kSafeUlps = 0.48;
constexpr double kSafeUlpsSmall = 0.45;
constexpr double kSmallSquare = 0x1p-64;
constexpr double kMinSquare = 0x1p-960;
constexpr double kMaxSquare = 0x1p+64;
constexpr double kZeroSquareBelow = 0x1p-540;
constexpr uint64_t kMantissa = (uint64_t{1} << 52) - 1;
constexpr uint64_t kExponentBits = uint64_t{0x7ff} << 52;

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

// pow(a, 2.0), without the call wherever the product must be the library's
// result, given that result's measured and stated error bound (FastKernel.h).
inline double powSquare(double a) {
  const double p = a * a;
  if (p >= kMinSquare && p < kMaxSquare && (bitsOf(p) & kMantissa) != 0) {
    const double ulp = fromBits(bitsOf(p) & kExponentBits) * 0x1p-52;
    const double safe = p < kSmallSquare ? kSafeUlpsSmall : kSafeUlps;
    if (std::fabs(productError(a, p)) < safe * ulp) return p;
  } else if (std::fabs(a) < kZeroSquareBelow || std::isinf(a)) {
    return p;  // +0 and +infinity, exactly as pow gives them
  }
  return pixelSquare(a);
}

// pow(a, 2.0) for a square that the vector test did not pass: the scalar test
// (which also knows the squares of tiny values), then the library.
// Infinities and NaNs (zoom 0, a NaN constant) square exactly as pow gives
// them without the call: +infinity, and a NaN that only ever reaches a NaN s.
double powSquareRare(double a) {
  if (!std::isfinite(a)) return a * a;
  return powSquare(a);
}

// ------------------------------------------------------------------ stops

// stopExponent(s) (frames/Fractal.h), mostly without the logarithm. For a normal
// positive s = m * 2^E the quotient is close to (E + log2 m) / 2, whose nearest
// integer is (E + 1) >> 1, except when it lies near a half: E odd and m just
// above 1, or E even and m just below 2. The computed quotient stays within
// 2^-41 (relative to m) of its exact value, so 2^-32 of margin on either side
// leaves it to the library only where it could matter.
constexpr uint64_t kLogEdge = uint64_t{1} << 20;  // 2^-32 in units of the mantissa

// The rounded quotient by the exponent rule, where that rule decides it.
inline bool exponentRule(double s, int64_t& k) {
  const uint64_t u = bitsOf(s);
  const uint64_t e = u >> 52;
  if (e - 1 >= 2046) return false;  // not positive, normal and finite
  const int64_t E = static_cast<int64_t>(e) - 1023;
  const uint64_t m = u & kMantissa;
  if ((E & 1) != 0 ? m < kLogEdge : m > kMantissa - kLogEdge) return false;
  k = (E + 1) >> 1;
  return true;
}

inline int64_t roundedHalfLog2(double s) {
  int64_t k;
  if (exponentRule(s, k)) return k;
  const uint64_t u = bitsOf(s);
  if (u == 0 || (u >> 52) >= 2047) {
    // Zero, +infinity, NaN or a negative s: sqrt and log make the quotient
    // infinite or NaN (log(0) is -infinity, log(+infinity) is +infinity).
    return std::numeric_limits<int64_t>::min();
  }
  // Next to a rounding boundary, or subnormal: the library decides.
  return stopExponent(s);
}

// The integer escape value (escapeCount) of a stop with s and n left.
inline int64_t escapeInteger(double s, int64_t n) { return escapeCount(n, roundedHalfLog2(s)); }

// The two doubles around the exact square of a, when a * a = p is in the
// range of the product test: pow returns one of them (it is off by far less
// than an ulp).
inline bool squareBracket(double a, double p, double& lo, double& hi) {
  if (!(p >= kMinSquare && p < kMaxSquare) || (bitsOf(p) & kMantissa) == 0) return false;
  const double err = productError(a, p);
  const double other = err > 0.0 ? fromBits(bitsOf(p) + 1) : fromBits(bitsOf(p) - 1);
  lo = err == 0.0 ? p : std::min(p, other);
  hi = err == 0.0 ? p : std::max(p, other);
  return true;
}

// The squares pa and pb of one vector lane where the product test left one
// or both open (openA, openB). A lane that stops at this test for either
// neighbour of each open square, with the same stop exponent, has the same
// escape value whichever pow gives: then the lower neighbours serve and pow
// is not called. n is the lane's budget left.
inline void settleSquares(double a, double b, bool openA, bool openB, int64_t n, double& pa,
                          double& pb) {
  double loA = pa, hiA = pa, loB = pb, hiB = pb;
  if ((n <= 1 || pa + pb >= 3.9) && (!openA || squareBracket(a, pa, loA, hiA)) &&
      (!openB || squareBracket(b, pb, loB, hiB))) {
    const double sLo = loA + loB;
    const double sHi = hiA + hiB;
    int64_t kLo = 0;
    int64_t kHi = 1;
    if ((sLo >= 4.0 || n <= 1) && exponentRule(sLo, kLo) && exponentRule(sHi, kHi) && kLo == kHi) {
      pa = loA;
      pb = loB;
      return;
    }
  }
  if (openA) pa = powSquareRare(a);
  if (openB) pb = powSquareRare(b);
}

struct Stop {
  double s;
  int64_t n;
};

// Once a point's orbit returns to an earlier point (equal as doubles), it
// repeats from there for ever: the squares, and so every later s and stop
// test, depend on |a| and |b| only, and equal points have equal successors
// (up to the sign of a zero, which no square sees). A point that has come back
// after p steps without stopping never escapes; it stops at n == 1 with the s
// it has (n - 1) mod p steps on, so n can be cut to 1 + (n - 1) mod p. Cycles
// are found with Brent's method: the orbit is compared with a saved point that
// moves on after 1, 2, 4, 8 ... steps.
inline int64_t cutBudget(int64_t n, int64_t period) { return n > 1 ? 1 + (n - 1) % period : n; }

// The iteration of escapeValue with its squares from powSquare. A NaN s can
// only come from a NaN coordinate, and then every later s is NaN too: the
// plain loop would run on to n == 1 and stop there, so it stops at once.
inline Stop iterate(double a, double b, double cX, double cY, int64_t n) {
  double savedA = std::numeric_limits<double>::quiet_NaN();
  double savedB = savedA;
  int64_t since = 0;
  int64_t power = 1;
  for (;;) {
    const double pa = powSquare(a);
    const double pb = powSquare(b);
    const double s = pa + pb;
    if (s >= 4.0 || n <= 1) return {s, n};
    if (std::isnan(s)) return {s, 1};
    const double na = stepReal(pa, pb, cX);
    const double nb = stepImag(a, b, cY);
    a = na;
    b = nb;
    n = n - 1;
    ++since;
    if (a == savedA && b == savedB) n = cutBudget(n, since);
    if (since == power) {
      savedA = a;
      savedB = b;
      since = 0;
      power = power < (int64_t{1} << 40) ? 2 * power : power;
    }
  }
}

// ------------------------------------------------------------------ pixels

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

// The cache entry of escape value w (at or beyond 2 * size when w has none).
inline uint64_t cacheIndex(int64_t w, int64_t low, int64_t size) {
  const uint64_t index = static_cast<uint64_t>(platform::wrapSub(w, low));
  if (index < static_cast<uint64_t>(size)) return index;
  constexpr int64_t kHalfTurn = std::numeric_limits<int64_t>::min();
  return static_cast<uint64_t>(platform::wrapSub(w, platform::wrapAdd(low, kHalfTurn))) +
         static_cast<uint64_t>(size);
}

// Frames up to this size keep a0 per column and b0 per row.
constexpr int64_t kMaxTabledSide = int64_t{1} << 22;

// Slots are worked in pieces of at most this many, each with its start
// points and stops in per-thread buffers.
constexpr int64_t kPiece = 8192;

// Per-thread buffers of one piece: the start points (with room for a full
// vector load past the end), the stops by position, and the stops in the
// order the lanes finish (with their positions).
struct PieceBuffers {
  std::vector<double> a0, b0, s, doneS;
  std::vector<int64_t> n, doneN, doneAt;
  void reserve(size_t count) {
    const size_t room = count + 8;
    if (a0.size() < room) {
      for (auto* v : {&a0, &b0, &s, &doneS}) v->resize(room);
      for (auto* v : {&n, &doneN, &doneAt}) v->resize(room);
    }
  }
};

// The stop of every start point of a piece, into s and n by position, where a
// NaN s has already been given the n == 1 that the plain loop would reach.
using StopsFn = void (*)(PieceBuffers& piece, int64_t count, double cX, double cY,
                         int64_t maxIter);

void scalarStops(PieceBuffers& piece, int64_t count, double cX, double cY, int64_t maxIter) {
  for (int64_t k = 0; k < count; ++k) {
    const Stop stop = iterate(piece.a0[k], piece.b0[k], cX, cY, maxIter);
    piece.s[k] = stop.s;
    piece.n[k] = stop.n;
  }
}

#if QUENVAR_FAST_X86

// ------------------------------------------------------------------ AVX-512
//
// Eight start points at a time, one per lane. A lane that stops stores its
// result and takes the next start point at once (an expanding load), so lanes
// stay busy whatever the escape times are. A square that cannot be shown to
// be pow's result is replaced by pow's, lane by lane.

#define QUENVAR_AVX512 __attribute__((target("avx512f")))

QUENVAR_AVX512 void avx512Stops(PieceBuffers& piece, int64_t count, double cXs, double cYs,
                                int64_t maxIter) {
  const double* a0 = piece.a0.data();
  const double* b0 = piece.b0.data();
  double* doneS = piece.doneS.data();
  int64_t* doneN = piece.doneN.data();
  int64_t* doneAt = piece.doneAt.data();
  int64_t done = 0;
  const __m512d cX = _mm512_set1_pd(cXs);
  const __m512d cY = _mm512_set1_pd(cYs);
  const __m512d four = _mm512_set1_pd(4.0);
  const __m512d zeroBelow = _mm512_set1_pd(kZeroSquareBelow);
  const __m512d low = _mm512_set1_pd(kMinSquare);
  const __m512d small = _mm512_set1_pd(kSmallSquare);
  const __m512d high = _mm512_set1_pd(kMaxSquare);
  const __m512d ulpScale = _mm512_set1_pd(kSafeUlps * 0x1p-52);
  const __m512d ulpScaleSmall = _mm512_set1_pd(kSafeUlpsSmall * 0x1p-52);
  const __m512i expBits = _mm512_set1_epi64(static_cast<int64_t>(kExponentBits));
  const __m512i mant = _mm512_set1_epi64(static_cast<int64_t>(kMantissa));
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i budget = _mm512_set1_epi64(maxIter);
  const __m512i iota = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);

  int64_t next = count < 8 ? count : 8;
  __mmask8 active = static_cast<__mmask8>((1u << next) - 1);
  __m512d A = _mm512_maskz_loadu_pd(active, a0);
  __m512d B = _mm512_maskz_loadu_pd(active, b0);
  __m512i N = budget;
  __m512i index = iota;
  // Brent's cycle search per lane: the saved point, the steps since it was
  // saved and the steps after which it moves on.
  const __m512d nan = _mm512_set1_pd(std::numeric_limits<double>::quiet_NaN());
  const __m512i zeroI = _mm512_setzero_si512();
  __m512d savedA = nan;
  __m512d savedB = nan;
  __m512i since = zeroI;
  __m512i power = one;

  while (active != 0) {
    __m512d P = _mm512_mul_pd(A, A);
    __m512d Q = _mm512_mul_pd(B, B);
    // |a * a - p| below the safe fraction of p's ulp, p in [2^-960, 2^64) and
    // not a power of two; or |a| below 2^-540.
    const __m512d pErr = _mm512_abs_pd(_mm512_fmsub_pd(A, A, P));
    const __m512d qErr = _mm512_abs_pd(_mm512_fmsub_pd(B, B, Q));
    const __m512d pLimit = _mm512_mul_pd(
        _mm512_castsi512_pd(_mm512_and_epi64(_mm512_castpd_si512(P), expBits)),
        _mm512_mask_mov_pd(ulpScale, _mm512_cmp_pd_mask(P, small, _CMP_LT_OQ), ulpScaleSmall));
    const __m512d qLimit = _mm512_mul_pd(
        _mm512_castsi512_pd(_mm512_and_epi64(_mm512_castpd_si512(Q), expBits)),
        _mm512_mask_mov_pd(ulpScale, _mm512_cmp_pd_mask(Q, small, _CMP_LT_OQ), ulpScaleSmall));
    __mmask8 pOk = _mm512_test_epi64_mask(_mm512_castpd_si512(P), mant);
    __mmask8 qOk = _mm512_test_epi64_mask(_mm512_castpd_si512(Q), mant);
    pOk = _mm512_mask_cmp_pd_mask(pOk, P, low, _CMP_GE_OQ);
    qOk = _mm512_mask_cmp_pd_mask(qOk, Q, low, _CMP_GE_OQ);
    pOk = _mm512_mask_cmp_pd_mask(pOk, P, high, _CMP_LT_OQ);
    qOk = _mm512_mask_cmp_pd_mask(qOk, Q, high, _CMP_LT_OQ);
    pOk = _mm512_mask_cmp_pd_mask(pOk, pErr, pLimit, _CMP_LT_OQ);
    qOk = _mm512_mask_cmp_pd_mask(qOk, qErr, qLimit, _CMP_LT_OQ);
    pOk |= _mm512_cmp_pd_mask(_mm512_abs_pd(A), zeroBelow, _CMP_LT_OQ);
    qOk |= _mm512_cmp_pd_mask(_mm512_abs_pd(B), zeroBelow, _CMP_LT_OQ);
    const unsigned pBad = active & ~static_cast<unsigned>(pOk);
    const unsigned qBad = active & ~static_cast<unsigned>(qOk);
    if ((pBad | qBad) != 0) {
      alignas(64) double ta[8], tb[8], tp[8], tq[8];
      alignas(64) int64_t tn[8];
      _mm512_store_pd(ta, A);
      _mm512_store_pd(tb, B);
      _mm512_store_pd(tp, P);
      _mm512_store_pd(tq, Q);
      _mm512_store_si512(tn, N);
      for (unsigned m = pBad | qBad; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        settleSquares(ta[i], tb[i], (pBad >> i & 1) != 0, (qBad >> i & 1) != 0, tn[i], tp[i], tq[i]);
        const __mmask8 lane = static_cast<__mmask8>(1u << i);
        P = _mm512_mask_broadcastsd_pd(P, lane, _mm_set_sd(tp[i]));
        Q = _mm512_mask_broadcastsd_pd(Q, lane, _mm_set_sd(tq[i]));
      }
    }
    const __m512d S = _mm512_add_pd(P, Q);
    __mmask8 stop = _mm512_mask_cmp_pd_mask(active, S, four, _CMP_GE_OQ);
    stop |= _mm512_mask_cmp_pd_mask(active, S, S, _CMP_UNORD_Q);
    stop |= _mm512_mask_cmple_epi64_mask(active, N, one);
    // One step for every lane (stepReal and stepImag, lane by lane; the
    // frame tests hold the lanes to them); the lanes that stopped are
    // replaced below.
    __m512d nextA = _mm512_add_pd(_mm512_sub_pd(P, Q), cX);
    __m512d nextB = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(A, A), B), cY);
    __m512i nextN = _mm512_sub_epi64(N, one);
    since = _mm512_add_epi64(since, one);
    const __mmask8 back = _mm512_mask_cmp_pd_mask(
        _mm512_mask_cmp_pd_mask(active & ~stop, nextA, savedA, _CMP_EQ_OQ), nextB, savedB,
        _CMP_EQ_OQ);
    if (back != 0) {
      alignas(64) int64_t tn[8];
      alignas(64) int64_t ts[8];
      _mm512_store_si512(tn, nextN);
      _mm512_store_si512(ts, since);
      for (unsigned m = back; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        nextN = _mm512_mask_set1_epi64(nextN, static_cast<__mmask8>(1u << i), cutBudget(tn[i], ts[i]));
      }
    }
    const __mmask8 move = _mm512_cmpeq_epi64_mask(since, power);
    savedA = _mm512_mask_mov_pd(savedA, move, nextA);
    savedB = _mm512_mask_mov_pd(savedB, move, nextB);
    since = _mm512_mask_mov_epi64(since, move, zeroI);
    power = _mm512_mask_add_epi64(power, move, power, power);  // 2^62 steps are out of reach
    if (stop != 0) {
      // A NaN s stops where the plain loop would: at n == 1.
      const __mmask8 nanLong = _mm512_mask_cmp_pd_mask(stop, S, S, _CMP_UNORD_Q) &
                               _mm512_cmpgt_epi64_mask(N, one);
      _mm512_storeu_pd(doneS + done, _mm512_maskz_compress_pd(stop, S));
      _mm512_storeu_si512(doneN + done,
                          _mm512_maskz_compress_epi64(stop, _mm512_mask_mov_epi64(N, nanLong, one)));
      _mm512_storeu_si512(doneAt + done, _mm512_maskz_compress_epi64(stop, index));
      done += __builtin_popcount(stop);
      unsigned refill = stop;
      const int64_t left = count - next;
      while (__builtin_popcount(refill) > left) refill &= ~(1u << (31 - __builtin_clz(refill)));
      const __mmask8 r = static_cast<__mmask8>(refill);
      nextA = _mm512_mask_expand_pd(nextA, r, _mm512_loadu_pd(a0 + next));
      nextB = _mm512_mask_expand_pd(nextB, r, _mm512_loadu_pd(b0 + next));
      nextN = _mm512_mask_mov_epi64(nextN, r, budget);
      index = _mm512_mask_expand_epi64(index, r, _mm512_add_epi64(_mm512_set1_epi64(next), iota));
      savedA = _mm512_mask_mov_pd(savedA, r, nan);
      savedB = _mm512_mask_mov_pd(savedB, r, nan);
      since = _mm512_mask_mov_epi64(since, r, zeroI);
      power = _mm512_mask_mov_epi64(power, r, one);
      next += __builtin_popcount(refill);
      active &= static_cast<__mmask8>(~(stop & ~refill));
    }
    A = nextA;
    B = nextB;
    N = nextN;
  }
  for (int64_t t = 0; t < done; ++t) {
    piece.s[static_cast<size_t>(doneAt[t])] = doneS[t];
    piece.n[static_cast<size_t>(doneAt[t])] = doneN[t];
  }
}

// ------------------------------------------------------------------ AVX2
//
// The same scheme on four lanes, refilled through small arrays.

#define QUENVAR_AVX2 __attribute__((target("avx2,fma")))

QUENVAR_AVX2 void avx2Stops(PieceBuffers& piece, int64_t count, double cXs, double cYs,
                            int64_t maxIter) {
  const double* a0 = piece.a0.data();
  const double* b0 = piece.b0.data();
  double* sOut = piece.s.data();
  int64_t* nOut = piece.n.data();
  const __m256d cX = _mm256_set1_pd(cXs);
  const __m256d cY = _mm256_set1_pd(cYs);
  const __m256d four = _mm256_set1_pd(4.0);
  const __m256d zeroBelow = _mm256_set1_pd(kZeroSquareBelow);
  const __m256d low = _mm256_set1_pd(kMinSquare);
  const __m256d small = _mm256_set1_pd(kSmallSquare);
  const __m256d high = _mm256_set1_pd(kMaxSquare);
  const __m256d ulpScale = _mm256_set1_pd(kSafeUlps * 0x1p-52);
  const __m256d ulpScaleSmall = _mm256_set1_pd(kSafeUlpsSmall * 0x1p-52);
  const __m256d expBits =
      _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<int64_t>(kExponentBits)));
  const __m256d absBits = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  const __m256i mant = _mm256_set1_epi64x(static_cast<int64_t>(kMantissa));
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i zeroI = _mm256_setzero_si256();

  alignas(32) double la[4], lb[4], ls[4];
  alignas(32) int64_t ln[4];
  int64_t lindex[4] = {0, 0, 0, 0};
  unsigned active = 0;
  int64_t next = 0;
  for (int i = 0; i < 4; ++i) {
    la[i] = lb[i] = 0.0;
    ln[i] = maxIter;
    if (next < count) {
      la[i] = a0[next];
      lb[i] = b0[next];
      lindex[i] = next++;
      active |= 1u << i;
    }
  }
  __m256d A = _mm256_load_pd(la);
  __m256d B = _mm256_load_pd(lb);
  __m256i N = _mm256_load_si256(reinterpret_cast<const __m256i*>(ln));
  // Brent's cycle search per lane, as in the AVX-512 path.
  const __m256d nan = _mm256_set1_pd(std::numeric_limits<double>::quiet_NaN());
  __m256d savedA = nan;
  __m256d savedB = nan;
  __m256i since = zeroI;
  __m256i power = one;

  while (active != 0) {
    __m256d P = _mm256_mul_pd(A, A);
    __m256d Q = _mm256_mul_pd(B, B);
    const __m256d pErr = _mm256_and_pd(_mm256_fmsub_pd(A, A, P), absBits);
    const __m256d qErr = _mm256_and_pd(_mm256_fmsub_pd(B, B, Q), absBits);
    const __m256d pLimit = _mm256_mul_pd(
        _mm256_and_pd(P, expBits),
        _mm256_blendv_pd(ulpScale, ulpScaleSmall, _mm256_cmp_pd(P, small, _CMP_LT_OQ)));
    const __m256d qLimit = _mm256_mul_pd(
        _mm256_and_pd(Q, expBits),
        _mm256_blendv_pd(ulpScale, ulpScaleSmall, _mm256_cmp_pd(Q, small, _CMP_LT_OQ)));
    const __m256d pMantZero = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(P), mant), zeroI));
    const __m256d qMantZero = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(Q), mant), zeroI));
    const __m256d pOk = _mm256_or_pd(
        _mm256_andnot_pd(pMantZero,
                         _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(P, low, _CMP_GE_OQ),
                                                     _mm256_cmp_pd(P, high, _CMP_LT_OQ)),
                                       _mm256_cmp_pd(pErr, pLimit, _CMP_LT_OQ))),
        _mm256_cmp_pd(_mm256_and_pd(A, absBits), zeroBelow, _CMP_LT_OQ));
    const __m256d qOk = _mm256_or_pd(
        _mm256_andnot_pd(qMantZero,
                         _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(Q, low, _CMP_GE_OQ),
                                                     _mm256_cmp_pd(Q, high, _CMP_LT_OQ)),
                                       _mm256_cmp_pd(qErr, qLimit, _CMP_LT_OQ))),
        _mm256_cmp_pd(_mm256_and_pd(B, absBits), zeroBelow, _CMP_LT_OQ));
    const unsigned pBad = active & ~static_cast<unsigned>(_mm256_movemask_pd(pOk));
    const unsigned qBad = active & ~static_cast<unsigned>(_mm256_movemask_pd(qOk));
    if ((pBad | qBad) != 0) {
      alignas(32) double ta[4], tb[4], tp[4], tq[4];
      _mm256_store_pd(ta, A);
      _mm256_store_pd(tb, B);
      _mm256_store_pd(tp, P);
      _mm256_store_pd(tq, Q);
      alignas(32) int64_t tn[4];
      _mm256_store_si256(reinterpret_cast<__m256i*>(tn), N);
      for (unsigned m = pBad | qBad; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        settleSquares(ta[i], tb[i], (pBad >> i & 1) != 0, (qBad >> i & 1) != 0, tn[i], tp[i], tq[i]);
      }
      P = _mm256_load_pd(tp);
      Q = _mm256_load_pd(tq);
    }
    const __m256d S = _mm256_add_pd(P, Q);
    const __m256d stopV = _mm256_or_pd(
        _mm256_or_pd(_mm256_cmp_pd(S, four, _CMP_GE_OQ), _mm256_cmp_pd(S, S, _CMP_UNORD_Q)),
        _mm256_castsi256_pd(_mm256_xor_si256(_mm256_cmpgt_epi64(N, one), _mm256_set1_epi64x(-1))));
    const unsigned stop = active & static_cast<unsigned>(_mm256_movemask_pd(stopV));
    // stepReal and stepImag, lane by lane (the frame tests hold the lanes to them).
    const __m256d nextA = _mm256_add_pd(_mm256_sub_pd(P, Q), cX);
    const __m256d nextB = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(A, A), B), cY);
    __m256i nextN = _mm256_sub_epi64(N, one);
    since = _mm256_add_epi64(since, one);
    const unsigned back =
        active & ~stop &
        static_cast<unsigned>(_mm256_movemask_pd(_mm256_and_pd(
            _mm256_cmp_pd(nextA, savedA, _CMP_EQ_OQ), _mm256_cmp_pd(nextB, savedB, _CMP_EQ_OQ))));
    if (back != 0) {
      alignas(32) int64_t tn[4];
      alignas(32) int64_t ts[4];
      _mm256_store_si256(reinterpret_cast<__m256i*>(tn), nextN);
      _mm256_store_si256(reinterpret_cast<__m256i*>(ts), since);
      for (unsigned m = back; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        tn[i] = cutBudget(tn[i], ts[i]);
      }
      nextN = _mm256_load_si256(reinterpret_cast<const __m256i*>(tn));
    }
    const __m256i move = _mm256_cmpeq_epi64(since, power);
    savedA = _mm256_blendv_pd(savedA, nextA, _mm256_castsi256_pd(move));
    savedB = _mm256_blendv_pd(savedB, nextB, _mm256_castsi256_pd(move));
    since = _mm256_andnot_si256(move, since);
    power = _mm256_add_epi64(power, _mm256_and_si256(move, power));  // 2^62 steps are out of reach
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
      sOut[lindex[i]] = ls[i];
      nOut[lindex[i]] = (std::isnan(ls[i]) && ln[i] > 1) ? 1 : ln[i];
    }
    _mm256_store_pd(la, nextA);
    _mm256_store_pd(lb, nextB);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ln), nextN);
    for (unsigned m = stop; m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      if (next >= count) {
        active &= ~(1u << i);
        continue;
      }
      la[i] = a0[next];
      lb[i] = b0[next];
      ln[i] = maxIter;
      lindex[i] = next++;
    }
    // Refilled lanes start a fresh cycle search.
    const __m256i fresh = _mm256_cmpgt_epi64(
        _mm256_and_si256(_mm256_set1_epi64x(stop), _mm256_set_epi64x(8, 4, 2, 1)), zeroI);
    savedA = _mm256_blendv_pd(savedA, nan, _mm256_castsi256_pd(fresh));
    savedB = _mm256_blendv_pd(savedB, nan, _mm256_castsi256_pd(fresh));
    since = _mm256_andnot_si256(fresh, since);
    power = _mm256_blendv_epi8(power, one, fresh);
    A = _mm256_load_pd(la);
    B = _mm256_load_pd(lb);
    N = _mm256_load_si256(reinterpret_cast<const __m256i*>(ln));
  }
}

#endif  // QUENVAR_FAST_X86

StopsFn stopsFor(KernelPath path) {
  switch (path) {
#if QUENVAR_FAST_X86
    case KernelPath::Avx512:
      return avx512Stops;
    case KernelPath::Avx2:
      return avx2Stops;
#endif
    default:
      return scalarStops;
  }
}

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
      __builtin_cpu_init();  // harmless when done; needed if called before main
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case KernelPath::Avx512:
      __builtin_cpu_init();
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
      hue_(frameHue(j.frame)) {
  if (j.maxIter <= kMaxCachedBudget && j.maxIter >= -kMaxCachedBudget) {
    const int64_t lowestN = j.maxIter < 1 ? j.maxIter : 1;
    cacheLow_ = lowestN - kCacheMargin;
    cacheSize_ = j.maxIter + kCacheMargin - cacheLow_ + 1;
    cache_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(2 * cacheSize_));
  }
  if (j.width > 0 && j.height > 0 && j.width <= kMaxTabledSide && j.height <= kMaxTabledSide) {
    // The start point as juliaPixel forms it, once per column and once per row.
    columnA_.resize(static_cast<size_t>(j.width));
    rowB_.resize(static_cast<size_t>(j.height));
    for (int64_t x = 0; x < j.width; ++x) {
      columnA_[static_cast<size_t>(x)] = startReal(x, j.width, j.zoom);
    }
    for (int64_t y = 0; y < j.height; ++y) {
      rowB_[static_cast<size_t>(y)] = startImag(y, j.height, j.zoom);
    }
  }
}

FrameKernel::~FrameKernel() = default;

platform::RgbPixel FrameKernel::colourOf(int64_t w) const {
  const uint64_t index = cacheIndex(w, cacheLow_, cacheSize_);
  if (index < 2 * static_cast<uint64_t>(cacheSize_)) {
    std::atomic<uint32_t>& entry = cache_[index];
    const uint32_t c = entry.load(std::memory_order_relaxed);
    if ((c & kFilled) != 0) return unpack(c);
    const platform::RgbPixel p = escapeColour(hue_, j_.sat, platform::toDouble(w));
    entry.store(pack(p), std::memory_order_relaxed);
    return p;
  }
  return escapeColour(hue_, j_.sat, platform::toDouble(w));
}

void FrameKernel::startPoints(int64_t firstSlot, int64_t endSlot, double* a0, double* b0) const {
  const int64_t height = j_.height;
  int64_t x = firstSlot / height;
  int64_t y = firstSlot % height;
  // Tables exist only for sides up to 2^22, so the product cannot overflow.
  if (!columnA_.empty() && firstSlot >= 0 && endSlot <= j_.width * height) {
    for (int64_t k = 0; k < endSlot - firstSlot; ++k) {
      a0[k] = columnA_[static_cast<size_t>(x)];
      b0[k] = rowB_[static_cast<size_t>(y)];
      if (++y == height) {
        y = 0;
        ++x;
      }
    }
    return;
  }
  for (int64_t k = 0; k < endSlot - firstSlot; ++k) {
    a0[k] = startReal(x, j_.width, j_.zoom);
    b0[k] = startImag(y, height, j_.zoom);
    if (++y == height) {
      y = 0;
      ++x;
    }
  }
}

void FrameKernel::pixels(int64_t firstSlot, int64_t endSlot, platform::RgbPixel* out) const {
  if (firstSlot >= endSlot || j_.height <= 0) return;
  thread_local PieceBuffers buffers;
  const StopsFn stops = stopsFor(path_);
  for (int64_t begin = firstSlot; begin < endSlot; begin += kPiece) {
    const int64_t count = std::min(kPiece, endSlot - begin);
    buffers.reserve(static_cast<size_t>(count));
    startPoints(begin, begin + count, buffers.a0.data(), buffers.b0.data());
    stops(buffers, count, j_.cX, j_.cY, j_.maxIter);
    colourPiece(buffers.s.data(), buffers.n.data(), count, out + (begin - firstSlot));
  }
}

void FrameKernel::colourPiece(const double* s, const int64_t* n, int64_t count,
                              platform::RgbPixel* o) const {
  // Straight from the cache when filled, else through colourOf.
  const uint64_t size = 2 * static_cast<uint64_t>(cacheSize_);
  for (int64_t k = 0; k < count; ++k) {
    const int64_t w = escapeInteger(s[k], n[k]);
    const uint64_t index = cacheIndex(w, cacheLow_, cacheSize_);
    const uint32_t c = index < size ? cache_[index].load(std::memory_order_relaxed) : 0;
    o[k] = (c & kFilled) != 0 ? unpack(c) : colourOf(w);
  }
}

void FrameKernel::rowPixels(int64_t y, int64_t firstColumn, int64_t endColumn,
                            platform::RgbPixel* out) const {
  if (firstColumn >= endColumn) return;
  thread_local PieceBuffers buffers;
  const StopsFn stops = stopsFor(path_);
  // The same start points as startPoints gives, taken along the row.
  const double b0 =
      rowB_.empty() ? startImag(y, j_.height, j_.zoom) : rowB_[static_cast<size_t>(y)];
  for (int64_t begin = firstColumn; begin < endColumn; begin += kPiece) {
    const int64_t count = std::min(kPiece, endColumn - begin);
    buffers.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
      const int64_t x = begin + k;
      buffers.a0[k] = columnA_.empty() ? startReal(x, j_.width, j_.zoom)
                                       : columnA_[static_cast<size_t>(x)];
      buffers.b0[k] = b0;
    }
    stops(buffers, count, j_.cX, j_.cY, j_.maxIter);
    colourPiece(buffers.s.data(), buffers.n.data(), count, out + (begin - firstColumn));
  }
}

}  // namespace quenvar::frames
