// julia-frames as a user runs it: in a temporary directory, the files decoded
// with libpng, exit status and the exact lines on both streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frames/Fractal.h"
#include "frames/Section.h"
#include <quenvar/platform/image.h>
#include <quenvar/platform/toplevel.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform:: and frames::

namespace {

using testutil::RunOptions;
using testutil::runProgram;
using testutil::RunResult;

const std::string kProgram = JULIA_FRAMES_PATH;

RunOptions in(const testutil::TempDir& dir, std::vector<std::string> env = {}) {
  RunOptions o;
  o.cwd = dir.path();
  o.env = std::move(env);
  if (o.env.empty()) o.unsetEnv = {"QUENVAR_OPTIONS"};
  return o;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A forked child whose standard error goes to a pipe; child() ends with _exit.
struct Child {
  pid_t pid = -1;
  int err = -1;  // the read end of the pipe
};
Child forkWithStderr(const std::function<void()>& child) {
  int errPipe[2];
  if (pipe(errPipe) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(errPipe[1], 2) < 0) _exit(99);
    close(errPipe[0]);
    child();
    _exit(98);
  }
  close(errPipe[1]);
  if (pid < 0) close(errPipe[0]);
  return pid < 0 ? Child{} : Child{pid, errPipe[0]};
}

// Everything until end of file; closes fd.
std::string readAll(int fd) {
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

// A run that meets a directory where frame 5 should go: frames 0 to 4 are
// written and the program stops with the open error of frame 5.
TEST(JuliaFrames, StopsAtTheFirstFrameThatCannotBeOpened) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir / "out/frame00005.png");
  const RunResult r = runProgram({kProgram}, in(dir));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "julia-frames: out/frame00005.png: openBinaryFile: inappropriate type (Is a "
            "directory)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(entries(dir / "out"),
            (std::vector<std::string>{"frame00000.png", "frame00001.png", "frame00002.png",
                                      "frame00003.png", "frame00004.png", "frame00005.png"}));

  frames::Options o = frames::defaultOptions;
  for (int64_t f = 0; f < 5; ++f, o = frames::nextOptions(o)) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const frames::Julia j = frames::juliaOfOptions(o);
    const testutil::DecodedPng png = testutil::decodePng(dir / frames::formatFrameName(f));
    ASSERT_EQ(png.width, 1280);
    ASSERT_EQ(png.height, 720);
    auto check = [&](int64_t x, int64_t y) {
      const platform::RgbPixel p = frames::pixelAt(j, x, y);
      ASSERT_EQ((platform::RgbPixel{png.r(x, y), png.g(x, y), png.b(x, y)}), p) << x << "," << y;
    };
    for (int64_t x = 0; x < 1280; ++x) check(x, 360);
    for (int64_t y = 0; y < 720; ++y) check(640, y);
    for (int64_t k = 0; k < 300; ++k) check((k * 389) % 1280, (k * 211) % 720);
  }

  // Eight threads, chosen through the environment, write the same bytes.
  testutil::TempDir dir8;
  std::filesystem::create_directories(dir8 / "out/frame00005.png");
  const RunResult r8 = runProgram({kProgram}, in(dir8, {"QUENVAR_OPTIONS=--threads=8"}));
  EXPECT_EQ(r8.status, 1);
  EXPECT_EQ(r8.err, r.err);
  for (int64_t f = 0; f < 5; ++f) {
    const std::string name = frames::formatFrameName(f);
    EXPECT_EQ(testutil::readFile(dir8 / name), testutil::readFile(dir / name)) << name;
  }
}

// A write that fails in the middle of the run (a full disk): the frames
// before it are complete, the program stops with the write error of that
// frame and renders nothing after it, on one thread as on several.
TEST(JuliaFrames, FullDiskStopsAtTheFrameThatCannotBeWritten) {
  for (const char* threads : {"--threads=1", "--threads=8"}) {
    SCOPED_TRACE(threads);
    testutil::TempDir dir;
    std::filesystem::create_directory(dir / "out");
    std::filesystem::create_symlink("/dev/full", dir / "out/frame00003.png");
    const RunResult r = runProgram({kProgram, threads}, in(dir));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "julia-frames: out/frame00003.png: hPutBuf: resource exhausted (No space left on "
              "device)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(dir / "out"), (std::vector<std::string>{"frame00000.png", "frame00001.png",
                                                               "frame00002.png", "frame00003.png"}));
    frames::Options o = frames::defaultOptions;
    for (int64_t f = 0; f < 3; ++f, o = frames::nextOptions(o)) {
      const testutil::DecodedPng png = testutil::decodePng(dir / frames::formatFrameName(f));
      ASSERT_EQ(png.width, 1280);
      const frames::Julia j = frames::juliaOfOptions(o);
      for (int64_t x = 0; x < 1280; x += 7) {
        ASSERT_EQ((platform::RgbPixel{png.r(x, 719), png.g(x, 719), png.b(x, 719)}),
                  frames::pixelAt(j, x, 719))
            << "frame " << f << " x " << x;
      }
    }
  }
}

