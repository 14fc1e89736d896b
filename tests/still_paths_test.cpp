// The generated Paths_Quenvar: the version and the configured directories,
// each overridable from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <quenvar/Paths_Quenvar.h>

namespace paths = quenvar::Paths_Quenvar;

// One loop drives the getters through function pointers. Each must read the environment at call
// time: within one process it has to return the configured default, then the override, then an
// empty string.
TEST(StillPaths, VersionAndDirectories) {
  EXPECT_EQ("0.1.0.0", paths::version());
  struct Case {
    const char* variable;
    std::string configured;
    std::string (*get)();
  };
  // The dynamic library directory falls back to the same place as the library directory, while the
  // data and libexec defaults end in "/quenvar".
  const std::vector<Case> cases = {
      {"Quenvar_bindir", QUENVAR_FULL_BINDIR, paths::getBinDir},
      {"Quenvar_libdir", QUENVAR_FULL_LIBDIR, paths::getLibDir},
      {"Quenvar_dynlibdir", QUENVAR_FULL_LIBDIR, paths::getDynLibDir},
      {"Quenvar_datadir", QUENVAR_FULL_DATADIR "/quenvar", paths::getDataDir},
      {"Quenvar_libexecdir", QUENVAR_FULL_LIBEXECDIR "/quenvar", paths::getLibexecDir},
      {"Quenvar_sysconfdir", QUENVAR_FULL_SYSCONFDIR, paths::getSysconfDir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    ::unsetenv(c.variable);
    EXPECT_EQ(c.configured, c.get());
    ::setenv(c.variable, "/elsewhere/x", 1);
    EXPECT_EQ("/elsewhere/x", c.get());
    // Set but empty still overrides.
    ::setenv(c.variable, "", 1);
    EXPECT_EQ("", c.get());
    ::unsetenv(c.variable);
  }
  ::setenv("Quenvar_datadir", "/data", 1);
  // The file name is appended with one slash to the data directory in force, so an override moves
  // the data files too.
  EXPECT_EQ("/data/pictures/a.png", paths::getDataFileName("pictures/a.png"));
  ::unsetenv("Quenvar_datadir");
}
