// Benchmarks of both renderers: the plain and the fast frame kernel side by
// side on representative frames of the programme, on one thread and on every
// processor; PNG encoding alone; the whole frame writer; the ring flags of a
// burst; the six stills of julia-stills. A summary of the ratios follows the
// usual table.
//
//   julia-bench                              everything (about a minute)
//   julia-bench --benchmark_filter=pixels/   one group
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/zlib_floor.h"
#include "frames/DrawBitmap.h"
#include "frames/FastKernel.h"
#include "frames/Fractal.h"
#include "frames/Main.h"
#include "frames/Section.h"
#include <quenvar/platform/image.h>
#include <quenvar/platform/parallel.h>
#include <quenvar/platform/png.h>
#include <quenvar/platform/toplevel.h>
#include <quenvar/Main.h>

using namespace quenvar;  // for platform:: and frames::

namespace {

using frames::Julia;
using platform::RgbPixel;

// Main and the reporter both derive their thread counts from this value, so the names registered
// and the names looked up agree. With one processor the second variant is left out, as its name
// would repeat the first.
const int kAllThreads = platform::usableProcessorCount();

// The arguments of one render as the section loop hands them out. The record is held by value, so
// it stays usable after the callback that delivered it has returned.
struct Sample {
  std::string name;
  int64_t frame;
  Julia record;
  int64_t burstStep;
  bool burstActive;
};

// Frames of the programme, their records taken from the real section loop.
std::vector<Sample> programmeSamples() {
  // The labels become parts of the benchmark names. Order matters too: main picks the burst frame
  // as the second entry, so a new frame must not be put before it.
  const std::vector<std::pair<std::string, int64_t>> wanted = {
      {"early-d10-f300", 300},
      {"burst-s4-f4600", 4600},
      {"deep-d466-f13390", 13390},
      {"deep-s14-d466-f13600", 13600},
      {"zoom0-f6559", 6559},
  };
  std::map<int64_t, Sample> records;
  // This walks the whole programme and keeps only the wanted frames. A frame number that comes up
  // twice overwrites its first record, so the sample matches the render that ends up in the file.
  frames::mainSections([&](const Julia& j, int64_t frame, int64_t burstStep, bool burstActive) {
    for (const auto& w : wanted) {
      if (w.second == frame) records.insert_or_assign(frame, Sample{w.first, frame, j, burstStep, burstActive});
    }
  });
  std::vector<Sample> samples;
  // The result follows the order of wanted, not that of the map. A frame number the programme does
  // not reach makes at() throw here, before anything is registered.
  for (const auto& w : wanted) samples.push_back(records.at(w.second));
  return samples;
}

// The plain kernel as the frame writer would use it: pixelAt per slot on the pool.
std::vector<RgbPixel> literalPixels(const Julia& j) {
  const int64_t height = j.height;
  const int64_t n = j.width * height;
  std::vector<RgbPixel> colours(static_cast<size_t>(n));
  // Slots run down the columns: with height 720, k = 1450 is column 2, row 10. Each slot depends
  // on k alone, so the split into ranges cannot change the result.
  platform::parallelFor(n, 4096, [&](int64_t begin, int64_t end) {
    for (int64_t k = begin; k < end; ++k) {
      colours[static_cast<size_t>(k)] = frames::pixelAt(j, k / height, k % height);
    }
  });
  return colours;
}

// Uses the fast kernel and no burst step, so the picture has neither ring nor inversion. main
// builds it before the run, which keeps the pixel work out of the encoding time.
platform::RgbImage imageOf(const Julia& j) {
  const std::vector<RgbPixel> colours = frames::framePixelColours(j);
  return platform::imageFromColumns(j.width, j.height,
                                    [&](int64_t k) { return colours[static_cast<size_t>(k)]; });
}

// Sets the pool size for one benchmark and goes back to one thread after it.
class Threads {
 public:
  // The destructor sets one thread and not the count found before, so a second object inside the
  // scope of a first would leave the rest of that scope on one thread.
  explicit Threads(int n) { platform::setThreadCount(n); }
  ~Threads() { platform::setThreadCount(1); }
};

// The colour table is allocated and freed inside the timed loop for both kernels, so that cost is
// the same on either side of the ratio.
void pixelsBenchmark(benchmark::State& state, const Julia& j, bool literal, int threads) {
  Threads pool(threads);
  for (auto _ : state) {
    std::vector<RgbPixel> colours = literal ? literalPixels(j) : frames::framePixelColours(j);
    benchmark::DoNotOptimize(colours.data());
  }
  // The library multiplies this by the iterations and divides by the measured time, which
  // UseRealTime makes wall time. A 1280 x 720 frame counts as 0.9216 per iteration.
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(j.width * j.height) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void encodeBenchmark(benchmark::State& state, const platform::RgbImage& image) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png = platform::encodeRgbPng(image);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

void renderFrameBenchmark(benchmark::State& state, const Julia& j, int64_t frame, int threads) {
  Threads pool(threads);
  // Burst step 0 and no active burst are passed even for the burst sample, so the time can be set
  // against encodeRgbPng, whose images are made without a burst as well.
  for (auto _ : state) frames::renderFrame(j, frame, 0, false);
}

// A burst frame without the file and the "yes" line (which would mix into
// the report): pixels, ring flags, inversion, image and encoding.
void burstFrameBytesBenchmark(benchmark::State& state, const Julia& j, int64_t burstStep,
                              int threads) {
  Threads pool(threads);
  for (auto _ : state) {
    std::vector<uint8_t> png = frames::frameBytes(j, burstStep, true);
    benchmark::DoNotOptimize(png.data());
  }
}

// Filling the row-major image from the column-major colour table, as the
// frame writer does it (one pass along each row), and the same in tiles of
// 32 x 32 pixels, to show what the table's layout costs.
void tableToImageBenchmark(benchmark::State& state, bool tiled) {
  constexpr int64_t width = 1280;
  constexpr int64_t height = 720;
  std::vector<RgbPixel> colours(static_cast<size_t>(width * height));
  for (size_t k = 0; k < colours.size(); ++k) {
    // A pattern made from the slot number, so no frame has to be rendered: slot 70000 becomes red
    // 112, green 17, blue 1.
    colours[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16)};
  }
  platform::RgbImage image = platform::allocateImage(width, height);
  for (auto _ : state) {
    uint8_t* data = image.data.data();
    // Untiled, the two outer loops run once each and the inner pair covers whole rows. Tiled,
    // there are 40 tiles across and 23 down, the last row of tiles only 16 pixels high, which is
    // why both ends are clamped.
    const int64_t tile = tiled ? 32 : height;
    for (int64_t y0 = 0; y0 < height; y0 += tile) {
      for (int64_t x0 = 0; x0 < width; x0 += (tiled ? tile : width)) {
        const int64_t x1 = tiled ? std::min(width, x0 + tile) : width;
        for (int64_t y = y0; y < std::min(height, y0 + tile); ++y) {
          uint8_t* out = data + 3 * (y * width + x0);
          for (int64_t x = x0; x < x1; ++x) {
            // Neighbouring pixels of a row lie 720 slots apart in the table, while out moves on by
            // three bytes. This stride is what the tiles are meant to soften.
            const RgbPixel& p = colours[static_cast<size_t>(x * height + y)];
            out[0] = p.red;
            out[1] = p.green;
            out[2] = p.blue;
            out += 3;
          }
        }
      }
    }
    benchmark::DoNotOptimize(data);
    // Makes the compiler treat the image bytes as read, so the stores of an iteration cannot be
    // dropped as dead.
    benchmark::ClobberMemory();
  }
}

// Consecutive frames of the programme through the real writer (renderFrame,
// files included), and in the same run zlib alone with the same parameters
// over the same scanlines, taken back out of each written file. Reports the
// writer's seconds as the time, zlib's and the ratio as counters.
struct Stretch {
  std::string name;
  // Both ends are included: 0 to 299 is 300 frames.
  int64_t first;
  int64_t last;
  int threads;
};

std::vector<Sample> stretchFrames(const Stretch& s) {
  // The map puts the frames in ascending order and keeps the last record of a number rendered more
  // than once, so each file is written and measured once per iteration. The names stay empty
  // because the writer benchmark does not use them.
  std::map<int64_t, Sample> records;
  frames::mainSections([&](const Julia& j, int64_t frame, int64_t burstStep, bool burstActive) {
    if (frame >= s.first && frame <= s.last) {
      records.insert_or_assign(frame, Sample{"", frame, j, burstStep, burstActive});
    }
  });
  std::vector<Sample> out;
  for (auto& [frame, sample] : records) out.push_back(sample);
  return out;
}

void writerAgainstZlibBenchmark(benchmark::State& state, const Stretch& s) {
  const std::vector<Sample> stretch = stretchFrames(s);
  Threads pool(s.threads);
  bench::ZlibAlone zlib;
  std::vector<uint8_t> deflated;
  double writerTotal = 0.0;
  double zlibTotal = 0.0;
  for (auto _ : state) {
    double writer = 0.0;
    double alone = 0.0;
    for (const Sample& f : stretch) {
      // Only renderFrame lies between the two clock readings. Reading the file back, inflating it
      // and deflating it again happen outside the writer's time.
      const auto start = std::chrono::steady_clock::now();
      frames::renderFrame(f.record, f.frame, f.burstStep, f.burstActive);
      writer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The name is relative, so this depends on the working directory set by ScratchDir. The file
      // must have been written in full when renderFrame returns.
      std::ifstream in(frames::formatFrameName(f.frame), std::ios::binary);
      const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), {}};
      // The IDAT data is joined, inflated to the filtered scanlines and deflated again, and only
      // the last step is timed. The buffer deflated is shared by all frames, so it seldom has to
      // be allocated anew.
      alone += zlib.deflateSeconds(bench::inflateAll(bench::idatStream(png)), deflated);
    }
    state.SetIterationTime(writer);
    writerTotal += writer;
    zlibTotal += alone;
  }
  state.counters["zlib_s"] = zlibTotal / static_cast<double>(state.iterations());
  state.counters["writer_s"] = writerTotal / static_cast<double>(state.iterations());
  // Taken from the totals and not as a mean of ratios per frame, so long frames weigh more: 3.0 s
  // of writer against 2.0 s of zlib gives 1.5.
  state.counters["ratio"] = writerTotal / zlibTotal;
  state.counters["frames"] = static_cast<double>(stretch.size());
}

