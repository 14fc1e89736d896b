// Program start-up and the one top-level handler: run-time options from the
// command line and QUENVAR_OPTIONS, then the program's main operation; an
// escaping error is printed as "<program>: <text>" and gives exit status 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quenvar::platform {

struct RuntimeOptions {
  int threads = 1;   // threads in all, the main thread included
  bool help = false;
};

// The processors this process may run on (its affinity mask, as nproc
// counts them), at least 1.
int usableProcessorCount();

// Parses the run-time options: "--threads=N" (N >= 1), "--threads" (one per
// processor this process may run on), "--help". Arguments not beginning with
// "-" are ignored; an unknown option or a malformed value throws
// platform::Error.
RuntimeOptions parseRuntimeOptions(const std::vector<std::string>& args);

// Splits QUENVAR_OPTIONS on blanks.
std::vector<std::string> splitOptionText(const std::string& text);

// The last component of the path the program was started under.
std::string programName(const char* argv0);

// Runs body under the handler and returns the exit status. Options come from
// QUENVAR_OPTIONS first, then the command line (which wins). Standard output
// is flushed at the end, also on the error path; a failure to write it is an
// error too.
int runMain(int argc, char** argv, const std::function<void()>& body);

}  // namespace quenvar::platform
