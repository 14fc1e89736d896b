// Shows one of the still renderer's presets in a window:
//   show-preset julNum1Red
//   show-preset getJulNumBasicRed 3
// Escape or closing the window ends it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <quenvar/platform/error.h>
#include <quenvar/platform/toplevel.h>
#include <quenvar/Main.h>
#include <quenvar/Show.h>

using namespace quenvar;  // for platform::

namespace {

// Called from inside the chosen preset's function, so presets without a count never ask for one.
int64_t countArgument(int argc, char** argv, const std::string& preset) {
  if (argc < 3) throw platform::Error(preset + " needs an iteration count");
  try {
    size_t used = 0;
    long long n = std::stoll(argv[2], &used);
    // stoll stops at the first character it cannot use, so "3x" gives 3 with used = 1 of 2 and is
    // refused. Text that is no number, or one out of range, throws and ends in the same message
    // below.
    if (used == std::string(argv[2]).size()) return n;
  } catch (const std::exception&) {
  }
  throw platform::Error(std::string("bad iteration count ") + argv[2]);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::runMain(argc, argv, [&] {
    using namespace quenvar;
    // Each entry only wraps its call, so no fractal is built until one is chosen.
    const std::map<std::string, std::function<void()>> presets = {
        {"julNum1Red", [] { showFractal(julNum1Red()); }},
        {"julNum2Red", [] { showFractal(julNum2Red()); }},
        {"julNum1Col", [] { showFractal(julNum1Col()); }},
        {"julNum2Col", [] { showFractal(julNum2Col()); }},
        {"julSteps1Col", [] { showFractal(julSteps1Col()); }},
        {"julSteps2Col", [] { showFractal(julSteps2Col()); }},
        {"julSteps1Red", [] { showFractal(julSteps1Red()); }},
        {"julSteps2Red", [] { showFractal(julSteps2Red()); }},
        {"getJulNumBasicRed",
         [&] { showFractal(getJulNumBasicRed(countArgument(argc, argv, "getJulNumBasicRed"))); }},
        {"getJulNumBasicCol",
         [&] { showFractal(getJulNumBasicCol(countArgument(argc, argv, "getJulNumBasicCol"))); }},
    };
    std::string known;
    // The map is sorted, so the list in the messages is alphabetical and follows the table by
    // itself.
    for (const auto& [name, show] : presets) known += (known.empty() ? "" : ", ") + name;
    // Must come before argv[1] is used as a key.
    if (argc < 2) throw platform::Error("usage: show-preset <preset> [count]; presets: " + known);
    auto preset = presets.find(argv[1]);
    if (preset == presets.end()) {
      throw platform::Error(std::string("unknown preset ") + argv[1] + "; presets: " + known);
    }
    preset->second();
  });
}