// A process limit that lets fewer workers start than asked for: one clear
// line and status 1, not a hang or an abort. Runs as an unprivileged user,
// since the limit does not bind root; a hang is cut by the timeout and shows
// as a status other than 1.
TEST(JuliaFrames, WorkerThatCannotStartIsReported) {
  for (const char* tool : {"/usr/bin/prlimit", "/usr/bin/setpriv", "/usr/bin/timeout"}) {
    if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing";
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  for (const char* limit : {"--nproc=2", "--nproc=1"}) {
    SCOPED_TRACE(limit);
    testutil::TempDir dir;
    std::filesystem::create_directory(dir / "out");
    for (const std::string& d : {dir.path(), dir / "out"}) {
      std::filesystem::permissions(d, std::filesystem::perms::all);
    }
    // The leak checker of a sanitized build needs a thread of its own at exit,
    // which the limit refuses as well.
    RunOptions limited = in(dir, {"ASAN_OPTIONS=detect_leaks=0"});
    limited.unsetEnv = {"QUENVAR_OPTIONS"};
    const RunResult r = runProgram(
        {"/usr/bin/timeout", "-s", "KILL", "60", "/usr/bin/prlimit", limit, "/usr/bin/setpriv",
         "--reuid=65534", "--regid=65534", "--clear-groups", kProgram, "--threads=4"},
        limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "julia-frames: cannot start a worker thread: Resource temporarily unavailable\n");
    EXPECT_EQ(r.out, "");
    // The first frame's file was opened and is left empty, never reported written.
    EXPECT_EQ(entries(dir / "out"), (std::vector<std::string>{"frame00000.png"}));
    EXPECT_EQ(testutil::fileSize(dir / "out/frame00000.png"), 0);
  }
}

// "--threads" under a two-processor affinity mask runs two threads in all,
// the main thread and one worker, however many processors the machine has.
// They are counted once frame 1 arrives through a FIFO: frame 0 was computed
// on the pool and frame 1 has been opened. Frame 2 is a full device, which
// ends the run.
TEST(JuliaFrames, ThreadsStartsOneThreadPerAllowedProcessor) {
  const std::vector<int> cpus = testutil::allowedProcessors(2);
  if (cpus.empty()) GTEST_SKIP() << "fewer than two processors";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu : cpus) CPU_SET(cpu, &two);
  testutil::TempDir dir;
  std::filesystem::create_directory(dir / "out");
  ASSERT_EQ(mkfifo((dir / "out/frame00001.png").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/full", dir / "out/frame00002.png");
  const int fifo = open((dir / "out/frame00001.png").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  const Child child = forkWithStderr([&] {
    if (sched_setaffinity(0, sizeof two, &two) != 0 || chdir(dir.path().c_str()) != 0) return;
    unsetenv("QUENVAR_OPTIONS");
    execl(kProgram.c_str(), "julia-frames", "--threads", static_cast<char*>(nullptr));
  });
  ASSERT_GE(child.pid, 0);
  // A FIFO that no writer has opened yet reports nothing; the first bytes of
  // frame 1 come after its pixels.
  pollfd p{fifo, POLLIN, 0};
  int waited = 0;
  while (poll(&p, 1, 100) == 0 && waited++ < 1200) {
    if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) break;
  }
  ASSERT_TRUE(p.revents & POLLIN) << "frame 1 never came";
  size_t threads = 0;
  for ([[maybe_unused]] const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(child.pid) + "/task")) {
    ++threads;
  }
  // ThreadSanitizer starts a background thread of its own in the programs it
  // builds.
  EXPECT_EQ(threads, testutil::kThreadSanitizer ? 3u : 2u);
  // Take frame 1 whole, so that the program goes on to frame 2.
  fcntl(fifo, F_SETFL, 0);
  const std::string frame1 = readAll(fifo);
  const std::string err = readAll(child.err);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "julia-frames: out/frame00002.png: hPutBuf: resource exhausted (No space left on device)\n");
  EXPECT_EQ(frame1.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(testutil::decodePng(dir / "out/frame00000.png").width, 1280);
}

TEST(JuliaFrames, MissingOutDirectoryStopsAtFrameZero) {
  testutil::TempDir dir;
  const RunResult r = runProgram({kProgram, "--threads=8"}, in(dir));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "julia-frames: out/frame00000.png: openBinaryFile: does not exist (No such file or "
            "directory)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(JuliaFrames, BadRunTimeOptionsStopBeforeAnyFrame) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--thread=8"},
       {},
       "julia-frames: unknown run-time option --thread=8 (--help lists them)\n"},
      {{"--threads=0"},
       {},
       "julia-frames: bad value for run-time option --threads: \"0\" (a whole "
       "number from 1 expected)\n"},
      {{},
       {"QUENVAR_OPTIONS=--threads=x"},
       "julia-frames: bad value for run-time option "
       "--threads: \"x\" (a whole number from 1 expected)\n"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    std::filesystem::create_directory(dir / "out");
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = runProgram(argv, in(dir, c.env));
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(entries(dir / "out").empty()) << c.err;
  }
}

