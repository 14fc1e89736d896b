// The fast frame kernel: the same escape values and pixel colours as
// escapeValue and pixelAt, bit for bit, at a fraction of the cost.
//
// Nearly all the time of the plain kernel goes into the C library's
// pow(x, 2.0). The rounded product x * x is the correctly rounded square;
// the library's result is within a small fraction of an ulp of the exact
// square, so wherever the exact error of the product (from an error-free
// product) lies well inside half an ulp, both round to the same double. Only
// near a rounding midpoint, or for values outside the range where that bound
// was measured, is pow called. The rounded log2 |z| at the stop follows from
// the exponent of s except next to its rounding boundaries, and a frame's
// colour depends only on the integer escape value, so colours are cached per
// frame. An orbit that comes back to an earlier point repeats for ever, so
// its budget is cut to the steps that still matter. The iteration runs in
// vector lanes (AVX-512 or AVX2, chosen at run time) with a portable scalar
// path beside them.
//
// What it shares with the plain kernel -- the start point, the step of the
// iteration, log 2, the stop exponent, the escape count and the colour of an
// escape value -- it takes from the formulas in frames/Fractal.h rather than
// writing them again; only the vector lanes spell the step out, and the frame
// tests compare every lane path with pixelAt.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frames/Fractal.h"
#include <quenvar/platform/image.h>

namespace quenvar::frames {

// fastEscapeValue, fastSquare and fastStopExponent are not called by the
// programme: they expose the kernel's scalar pieces to the tests, which hold
// each to its plain form.

// Equal to escapeValue for every argument, NaN and infinities included.
double fastEscapeValue(double a0, double b0, double cX, double cY, int64_t maxIter);

// The building blocks, each equal to the library form it replaces:
// pixelSquare(a), bit for bit (the library is called only where the product
// a * a cannot be shown to be its result) ...
double fastSquare(double a);
// ... and stopExponent(s), mostly from the exponent of s alone.
int64_t fastStopExponent(double s);

// The instruction sets the frame kernel can run on.
enum class KernelPath { Scalar, Avx2, Avx512 };

// Whether this processor can run the path (Scalar always can).
bool kernelPathSupported(KernelPath path);

// The widest supported path, the one the frame kernel uses.
KernelPath bestKernelPath();

const char* kernelPathName(KernelPath path);

// The pixels of one frame, computed in column-major slots (slot
// x * height + y is pixel (x, y)), equal to pixelAt at every slot. Build one
// per frame and call pixels() from any number of threads at once.
class FrameKernel {
 public:
  explicit FrameKernel(const Julia& j, KernelPath path = bestKernelPath());
  ~FrameKernel();
  FrameKernel(const FrameKernel&) = delete;
  FrameKernel& operator=(const FrameKernel&) = delete;

  // Writes pixelAt of slots [firstSlot, endSlot) to out[0 .. endSlot - firstSlot),
  // where 0 <= firstSlot and endSlot <= width * height.
  void pixels(int64_t firstSlot, int64_t endSlot, platform::RgbPixel* out) const;

  // The same pixels in row order: pixelAt of (x, y) for x = firstColumn ..
  // endColumn - 1 of row y to out[0 .. endColumn - firstColumn), where
  // 0 <= y < height and 0 <= firstColumn <= endColumn <= width.
  void rowPixels(int64_t y, int64_t firstColumn, int64_t endColumn, platform::RgbPixel* out) const;

  // The colour of integer escape value w, escapeColour of the frame's hue and
  // saturation and double(w), cached for the values a frame can produce.
  platform::RgbPixel colourOf(int64_t w) const;

 private:
  // The start points (a0, b0) of slots [firstSlot, endSlot), as juliaPixel
  // forms them.
  void startPoints(int64_t firstSlot, int64_t endSlot, double* a0, double* b0) const;

  // The colours of count stops (s, n) of a piece.
  void colourPiece(const double* s, const int64_t* n, int64_t count, platform::RgbPixel* out) const;

  Julia j_;
  KernelPath path_;
  double hue_;
  // a0 of every column and b0 of every row, for frames of sensible size.
  std::vector<double> columnA_;
  std::vector<double> rowB_;
  // Colour cache: slots [0, cacheSize_) for w - cacheLow_, the next
  // cacheSize_ for w - cacheLow_ - 2^63 (the escape values of a NaN, zero or
  // infinite s). An entry holds the packed colour with bit 24 set once
  // filled, by whichever thread needs it first (all would store the same).
  int64_t cacheLow_ = 0;
  int64_t cacheSize_ = 0;
  std::unique_ptr<std::atomic<uint32_t>[]> cache_;
};

}  // namespace quenvar::frames
