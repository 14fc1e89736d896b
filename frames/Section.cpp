#include "frames/Section.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frames/DrawBitmap.h"
#include "frames/FastKernel.h"
#include <quenvar/platform/error.h>
#include <quenvar/platform/file.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/numtext.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/png.h>
#include <quenvar/platform/wrap.h>

namespace quenvar::frames {

using platform::wrapAdd;
using platform::wrapSub;

// ---------------------------------------------------------------- Options

std::string showOptions(const Options& o, int precedence) {
  using platform::formatBool;
  using platform::formatDouble;
  using platform::formatInt;
  return platform::showRecord("Options",
                              {{"frame", formatInt(o.frame)},
                               {"out", formatInt(o.out)},
                               {"depth", formatInt(o.depth)},
                               {"zoom", formatDouble(o.zoom)},
                               {"zoomStep", formatDouble(o.zoomStep)},
                               {"cXstep", formatDouble(o.cXstep)},
                               {"cYstep", formatDouble(o.cYstep)},
                               {"saturation", formatDouble(o.saturation)},
                               {"kick", formatBool(o.kick)},
                               {"circles", formatInt(o.circles)},
                               {"cFrames", formatInt(o.cFrames)}},
                              precedence);
}

std::string showOptionsList(const std::vector<Options>& list) {
  return platform::showList(list, [](const Options& o) { return showOptions(o, 0); });
}

// ---------------------------------------------------------------- beat lists

namespace {

// base + round(k * factor) for k = 0 .. lastK; k runs through doubles, and the
// product is rounded once to double before the tie-to-even rounding.
std::vector<int64_t> kickList(int64_t base, double lastK) {
  std::vector<int64_t> list;
  for (double k = 0.0; !(k > lastK + 0.5); k += 1.0) {
    list.push_back(wrapAdd(base, platform::roundToInt64(k * 27.690177678640108)));
  }
  return list;
}

// Bar lists: (k * 13.845088839320054) * 4.0, two roundings in that order.
std::vector<int64_t> barList(double lastK) {
  std::vector<int64_t> list;
  for (double k = 0.0; !(k > lastK + 0.5); k += 1.0) {
    double product = (k * 13.845088839320054) * 4.0;
    list.push_back(wrapAdd(554, platform::roundToInt64(product)));
  }
  return list;
}

}  // namespace

const std::vector<int64_t>& kickFramesEarly() {
  static const std::vector<int64_t> list = kickList(554, 7421.0);
  return list;
}

const std::vector<int64_t>& kickFramesLate() {
  static const std::vector<int64_t> list = kickList(7643, 10000.0);
  return list;
}

const std::vector<int64_t>& barFramesEarly() {
  static const std::vector<int64_t> list = barList(7421.0);
  return list;
}

const std::vector<int64_t>& barFramesLate() {
  static const std::vector<int64_t> list = barList(100000.0);
  return list;
}

bool isMember(const std::vector<int64_t>& list, int64_t frame) {
  return std::binary_search(list.begin(), list.end(), frame);
}

bool isKickFrame(bool kick, int64_t f) {
  // With kick off, the list in force is the one-element list {-1}.
  if (!kick) return f == -1;
  return isMember(f < firstLateFrame ? kickFramesEarly() : kickFramesLate(), f);
}

bool isBarFrame(int64_t f) {
  return isMember(f < firstLateFrame ? barFramesEarly() : barFramesLate(), f);
}

// ---------------------------------------------------------------- advance

Options nextOptions(const Options& o) {
  const int64_t f = o.frame;
  const bool kickFrame = isKickFrame(o.kick, f);

  Options n = o;
  n.frame = wrapAdd(f, 1);
  n.depth = kickFrame ? wrapAdd(o.depth, 1) : o.depth;
  if (o.zoom > 2.0) {
    n.zoom = 0.0;
  } else if (kickFrame) {
    n.zoom = o.zoom + (o.zoomStep * 10.0);
  } else {
    n.zoom = o.zoom + o.zoomStep;
  }
  if (o.circles == 0) {
    n.cFrames = 0;
  } else if (o.cFrames != 0) {
    n.cFrames = wrapSub(o.cFrames, 1);
  } else {
    n.cFrames = isBarFrame(f) ? 18 : 0;
  }
  n.circles = n.cFrames == 18 ? wrapSub(o.circles, 1) : o.circles;
  return n;
}

Julia juliaOfOptions(const Options& o) {
  const double t = static_cast<double>(o.frame);
  Julia j{};
  j.height = 720;
  j.width = 1280;
  j.zoom = o.zoom;
  j.cX = std::sin((-t) * o.cXstep);
  j.cY = std::sin((-t) * o.cYstep);
  j.maxIter = o.depth;
  j.frame = o.frame;
  j.sat = o.saturation;
  return j;
}

// ---------------------------------------------------------------- one frame

// The frame files' names, which users' scripts look for: keep them byte for byte.
std::string formatFrameName(int64_t frame) {
  return "out/frame" + platform::formatPadded(frame, 5) + ".png";
}

platform::RgbPixel invertPixel(platform::RgbPixel colour, bool flag) {
  if (!flag) return colour;
  return {static_cast<uint8_t>(255 - colour.red), static_cast<uint8_t>(255 - colour.green),
          static_cast<uint8_t>(255 - colour.blue)};
}

int64_t ringRadius(int64_t width, int64_t burstStep) {
  const double q = (static_cast<double>(width) * static_cast<double>(burstStep)) / 12.0;
  return wrapAdd(platform::roundToInt64(q), 1);
}

namespace {

// Pixels per parallel task: a handful of columns, enough to outweigh the
// scheduling and few enough to balance uneven escape times.
constexpr int64_t kPixelChunk = 4096;

// Floored division by a positive divisor.
int64_t floorDiv(int64_t v, int64_t d) { return (v - platform::floorMod(v, d)) / d; }

}  // namespace

std::vector<platform::RgbPixel> framePixelColours(const Julia& j) {
  const int64_t width = j.width;
  const int64_t height = j.height;
  if (width <= 0 || height <= 0) return {};
  platform::imageByteCount(width, height);  // refuses sizes whose product wraps
  const int64_t n = width * height;
  std::vector<platform::RgbPixel> colours(static_cast<size_t>(n));
  // The fast kernel: pixelAt at every slot, bit for bit.
  const FrameKernel kernel(j);
  platform::parallelFor(n, kPixelChunk, [&](int64_t begin, int64_t end) {
    kernel.pixels(begin, end, colours.data() + begin);
  });
  return colours;
}

int64_t ringThickness(int64_t width) { return floorDiv(width, 12); }

RowColours fastRowColours(const Julia& j) {
  auto kernel = std::make_shared<const FrameKernel>(j);
  const int64_t width = j.width;
  return [kernel, width](int64_t y, platform::RgbPixel* row) {
    kernel->rowPixels(y, 0, width, row);
  };
}

RowColours plainRowColours(const Julia& j) {
  return [j](int64_t y, platform::RgbPixel* row) {
    for (int64_t x = 0; x < j.width; ++x) row[x] = pixelAt(j, x, y);
  };
}

namespace {

// Rows per piece of pixel work: small, so that deflate starts soon after the
// frame does and the last pieces of a heavy frame end close together; the
// hand-over of a piece costs far less than its pixels.
constexpr int64_t kBandRows = 2;

// Writes frames one after another on the main thread: the pool computes the
// rows in bands from the top while this thread inverts the ring pixels of
// each finished band and deflates it. The scanlines and the zlib state are
// kept from frame to frame, so a frame of a size met before allocates
// nothing large.
class FrameWriter {
 public:
  // The PNG file of the frame as pieces, valid until the next frame.
  platform::BytePieces encode(const Julia& j, int64_t burstStep, bool burstActive,
                              const FrameColours& colours) {
    const int64_t width = j.width;
    const int64_t height = j.height;
    // Sizes first: a bad size fails before any pixel work.
    platform::imageByteCount(width, height);
    png_.begin(width, height);

    const size_t stride = static_cast<size_t>(width) * 3 + 1;
    if (scan_.size() < stride * static_cast<size_t>(height)) scan_.resize(stride * static_cast<size_t>(height));
    uint8_t* scan = scan_.data();
    for (int64_t y = 0; y < height; ++y) scan[static_cast<size_t>(y) * stride] = 0;  // filter type 0

    const RowColours rows = colours(j);
    const int64_t bands = (height + kBandRows - 1) / kBandRows;
    platform::OrderedChunks work(bands, [&](int64_t band) {
      thread_local std::vector<platform::RgbPixel> row;
      row.resize(static_cast<size_t>(width));
      const int64_t end = std::min(height, (band + 1) * kBandRows);
      for (int64_t y = band * kBandRows; y < end; ++y) {
        rows(y, row.data());
        std::memcpy(scan + static_cast<size_t>(y) * stride + 1, row.data(), stride - 1);
      }
    });

    // The ring flags while the pool starts on the first bands.
    std::vector<uint8_t> flags;
    if (burstActive) {
      flags = ringPoints(width, height, ringRadius(width, burstStep), ringThickness(width));
    }
    for (int64_t band = 0; band < bands; ++band) {
      work.wait(band);
      const int64_t first = band * kBandRows;
      const int64_t end = std::min(height, first + kBandRows);
      if (!flags.empty()) invertRings(flags, width, height, first, end, stride);
      png_.add(scan + static_cast<size_t>(first) * stride, static_cast<size_t>(end - first) * stride);
    }
    const auto pieces = png_.finish();
    return platform::BytePieces(pieces.begin(), pieces.end());
  }

