// Prints what Paths_Quenvar reports, one "<what> <value>" line each.
#include <quenvar/Paths_Quenvar.h>

#include <cstdio>

int main() {
  namespace paths = quenvar::Paths_Quenvar;
  // Even a string returned by value lives until the end of the full expression, so c_str() stays
  // valid throughout the printf call.
  std::printf("version %s\n", paths::version().c_str());
  std::printf("bindir %s\n", paths::getBinDir().c_str());
  std::printf("libdir %s\n", paths::getLibDir().c_str());
  std::printf("dynlibdir %s\n", paths::getDynLibDir().c_str());
  std::printf("datadir %s\n", paths::getDataDir().c_str());
  std::printf("libexecdir %s\n", paths::getLibexecDir().c_str());
  std::printf("sysconfdir %s\n", paths::getSysconfDir().c_str());
  // Only this query takes an argument; the program prints the result without opening it.
  std::printf("datafile %s\n", paths::getDataFileName("palette.txt").c_str());
  return 0;
}
