// julia-frames: renders the animation into out/frame%05d.png. The only
// arguments are the run-time options (--threads=N, --threads, --help), also
// read from QUENVAR_OPTIONS.
#include "frames/Main.h"
#include <quenvar/platform/toplevel.h>

int main(int argc, char** argv) {
  return quenvar::platform::runMain(argc, argv, [] { quenvar::frames::mainSections(); });
}