 private:
  // invertPixel of every pixel of rows [first, end) with its ring flag (the
  // flags are column by column).
  void invertRings(const std::vector<uint8_t>& flags, int64_t width, int64_t height,
                   int64_t first, int64_t end, size_t stride) {
    for (int64_t y = first; y < end; ++y) {
      uint8_t* p = scan_.data() + static_cast<size_t>(y) * stride + 1;
      for (int64_t x = 0; x < width; ++x, p += 3) {
        const bool flag = flags[static_cast<size_t>(x * height + y)] != 0;
        const platform::RgbPixel c = invertPixel({p[0], p[1], p[2]}, flag);
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
      }
    }
  }

  platform::PngEncoder png_;
  std::vector<uint8_t> scan_;
};

// The main thread's writer; frames never overlap.
FrameWriter& frameWriter() {
  static FrameWriter writer;
  return writer;
}

}  // namespace

std::vector<uint8_t> frameBytes(const Julia& j, int64_t burstStep, bool burstActive,
                                const FrameColours& colours) {
  return platform::joinPieces(frameWriter().encode(j, burstStep, burstActive, colours));
}

void renderFrameWith(const Julia& j, int64_t frame, int64_t burstStep, bool burstActive,
                     const FrameColours& colours) {
  platform::writeBinaryFilePieces(formatFrameName(frame), [&] {
    return frameWriter().encode(j, burstStep, burstActive, colours);
  });
  // Buffered, not flushed line by line; the top-level handler flushes standard
  // output at the end and reports a failed flush. A write that already fails
  // here stops the programme rather than rendering on without its output.
  if (!burstActive) return;
  errno = 0;
  // "yes" and the "hPutStr" label are part of the program's output, which
  // users' scripts match: keep them byte for byte.
  if (std::fputs("yes\n", stdout) == EOF) {
    const int err = errno != 0 ? errno : EIO;
    throw platform::Error(platform::ioErrorText("<stdout>", "hPutStr", err));
  }
}

void renderFrame(const Julia& j, int64_t frame, int64_t burstStep, bool burstActive) {
  renderFrameWith(j, frame, burstStep, burstActive, fastRowColours);
}

// ---------------------------------------------------------------- sections

Options runSection(Options o, const FrameAction& action) {
  if (o.frame >= o.out) {
    throw platform::Error("runSection: frame " + platform::formatInt(o.frame) +
                          " is not below out " + platform::formatInt(o.out) +
                          ", so the section would never end");
  }
  for (;;) {
    action(juliaOfOptions(o), o.frame, wrapSub(18, o.cFrames), o.cFrames != 0);
    if (wrapAdd(o.frame, 1) == o.out) return o;
    o = nextOptions(o);
  }
}

Options runFirstSection(const FrameAction& action) { return runSection(defaultOptions, action); }

Options sectionStart(int k, const Options& o) {
  Options s = o;
  switch (k) {
    case 1:
      s.out = 554, s.cXstep = 0.0001, s.cYstep = 0.001;
      break;
    case 2:
      s.out = 4098, s.kick = true;
      break;
    case 3:
      s.out = 4541, s.zoomStep = 0.0005, s.cXstep = 0.00015, s.cYstep = 0.0015;
      break;
    case 4:
      s.out = 5427, s.zoom = 0.5, s.zoomStep = 0.0007, s.cXstep = 0.0002, s.cYstep = 0.002,
      s.saturation = 1.0 / 7.0, s.circles = 8, s.cFrames = 24;
      break;
    case 5:
      s.out = 5856, s.zoom = 0.5, s.zoomStep = 0.001, s.cXstep = 0.00025, s.cYstep = 0.0025,
      s.saturation = 2.0 / 7.0;
      break;
    case 6:
      s.out = 7421;
      break;
    case 7:
      s.out = 7643, s.zoomStep = 0.0001, s.kick = false;
      break;
    case 8:
      s.out = 8086, s.zoomStep = 0.001, s.kick = true;
      break;
    case 9:
      s.out = 8972, s.zoom = 0.5, s.zoomStep = 0.0012, s.cXstep = 0.0003, s.cYstep = 0.003,
      s.saturation = 3.0 / 7.0;
      break;
    case 10:
      s.out = 9858, s.zoom = 0.5, s.zoomStep = 0.0015, s.cXstep = 0.00035, s.cYstep = 0.0035,
      s.saturation = 4.0 / 7.0;
      break;
    case 11:
      s.out = 10744, s.zoom = 0.5, s.zoomStep = 0.0017, s.cXstep = 0.0004, s.cYstep = 0.004,
      s.saturation = 5.0 / 7.0;
      break;
    case 12:
      s.out = 11187, s.zoom = 0.5, s.zoomStep = 0.0017, s.cXstep = 0.0004, s.cYstep = 0.004,
      s.saturation = 6.0 / 7.0;
      break;
    case 13:
      s.out = 13402, s.zoom = 0.06, s.zoomStep = 0.004, s.cXstep = 0.0008, s.cYstep = 0.008,
      s.saturation = 1.0;
      break;
    case 14:
      s.out = 14122, s.zoomStep = -0.0005, s.cXstep = 0.0, s.cYstep = 0.0, s.saturation = 0.0,
      s.kick = false, s.circles = 0, s.cFrames = 0;
      break;
    default:
      throw platform::Error("sectionSteps: no section " + platform::formatInt(k) +
                            " (the steps are 1 to 14)");
  }
  return s;
}

Options sectionSteps(int k, const Options& o, const FrameAction& action) {
  return runSection(sectionStart(k, o), action);
}

}  // namespace quenvar::frames
