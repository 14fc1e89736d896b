// The entry of julia-stills: run-time options, then the module's main under
// the top-level handler ("julia-stills: <error>", status 1).
#include <quenvar/platform/toplevel.h>
#include <quenvar/Main.h>

int main(int argc, char** argv) {
  return quenvar::platform::runMain(argc, argv, [] { quenvar::main(); });
}
