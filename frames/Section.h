// The animation state and the frame loop of julia-frames: the Options record,
// the beat lists that time the kick and bar reactions, writing one frame, and
// the sections of the programme.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frames/Fractal.h"
#include <quenvar/platform/image.h>

namespace quenvar::frames {

// One frame of the animation. Values are immutable by convention: a changed
// state is a new record (a copy with some fields replaced).
struct Options {
  int64_t frame = 0;      // number of the frame the record describes
  int64_t out = 0;        // end of the section, exclusive
  int64_t depth = 0;      // iteration budget per pixel
  double zoom = 0.0;
  double zoomStep = 0.0;
  double cXstep = 0.0;    // cX = sin(-frame * cXstep)
  double cYstep = 0.0;    // cY = sin(-frame * cYstep)
  double saturation = 0.0;
  bool kick = false;      // whether kick frames exist at all
  int64_t circles = 0;    // ring bursts still to start
  int64_t cFrames = 0;    // frames left of the running burst, 0 when none

  // Field by field in declaration order with IEEE comparison of the doubles:
  // 0.0 equals -0.0 and a NaN equals nothing, itself included.
  friend bool operator==(const Options&, const Options&) = default;
};

inline constexpr Options defaultOptions{
    .frame = 0, .out = 111, .depth = 10, .zoom = 0.3, .zoomStep = 0.0001,
    .cXstep = 0.0, .cYstep = 0.0, .saturation = 0.0, .kick = false,
    .circles = 0, .cFrames = 0};

// "Options {frame = 0, ...}", in parentheses at a precedence of 11 or more.
std::string showOptions(const Options& o, int precedence = 0);
// "[a,b]" with every record at precedence 0.
std::string showOptionsList(const std::vector<Options>& list);

// The beat lists, built once on first use (safe from any thread) and shared
// for the rest of the run. Strictly ascending.
const std::vector<int64_t>& kickFramesEarly();
const std::vector<int64_t>& kickFramesLate();
const std::vector<int64_t>& barFramesEarly();
const std::vector<int64_t>& barFramesLate();

// Whether frame is an element of a strictly ascending list.
bool isMember(const std::vector<int64_t>& list, int64_t frame);

// The frames from which the late beat lists are in force.
inline constexpr int64_t firstLateFrame = 7422;

// Whether frame f counts as a kick frame (only when kick is on) or as a bar
// frame, with the list in force for f.
bool isKickFrame(bool kick, int64_t f);
bool isBarFrame(int64_t f);

// The options of the frame after o.
Options nextOptions(const Options& o);

// The frame record of o: 1280 x 720, cX and cY computed here once per frame.
Julia juliaOfOptions(const Options& o);

// "out/frame%05d.png".
std::string formatFrameName(int64_t frame);

// Flag set: the colour inverted channel by channel; clear: unchanged.
platform::RgbPixel invertPixel(platform::RgbPixel colour, bool flag);

// Innermost radius of the burst rings of a frame burstStep frames into a
// burst: round(width * burstStep / 12) + 1.
int64_t ringRadius(int64_t width, int64_t burstStep);

// The colour of every pixel of the record, column by column: slot
// x * height + y holds pixelAt(j, x, y), computed on the parallel pool. The
// frame writer takes its colours row by row instead (fastRowColours); this
// whole-table form is kept for the benchmarks and the tests.
std::vector<platform::RgbPixel> framePixelColours(const Julia& j);

// The thickness of the burst rings of a frame: width / 12, rounded down.
int64_t ringThickness(int64_t width);

// Fills row y of a frame: the colours of (0, y) .. (width - 1, y). Called
// from any thread, for different rows at once.
using RowColours = std::function<void(int64_t y, platform::RgbPixel* row)>;

// Where a frame's colours come from: the row source for a record.
using FrameColours = std::function<RowColours(const Julia&)>;

// The fast kernel's rows (what julia-frames uses) ...
RowColours fastRowColours(const Julia& j);
// ... and pixelAt for every pixel, the plain form to compare with.
RowColours plainRowColours(const Julia& j);

// The PNG bytes of a frame, the burst rings inverted when burstActive, from
// the frame writer julia-frames uses.
std::vector<uint8_t> frameBytes(const Julia& j, int64_t burstStep, bool burstActive,
                                const FrameColours& colours = fastRowColours);

// renderFrame with the colours from another source.
void renderFrameWith(const Julia& j, int64_t frame, int64_t burstStep, bool burstActive,
                     const FrameColours& colours);

// Writes out/frame%05d.png for the record (the file is opened before anything
// of the frame is computed) and, on a burst frame, prints "yes" once the file
// is closed.
void renderFrame(const Julia& j, int64_t frame, int64_t burstStep, bool burstActive);

// What the loop does with each frame: (record, frame, burstStep, burstActive).
using FrameAction = std::function<void(const Julia&, int64_t, int64_t, bool)>;

// Renders the frames o.frame .. o.out - 1 and returns the options of the last
// one, not advanced. Refuses options whose frame is not below out.
Options runSection(Options o, const FrameAction& action = renderFrame);

// runSection from defaultOptions: frames 0 to 110.
Options runFirstSection(const FrameAction& action = renderFrame);

// The options section k (1 .. 14) starts from: o with that section's fields
// replaced.
Options sectionStart(int k, const Options& o);

// Section k run from the previous section's result.
Options sectionSteps(int k, const Options& o, const FrameAction& action = renderFrame);

inline constexpr int sectionCount = 14;  // steps after the first section

}  // namespace quenvar::frames