void ringPointsBenchmark(benchmark::State& state, int64_t burstStep) {
  for (auto _ : state) {
    // The band width 1280 / 12 is 106 in integers. ringPoints halves it to 53 and walks the radii
    // from a - 53 to a + 53, 107 circles per call.
    std::vector<uint8_t> flags =
        frames::ringPoints(1280, 720, frames::ringRadius(1280, burstStep), 1280 / 12);
    benchmark::DoNotOptimize(flags.data());
  }
}

void stillBenchmark(benchmark::State& state, int64_t n) {
  // The preset is made once, outside the timed loop, so the time is that of savePngFractal alone.
  const quenvar::NumFractal f = quenvar::getJulNumBasicRed(n);
  for (auto _ : state) quenvar::savePngFractal(f);
}

// A scratch directory holding out/ and images/, the working directory of
// the benchmarks that write files; removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array, and
    // path_ may be set only after the call.
    char pattern[] = "/tmp/julia-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::create_directory(path_ + "/out");
    std::filesystem::create_directory(path_ + "/images");
    // Saved before the change of directory, since the destructor needs it to leave the scratch
    // directory before removing it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    // The overloads with an error code report failure without throwing, which matters in a
    // destructor. A failed clean-up is passed over silently.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

// The usual console table, then the ratios that matter side by side.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved report stays plain text.
  SideBySideReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // The library appends its settings to the registered name, with the time type after the
        // iteration count, so the suffixes must come off in this order.
        // ".../threads:1/iterations:1/manual_time" ends as ".../threads:1", the key that get() is
        // asked for.
        std::string name = run.benchmark_name();
        const std::string realTime = "/real_time";
        if (name.ends_with(realTime)) name.resize(name.size() - realTime.size());
        const std::string manualTime = "/manual_time";
        if (name.ends_with(manualTime)) name.resize(name.size() - manualTime.size());
        const std::string once = "/iterations:1";
        if (name.ends_with(once)) name.resize(name.size() - once.size());
        // The adjusted time is per iteration in the run's own unit. The multiplier is 1000 for
        // milliseconds, so 12.5 ms is stored as 0.0125. Repeated runs of one name overwrite each
        // other and the last one counts.
        seconds_[name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (name.starts_with("writerAgainstZlib/")) {
          auto counter = [&](const char* key) {
            auto it = run.counters.find(key);
            return it == run.counters.end() ? 0.0 : it->second.value;
          };
          char line[200];
          // 18 is the length of "writerAgainstZlib/", so the row starts with the stretch's name.
          std::snprintf(line, sizeof line, "%-36s %7.0f %11.2f %11.2f %8.2fx", name.substr(18).c_str(),
                        counter("frames"), counter("writer_s"), counter("zlib_s"), counter("ratio"));
          writerRows_.push_back(line);
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Runs after the last benchmark, when seconds_ is complete. Rows are collected first and a
  // heading is printed only if its table has rows, so a filtered run shows no empty tables.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::vector<std::string> kernelRows;
    std::vector<std::string> renderRows;
    char line[160];
    for (const std::string& frame : frames_) {
      for (int t : threadCounts()) {
        const std::string suffix = "/threads:" + std::to_string(t);
        const double plain = get("pixels/" + frame + "/plain" + suffix);
        const double fast = get("pixels/" + frame + "/fast" + suffix);
        // get() returns -1 for a benchmark that did not run, so a row needs both of its sides.
        // With plain at 0.5 s and fast at 0.02 s it reads 500.00, 20.00 and 25.0x.
        if (plain > 0 && fast > 0) {
          std::snprintf(line, sizeof line, "%-22s %8d %12.2f %12.2f %8.1fx", frame.c_str(), t,
                        plain * 1e3, fast * 1e3, plain / fast);
          kernelRows.push_back(line);
        }
        // Encoding is registered without a thread count, so the same figure stands against the
        // render time of every pool size.
        const double encode = get("encodeRgbPng/" + frame);
        const double render = get("renderFrame/" + frame + suffix);
        if (render > 0 && encode > 0) {
          std::snprintf(line, sizeof line, "%-22s %8d %12.2f %12.2f %8.2fx", frame.c_str(), t,
                        render * 1e3, encode * 1e3, render / encode);
          renderRows.push_back(line);
        }
      }
    }
    if (!kernelRows.empty()) {
      std::printf("\nPlain and fast kernel, whole 1280 x 720 frame (kernel: %s):\n",
                  frames::kernelPathName(frames::bestKernelPath()));
      std::printf("%-22s %8s %12s %12s %9s\n", "frame", "threads", "plain ms", "fast ms",
                  "speedup");
      for (const std::string& row : kernelRows) std::printf("%s\n", row.c_str());
    }
    if (!renderRows.empty()) {
      std::printf("\nWhole renderFrame against encodeRgbPng of the same frame:\n");
      std::printf("%-22s %8s %12s %12s %9s\n", "frame", "threads", "render ms", "encode ms",
                  "ratio");
      for (const std::string& row : renderRows) std::printf("%s\n", row.c_str());
    }
    finishWriterRows();
  }

  void finishWriterRows() const {
    if (writerRows_.empty()) return;
    std::printf("\nConsecutive frames through the frame writer against zlib alone on the same scanlines:\n");
    std::printf("%-36s %7s %11s %11s %9s\n", "stretch", "frames", "writer s", "zlib s", "ratio");
    for (const std::string& row : writerRows_) std::printf("%s\n", row.c_str());
  }

  // Must be given the sample names used at registration, before the run. Without them Finalize
  // finds no kernel or render rows.
  void setFrames(std::vector<std::string> frames) { frames_ = std::move(frames); }

 private:
  static std::vector<int> threadCounts() {
    return kAllThreads > 1 ? std::vector<int>{1, kAllThreads} : std::vector<int>{1};
  }
  double get(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? -1.0 : it->second;
  }
  std::map<std::string, double> seconds_;
  std::vector<std::string> frames_;
  std::vector<std::string> writerRows_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the flags it knows out of argv, so the check on the next line sees only what is left
  // over.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Must exist before any benchmark writes a file and live until the run is over, because the
  // output paths are relative to it.
  ScratchDir scratch;
  const std::vector<Sample> samples = programmeSamples();
  std::vector<int> threadCounts = {1};
  if (kAllThreads > 1) threadCounts.push_back(kAllThreads);

  std::vector<std::string> names;
  for (const Sample& s : samples) {
    names.push_back(s.name);
    for (int t : threadCounts) {
      for (bool literal : {true, false}) {
        // The reporter puts this name together again in Finalize. A change to its parts here must
        // be made there too, or the row vanishes from the summary.
        const std::string name =
            "pixels/" + s.name + (literal ? "/plain" : "/fast") + "/threads:" + std::to_string(t);
        benchmark::RegisterBenchmark(name.c_str(), pixelsBenchmark, s.record, literal, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  // The benchmarks hold references to these images and run only later. A map does not move its
  // elements when others are added, so the references stay valid.
  static std::map<std::string, platform::RgbImage> images;
  for (const Sample& s : samples) {
    images.emplace(s.name, imageOf(s.record));
    benchmark::RegisterBenchmark(("encodeRgbPng/" + s.name).c_str(), encodeBenchmark,
                                 std::cref(images.at(s.name)))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const Sample& s : samples) {
    for (int t : threadCounts) {
      benchmark::RegisterBenchmark(
          ("renderFrame/" + s.name + "/threads:" + std::to_string(t)).c_str(),
          renderFrameBenchmark, s.record, s.frame, t)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  const Sample& burst = samples[1];
  for (int t : threadCounts) {
    benchmark::RegisterBenchmark(("frameBytes/" + burst.name + "/burstStep:" +
                                  std::to_string(burst.burstStep) + "/threads:" + std::to_string(t))
                                     .c_str(),
                                 burstFrameBytesBenchmark, burst.record, burst.burstStep, t)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (bool tiled : {false, true}) {
    benchmark::RegisterBenchmark(tiled ? "tableToImage/tiled32" : "tableToImage/rows",
                                 tableToImageBenchmark, tiled)
        ->Unit(benchmark::kMillisecond);
  }
  // Registered by reference as well, hence static: the entries have to outlive this loop.
  static const std::vector<Stretch> stretches = {
      {"frames0-299", 0, 299, kAllThreads},
      {"s14-f13700-13759", 13700, 13759, kAllThreads},
      {"frames0-59", 0, 59, 1},
      {"s14-f13700-13709", 13700, 13709, 1},
  };
  // The time comes from SetIterationTime, not from the library's own clock. One iteration already
  // renders the whole stretch, so the count is fixed at 1.
  for (const Stretch& s : stretches) {
    benchmark::RegisterBenchmark(
        ("writerAgainstZlib/" + s.name + "/threads:" + std::to_string(s.threads)).c_str(),
        writerAgainstZlibBenchmark, std::cref(s))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  for (int64_t step : {0, 8, 17}) {
    benchmark::RegisterBenchmark(("ringPoints/burstStep:" + std::to_string(step)).c_str(),
                                 ringPointsBenchmark, step)
        ->Unit(benchmark::kMillisecond);
  }
  for (int64_t n = 1; n <= 6; ++n) {
    benchmark::RegisterBenchmark(("stills/savePngFractal/n:" + std::to_string(n)).c_str(),
                                 stillBenchmark, n)
        ->Unit(benchmark::kMillisecond);
  }

  SideBySideReporter reporter;
  // Has to come before the run, since Finalize is called from within RunSpecifiedBenchmarks.
  reporter.setFrames(names);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
