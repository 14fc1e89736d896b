#include <quenvar/platform/toplevel.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include <quenvar/platform/error.h>
#include <quenvar/platform/file.h>
#include <quenvar/platform/parallel.h>

namespace quenvar::platform {
namespace {

const char* kUsage =
    "Run-time options (on the command line or in QUENVAR_OPTIONS, separated by blanks;\n"
    "the command line wins):\n"
    "  --threads=N   compute with N threads in all, the main thread included (default 1)\n"
    "  --threads     one thread per processor this process may run on\n"
    "  --help        show this text and exit\n";

bool parsePositive(const std::string& text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1) return false;
  value = v;
  return true;
}

// Flushes standard output; a failure (full disk, closed pipe) is an error.
void flushStdout() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int err = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
    // Part of the error line, which users' scripts match: keep it byte for byte.
    throw Error(ioErrorText("<stdout>", "hFlush", err));
  }
}

}  // namespace

int usableProcessorCount() {
  // The affinity mask, as nproc counts it: a cpuset, taskset or a batch
  // scheduler may leave the process fewer processors than the machine has.
  // The kernel refuses a mask smaller than its own (EINVAL), so grow it.
  for (int cpus = 1024; cpus <= (1 << 22); cpus *= 2) {
    std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus),
                                                         [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    if (sched_getaffinity(0, size, set.get()) == 0) return std::max(1, CPU_COUNT_S(size, set.get()));
    if (errno != EINVAL) break;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<std::string> splitOptionText(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

RuntimeOptions parseRuntimeOptions(const std::vector<std::string>& args) {
  RuntimeOptions options;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '-') continue;  // the programs take no arguments of their own
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--threads") {
      options.threads = usableProcessorCount();
    } else if (arg.rfind("--threads=", 0) == 0) {
      std::string value = arg.substr(10);
      if (!parsePositive(value, options.threads)) {
        throw Error("bad value for run-time option --threads: \"" + value +
                    "\" (a whole number from 1 expected)");
      }
    } else {
      throw Error("unknown run-time option " + arg + " (--help lists them)");
    }
  }
  return options;
}

std::string programName(const char* argv0) {
  std::string path = argv0 ? argv0 : "";
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int runMain(int argc, char** argv, const std::function<void()>& body) {
  const std::string name = programName(argc > 0 ? argv[0] : "");
  // A closed pipe on standard output should be an error with a message, not
  // a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  auto fail = [&](const std::string& text) {
    try {
      flushStdout();
    } catch (const Error&) {
      // The original error is the one worth reporting.
    }
    // "<program>: <text>" and the newline: the error line users' scripts
    // match; keep it byte for byte.
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stderr);
    return 1;
  };
  try {
    std::vector<std::string> args;
    if (const char* env = std::getenv("QUENVAR_OPTIONS")) args = splitOptionText(env);
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    RuntimeOptions options = parseRuntimeOptions(args);
    if (options.help) {
      std::fputs(kUsage, stdout);
      flushStdout();
      return 0;
    }
    setThreadCount(options.threads);
    body();
    flushStdout();
    return 0;
  } catch (const UserError& e) {
    // Part of the error line, which users' scripts match: keep it byte for byte.
    return fail(std::string("user error (") + e.what() + ")");
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unknown error");
  }
}

}  // namespace quenvar::platform