TEST(JuliaFrames, HelpListsTheRunTimeOptionsAndRendersNothing) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir / "out");
  const RunResult r = runProgram({kProgram, "--help"}, in(dir));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--threads=N"), std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(entries(dir / "out").empty());

  // Standard output that cannot take the text is an error, not success.
  const RunResult full =
      runProgram({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", kProgram}, in(dir));
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "julia-frames: <stdout>: hFlush: resource exhausted (No space left on device)\n");
}

// The "yes" of a burst frame sent to a full device: the top-level handler of
// the program reports it with status 1 whether standard output is fully
// buffered (a file: the flush at the end fails) or line buffered (a
// terminal: the write itself fails). Run in a child process so that the
// test's own standard output is left alone.
TEST(JuliaFrames, BurstLineOnAFullDeviceIsAnError) {
  struct Case {
    int mode;
    std::string err;
  };
  const std::vector<Case> cases = {
      {_IOFBF, "julia-frames: <stdout>: hFlush: resource exhausted (No space left on device)\n"},
      {_IOLBF, "julia-frames: <stdout>: hPutStr: resource exhausted (No space left on device)\n"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    std::filesystem::create_directory(dir / "out");
    const Child child = forkWithStderr([&] {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0 || chdir(dir.path().c_str()) != 0) return;
      std::setvbuf(stdout, nullptr, c.mode, BUFSIZ);
      unsetenv("QUENVAR_OPTIONS");
      char name[] = "julia-frames";
      char* argv[] = {name, nullptr};
      frames::Julia j = frames::juliaOfOptions(frames::defaultOptions);
      j.width = 48;
      j.height = 27;
      const int status = platform::runMain(1, argv, [&] {
        frames::renderFrame(j, 0, 0, true);
        frames::renderFrame(j, 1, 1, true);
      });
      _exit(status);
    });
    ASSERT_GE(child.pid, 0);
      const std::string err = readAll(child.err);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.err;
    EXPECT_EQ(err, c.err);
    // The frame before the failed line is complete.
    EXPECT_EQ(testutil::decodePng(dir / "out/frame00000.png").width, 48);
    // A line-buffered terminal fails at the first line, before frame 1.
    EXPECT_EQ(testutil::fileExists(dir / "out/frame00001.png"), c.mode == _IOFBF);
  }
}

TEST(JuliaFrames, LinksTheListedLibrariesAndNoGraphics) {
  const RunResult r = runProgram({"/usr/bin/readelf", "-d", kProgram});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> needed;
  const std::string key = "Shared library: [";
  for (size_t at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at + 1)) {
    const size_t begin = at + key.size();
    needed.insert(r.out.substr(begin, r.out.find(']', begin) - begin));
  }
  auto has = [&](const std::string& stem) {
    for (const std::string& n : needed) {
      if (n.rfind(stem + ".so", 0) == 0) return true;
    }
    return false;
  };
  for (const char* lib :
       {"libz", "libgmp", "libtinfo", "libutil", "libm", "librt", "libdl", "libpthread", "libc"}) {
    EXPECT_TRUE(has(lib)) << lib << " missing from\n" << r.out;
  }
  for (const char* lib : {"libGL", "libGLU", "libglut"}) EXPECT_FALSE(has(lib)) << lib;
}

}  // namespace
