// The entry of julia-stills: run-time options, then the module's main under
// the top-level handler ("julia-stills: <error>", status 1).
#include "platform/toplevel.h"
#include "src/Main.h"

int main(int argc, char** argv) {
  return platform::runMain(argc, argv, [] { quenvar::main(); });
}
