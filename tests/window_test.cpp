// The picture window as a user meets it: real programs in a private Xvfb
// server, screenshots compared pixel for pixel, keys sent through XTEST.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <quenvar/platform/error.h>
#include <quenvar/platform/gl_loader.h>
#include <quenvar/platform/glut_loader.h>
#include <quenvar/platform/window.h>
#include "tests/testutil.h"
#include "tests/window/pattern.h"
#ifdef SHOW_FRACTAL_PATH
#include <quenvar/Main.h>
#include "tests/window/fractals.h"

using namespace quenvar;  // for platform::
#endif

// Each window test starts a private X server, runs a program on it as a Child, drives it with
// xdotool and compares xwd dumps of its window with a Shot worked out in the test process. The
// usual path is launch, waitForWindow, shows, some input, shows again, then escape. The program's
// output goes to files in the fixture's directory and is compared after the exit, when it is
// complete. The window draws in its own time, so checks poll until a deadline instead of looking
// once. The tests at the end need no server of their own: they run the probe without one, or call
// the loaders and the bitmap conversion directly.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using testutil::RunOptions;
using testutil::runProgram;
using testutil::TempDir;

// A program on PATH, or "" when there is none.
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // Without PATH in the environment the two standard directories are searched.
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry stands for the current directory, as in a shell: "/usr/bin::/bin" tries
    // /usr/bin, then ".", then /bin.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Builds the null-terminated pointer array that execve wants. The pointers lead into the strings'
// own buffers, so `strings` must outlive the result and stay unchanged while it is in use.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Copies this process's environment, leaves out the names in `unset` and those that `extra` sets
// anew, then appends `extra`. With extra "DISPLAY=:5" an inherited "DISPLAY=:0" is dropped first,
// so the program does not meet the name twice.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra,
                                         const std::vector<std::string>& unset = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // For an entry without '=', find gives npos and substr takes the whole entry as the name.
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& u : unset) drop = drop || u == name;
    for (const auto& x : extra) drop = drop || x.substr(0, x.find('=')) == name;
    if (!drop) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Starts a program with the given standard output and error (and /dev/null
// as input). It is killed when the test process ends, however that happens,
// so that no server or window outlives a crashed or timed-out test.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, int out, int err,
            int closeInChild = -1) {
  // The arrays are built before the fork, so that the child needs no allocation: in a forked copy
  // of a threaded process the heap's lock may be held by a thread that no longer exists. They
  // point into the by-value parameters, which live until the exec.
  std::vector<char*> cargv = cStrings(argv), cenv = cStrings(env);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  // The parent leaves here with the child's id, or with -1 when fork failed; everything below runs
  // in the child.
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal covers only a parent that dies after the prctl call. If it died between fork
  // and prctl, the child already has another parent, and this comparison catches that.
  if (::getppid() != parent) _exit(127);
  // dup2 clears close-on-exec on the copy it makes, so files opened with O_CLOEXEC still reach the
  // program as descriptors 1 and 2.
  int in = ::open("/dev/null", O_RDONLY);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  // XServer passes the read end of its pipe here. The write end must stay open across the exec,
  // because Xvfb is told its number.
  if (closeInChild >= 0) ::close(closeInChild);
  ::execve(cargv[0], cargv.data(), cenv.data());
  // Reached when execve fails. _exit skips the exit handlers and buffered output inherited from
  // the test process, which would otherwise run or appear twice.
  _exit(127);
}

// A program running in the background, its output going to files.
class Child {
 public:
  // Leaves pid_ at -1 when an output file cannot be opened or the fork fails; started() then gives
  // false. The files are truncated, so two children that share a directory need different tags.
  Child(std::vector<std::string> argv, const std::vector<std::string>& env, const TempDir& dir,
        const std::string& tag)
      : outPath_(dir / (tag + ".out")), errPath_(dir / (tag + ".err")) {
    int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0 && err >= 0) pid_ = spawn(std::move(argv), env, out, err);
    // The child got its own copies at the fork; this side later reads the files by path.
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
  }
  // Ends a program that is still running, for instance when a failed ASSERT leaves the test early.
  // SIGKILL cannot be caught, so the waitpid after it does not hang on a stuck program.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would kill and collect the same process a second time.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // True from a successful fork until wait() has collected the exit. A program that could not be
  // executed counts as started too and shows up as exit status 127.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The exit status (128 + signal), or nothing if it is still running after
  // the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        // Once collected, the id may be given to another process, so it is forgotten here and the
        // destructor signals nobody.
        pid_ = -1;
        // A program ended by signal 9 gives 128 + 9 = 137, as in a shell.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Tested after waitpid, so that a timeout of 0ms still looks once; waitForWindow uses that
      // as a plain "has it ended?".
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    // Either the program was not started or an earlier call already handed out its status; the
    // status can be had once.
    return std::nullopt;
  }
  // Gives what has reached the file so far. Programs commonly buffer output to a file, so tests
  // compare it after wait() has reported the exit.
  std::string out() const { return readText(outPath_); }
  std::string err() const { return readText(errPath_); }

 private:
  static std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = testutil::readFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

// A private X server on a display number of its own choosing.
class XServer {
 public:
  // Starts Xvfb; on failure says why in `why` and gives null.
  static std::unique_ptr<XServer> start(std::string& why) {
    std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) {
      why = "Xvfb is not installed";
      return nullptr;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
      why = "pipe failed";
      return nullptr;
    }
    // With -displayfd the server picks a free display itself, so tests running side by side do not
    // collide. The 1024x1024 screen holds the whole 800x800 window, and depth 24 gives the 32-bit
    // pixels that decodeXwd accepts. -noreset keeps the server from resetting whenever its last
    // client leaves, which happens between two tool calls.
    std::vector<std::string> argv = {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                      "1024x1024x24", "-nolisten", "tcp", "-noreset"};
    // The private constructor is out of make_unique's reach. From here on an early return destroys
    // the object, which also ends an Xvfb that was started.
    auto server = std::unique_ptr<XServer>(new XServer);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The write end is closed on this side right after the start. While it stayed open here, an
    // Xvfb that dies would give no end of file, and the loop below would use up its 15 seconds.
    server->pid_ = spawn(argv, environmentWith({}), null, null, fds[0]);
    ::close(null);
    ::close(fds[1]);
    if (server->pid_ < 0) {
      ::close(fds[0]);
      why = "cannot start Xvfb";
      return nullptr;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + 15s;
    // The newline marks the number as complete; one read may bring just a part of it.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      // Short polls let the loop look at the deadline again ten times a second even if nothing
      // arrives.
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[32];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      // End of file before the newline means that Xvfb has gone, so there is nothing left to wait
      // for.
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      why = "Xvfb did not start";
      return nullptr;
    }
    // "99\n" on the pipe becomes the display name ":99".
    server->display_ = ":" + number.substr(0, number.find('\n'));
    return server;
  }
  // SIGTERM lets the server remove its socket and lock file, which SIGKILL would leave behind.
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  XServer() = default;
  pid_t pid_ = -1;
  std::string display_;
};

// A picture as rows from the top down, three bytes per pixel without padding, so rgb holds width *
// height * 3 bytes. Equality covers the size and every byte, with no tolerance.
struct Shot {
  int64_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Does no range check, so the point must lie inside the shot. In a shot 800 wide, (2, 1) starts
  // at byte (800 + 2) * 3 = 2406.
  platform::RgbPixel at(int64_t x, int64_t y) const {
    size_t o = static_cast<size_t>((y * width + x) * 3);
    return {rgb[o], rgb[o + 1], rgb[o + 2]};
  }
  friend bool operator==(const Shot&, const Shot&) = default;
};

// Needs four readable bytes: 00 00 03 20 gives 800. Each byte is widened before the shift, since
// shifting a plain int by 24 could run into its sign bit.
uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The number of zero bits below the lowest set bit: 0xff0000 gives 16. A zero mask gives 0, where
// the loop would otherwise not end.
int lowBit(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Decodes a 24-bit TrueColor ZPixmap XWD dump.
std::optional<Shot> decodeXwd(const std::vector<uint8_t>& file) {
  // The fixed part of the header is 25 words of four bytes, stored big-endian whatever the byte
  // order of the pixels.
  if (file.size() < 100) return std::nullopt;
  uint32_t h[25];
  for (int i = 0; i < 25; ++i) h[i] = bigEndian32(&file[static_cast<size_t>(i) * 4]);
  uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7];
  uint32_t bitsPerPixel = h[11], bytesPerLine = h[12], redMask = h[14], greenMask = h[15],
           blueMask = h[16], ncolors = h[19];
  // Format 2 is ZPixmap, with each pixel's bits kept together; other layouts are refused instead
  // of misread.
  if (format != 2 || bitsPerPixel != 32) return std::nullopt;
  // The header size in the file includes the window's name, and after it comes a colour table of
  // 12 bytes per entry. With a 160-byte header and 256 colours the pixels start at 160 + 3072 =
  // 3232.
  size_t offset = size_t{headerSize} + size_t{ncolors} * 12;
  // A dump cut short gives nothing, which shows() treats as "not yet" and tries again.
  if (file.size() < offset + size_t{bytesPerLine} * height) return std::nullopt;
  Shot shot;
  shot.width = width;
  shot.height = height;
  shot.rgb.resize(size_t{width} * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by the file's own line length, which may include padding beyond width *
      // 4.
      const uint8_t* p = &file[offset + size_t{y} * bytesPerLine + size_t{x} * 4];
      // Byte order 0 means least significant byte first: the bytes 30 20 10 00 give 0x00102030.
      // With the masks ff0000, ff00 and ff that is red 0x10, green 0x20 and blue 0x30.
      uint32_t v = byteOrder == 0 ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                                  : bigEndian32(p);
      uint8_t* out = &shot.rgb[(size_t{y} * width + x) * 3];
      out[0] = static_cast<uint8_t>((v & redMask) >> lowBit(redMask));
      out[1] = static_cast<uint8_t>((v & greenMask) >> lowBit(greenMask));
      out[2] = static_cast<uint8_t>((v & blueMask) >> lowBit(blueMask));
    }
  }
  return shot;
}

// What the window must show: white, with the picture's pixels placed with
// their top-left corner at (left, top), cut at the window's edges.
template <class PixelAt>
Shot expectedShot(int64_t windowW, int64_t windowH, int64_t picW, int64_t picH, int64_t left,
                  int64_t top, PixelAt&& pixelAt) {
  Shot s;
  s.width = windowW;
  s.height = windowH;
  s.rgb.assign(static_cast<size_t>(windowW * windowH * 3), 255);
  // Both loops run over the overlap of window and picture, so pixelAt is not asked for points
  // outside either. For 1001x900 in 800x800, left is -101 and top -50: the window then shows
  // picture columns 101 to 900 and rows 50 to 849.
  for (int64_t y = std::max<int64_t>(0, top); y < std::min(windowH, top + picH); ++y) {
    for (int64_t x = std::max<int64_t>(0, left); x < std::min(windowW, left + picW); ++x) {
      platform::RgbPixel p = pixelAt(x - left, y - top);
      uint8_t* out = &s.rgb[static_cast<size_t>((y * windowW + x) * 3)];
      out[0] = p.red;
      out[1] = p.green;
      out[2] = p.blue;
    }
  }
  return s;
}

// Centres the pattern and then moves it by dx to the right and dy down. The shift rounds an odd
// negative margin down, where a division would round towards zero: -201 >> 1 is -101, but -201 / 2
// is -100, one pixel off.
Shot patternShot(int64_t windowW, int64_t windowH, int64_t picW, int64_t picH, int64_t dx = 0,
                 int64_t dy = 0) {
  return expectedShot(windowW, windowH, picW, picH, ((windowW - picW) >> 1) + dx,
                      ((windowH - picH) >> 1) + dy, windowtest::patternPixel);
}

// Gives the first differing pixel in reading order and the total count. Different sizes end it
// early, because the pixel loop reads both shots at the same points.
std::string describeDifference(const Shot& got, const Shot& want) {
  std::ostringstream text;
  if (got.width != want.width || got.height != want.height) {
    text << "size " << got.width << "x" << got.height << ", want " << want.width << "x" << want.height;
    return text.str();
  }
  int64_t count = 0;
  for (int64_t y = 0; y < got.height; ++y) {
    for (int64_t x = 0; x < got.width; ++x) {
      platform::RgbPixel g = got.at(x, y), w = want.at(x, y);
      if (g == w) continue;
      // The count goes up for every difference, while the position is written for the first one
      // alone.
      if (count++ == 0) {
        text << "first difference at (" << x << ", " << y << "): (" << int{g.red} << ","
             << int{g.green} << "," << int{g.blue} << "), want (" << int{w.red} << ","
             << int{w.green} << "," << int{w.blue} << "); ";
      }
    }
  }
  text << count << " pixels differ";
  return text.str();
}

// Each test gets its own server and directory, so no window or file carries over to the next one.
// Children are locals of the test bodies and therefore end before the server does.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = XServer::start(why);
    // A skip in SetUp also keeps the test body from running, so the bodies can use server_ without
    // a null check.
    if (!server_) GTEST_SKIP() << "no X server for the window tests: " << why;
    for (const char* tool : {"xdotool", "xwd", "xwininfo"}) {
      if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // Software rendering keeps the pixels independent of the machine's graphics card, and
  // QUENVAR_OPTIONS is removed so that the caller's setting does not reach the program.
  std::vector<std::string> env() const {
    // In sanitizer builds the OpenGL driver leaves a few allocations behind
    // when the window system unloads it at the end; they belong to no code
    // of ours (the driver is gone by then, so they cannot even be named).
    return environmentWith({"DISPLAY=" + server_->display(), "LIBGL_ALWAYS_SOFTWARE=1",
                            "LSAN_OPTIONS=detect_leaks=0"},
                           {"QUENVAR_OPTIONS"});
  }

  // Runs one of the X tools to its end on the private display. argv[0] is a bare name and is
  // replaced by its full path. The status is left to the caller, and several callers ignore it
  // because a later check would show the failure.
  testutil::RunResult tool(std::vector<std::string> argv) const {
    argv[0] = findProgram(argv[0]);
    RunOptions options;
    options.env = {"DISPLAY=" + server_->display()};
    return runProgram(argv, options);
  }

  // A second child in the same test needs its own tag, or it would truncate the first one's output
  // files. A failed start is recorded, but the test goes on.
  std::unique_ptr<Child> launch(std::vector<std::string> argv, const std::string& tag = "child") {
    auto child = std::make_unique<Child>(std::move(argv), env(), dir_, tag);
    EXPECT_TRUE(child->started());
    return child;
  }

  // The id of the one viewable window with a name, once it is mapped.
  std::string waitForWindow(Child& child) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      // The pattern "." matches any window with a name, and the first match is taken. With two
      // programs on the display this may be the wrong window, which is why the covering window is
      // searched for by its own title.
      testutil::RunResult r = tool({"xdotool", "search", "--onlyvisible", "--name", "."});
      if (r.status == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
      // A program that has ended will open no window, so the wait stops at once. This call also
      // uses up its exit status: a later wait() gives nothing.
      if (child.wait(0ms)) break;
      std::this_thread::sleep_for(20ms);
    }
    // ASSERT macros return from a void function, so here the failure is recorded and "" returned;
    // callers must stop on an empty id.
    ADD_FAILURE() << "no window appeared; stderr: " << child.err();
    return "";
  }

  // Gives nothing when xwd fails, as for a window that is unmapped or gone, or when the dump
  // cannot be decoded. Each call overwrites the same file.
  std::optional<Shot> screenshot(const std::string& window) {
    std::string path = dir_ / "shot.xwd";
    testutil::RunResult r = tool({"xwd", "-silent", "-id", window, "-out", path});
    if (r.status != 0) return std::nullopt;
    return decodeXwd(testutil::readFile(path));
  }

  // Waits until the window shows exactly `want`; reports the last difference.
  ::testing::AssertionResult shows(const std::string& window, const Shot& want) {
    auto deadline = std::chrono::steady_clock::now() + 15s;
    std::string last = "no screenshot";
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<Shot> got = screenshot(window);
      // One match is enough, so success says that the window reached this picture, not that it
      // stays there. Before checking that something has no effect, keep in mind that an old
      // picture may match too.
      if (got && *got == want) return ::testing::AssertionSuccess();
      if (got) last = describeDifference(*got, want);
      std::this_thread::sleep_for(30ms);
    }
    return ::testing::AssertionFailure() << last;
  }

  // Nothing but the test's own programs runs on this server, so there is no window manager to hand
  // out the focus: it must be set before the key is sent. A failing ASSERT leaves this helper, not
  // the calling test.
  void key(const std::string& window, const std::string& name) {
    tool({"xdotool", "mousemove", "400", "400"});
    tool({"xdotool", "windowfocus", "--sync", window});
    testutil::RunResult r = tool({"xdotool", "key", name});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Escape ends the program with status 0, and stdout is complete.
  void escape(const std::string& window, Child& child) {
    key(window, "Escape");
    std::optional<int> status = child.wait(10s);
    ASSERT_TRUE(status.has_value()) << "still running after Escape";
    EXPECT_EQ(*status, 0) << child.err();
  }

  // Members are destroyed in reverse order, so the server stops before the directory object goes.
  TempDir dir_;
  std::unique_ptr<XServer> server_;
};

TEST_F(WindowTest, ShowsThePictureCentredOnWhiteOnePixelPerPixel) {
  struct Case {
    int64_t width, height;
  } cases[] = {
      {300, 201},   // smaller: centred on white, odd margins
      {800, 800},   // the size of every preset: fills the window
      {1001, 900},  // larger: centred and cut at the edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Quotes, brackets and signs in the title show that it reaches the window and the output
    // unaltered.
    std::string title = "probe " + size + " (\"x\" :+ [y])";
    auto child = launch({WINDOW_PROBE_PATH, "size=" + size, "title=" + title});
    std::string window = waitForWindow(*child);
    ASSERT_FALSE(window.empty());

    testutil::RunResult name = tool({"xdotool", "getwindowname", window});
    EXPECT_EQ(name.out, title + "\n");
    testutil::RunResult info = tool({"xwininfo", "-id", window});
    EXPECT_NE(info.out.find("Absolute upper-left X:  0\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Absolute upper-left Y:  0\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Width: 800\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Height: 800\n"), std::string::npos) << info.out;

    EXPECT_TRUE(shows(window, patternShot(800, 800, c.width, c.height)));
    escape(window, *child);
    // One point per picture pixel, 60300 for 300x201, however often the window was drawn. For
    // 1001x900 the count is 900900, so the parts cut off at the edges are computed too.
    EXPECT_EQ(child->out(), "opening " + title + "\npictures 1 points " +
                                std::to_string(c.width * c.height) + "\n");
  }
}

TEST_F(WindowTest, RepaintingAndResizingReuseThePicture) {
  auto child = launch({WINDOW_PROBE_PATH, "size=300x200"});
  std::string window = waitForWindow(*child);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(shows(window, patternShot(800, 800, 300, 200)));

  // Unmapping throws away what was on screen, so each round makes the program paint again.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(tool({"xdotool", "windowunmap", "--sync", window}).status, 0);
    ASSERT_EQ(tool({"xdotool", "windowmap", "--sync", window}).status, 0);
    EXPECT_TRUE(shows(window, patternShot(800, 800, 300, 200)));
  }
  // A covering window (a second probe) comes and goes.
  {
    auto cover = launch({WINDOW_PROBE_PATH, "size=10x10", "title=cover"}, "cover");
    testutil::RunResult found;
    // Tries up to 500 times with 20 ms between. It goes by the exact title, because the first
    // probe's window is visible as well.
    for (int i = 0; i < 500 && found.out.empty(); ++i) {
      found = tool({"xdotool", "search", "--onlyvisible", "--name", "^cover$"});
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(found.out.empty());
    std::string coverWindow = found.out.substr(0, found.out.find('\n'));
    // Returns after the covering program has ended, so the check that follows sees the first
    // window uncovered.
    escape(coverWindow, *cover);
  }
  EXPECT_TRUE(shows(window, patternShot(800, 800, 300, 200)));

  // Resized, the picture stays centred at one pixel per pixel.
  ASSERT_EQ(tool({"xdotool", "windowsize", "--sync", window, "501", "300"}).status, 0);
  // The margins become (501 - 300) >> 1 = 100 and (300 - 200) >> 1 = 50; the odd column goes to
  // the right.
  EXPECT_TRUE(shows(window, patternShot(501, 300, 300, 200)));

  escape(window, *child);
  // 300 * 200 = 60000 points: unmapping, covering and resizing computed nothing anew.
  EXPECT_EQ(child->out(), "opening probe window\npictures 1 points 60000\n");
}

TEST_F(WindowTest, KeysMoveZoomTurnAndRestoreTheView) {
  auto child = launch({WINDOW_PROBE_PATH, "size=300x200"});
  std::string window = waitForWindow(*child);
  ASSERT_FALSE(window.empty());
  Shot initial = patternShot(800, 800, 300, 200);
  ASSERT_TRUE(shows(window, initial));

  key(window, "Right");
  // One arrow key moves the picture by 20 pixels and the moves add up: Right gives (20, 0), two
  // Downs (20, 40), then Left and Up (0, 20).
  EXPECT_TRUE(shows(window, patternShot(800, 800, 300, 200, 20, 0)));
  key(window, "Down");
  key(window, "Down");
  EXPECT_TRUE(shows(window, patternShot(800, 800, 300, 200, 20, 40)));
  key(window, "Left");
  key(window, "Up");
  EXPECT_TRUE(shows(window, patternShot(800, 800, 300, 200, 0, 20)));
  key(window, "r");
  EXPECT_TRUE(shows(window, initial));

  // Zooming and turning: a probe pixel near the picture's edge that turns
  // white or coloured tells the direction; r brings the view back exactly. The picture spans (250, 300) to (550, 500).
  struct Step {
    // First the xdotool command, "key" or "click", then the key name or mouse button.
    std::vector<std::string> input;
    // The probe pixel in window coordinates, and below it whether that pixel must be white after
    // the step.
    int64_t x, y;
    bool white;
  } steps[] = {
      {{"key", "Next"}, 252, 302, true},     // zoom out: the corner uncovers
      {{"click", "5"}, 252, 302, true},      // wheel down: the same
      {{"key", "Prior"}, 240, 290, false},   // zoom in: the picture grows
      {{"click", "4"}, 240, 290, false},     // wheel up: the same
      {{"key", "Home"}, 555, 320, false},    // clockwise: the right edge swings up there
      {{"key", "End"}, 555, 480, false},     // anticlockwise: ... and down there
  };
  const platform::RgbPixel white{255, 255, 255};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.input[1]);
    // If the pixel already had its final colour, the wait below would end at once and prove
    // nothing.
    ASSERT_NE(initial.at(st.x, st.y) == white, st.white);  // the probe pixel flips
    if (st.input[0] == "key") {
      key(window, st.input[1]);
    } else {
      // Wheel steps are button clicks and go to the window under the pointer, so the pointer is
      // placed over the picture first.
      tool({"xdotool", "mousemove", "400", "400"});
      tool({"xdotool", "click", st.input[1]});
    }
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::optional<Shot> s;
    // Repeats while there is no shot or the probe pixel still has its old colour. Running into the
    // deadline is not an error here; the checks after the loop report it.
    do {
      s = screenshot(window);
    } while ((!s || (s->at(st.x, st.y) == white) != st.white) &&
             std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(s.has_value());
    EXPECT_NE(*s, initial);
    EXPECT_EQ(s->at(st.x, st.y) == white, st.white);
    // Steps start from the initial view, so one step's zoom or turn must be undone before the
    // next.
    key(window, "r");
    EXPECT_TRUE(shows(window, initial));
  }

  escape(window, *child);
  EXPECT_EQ(child->out(), "opening probe window\npictures 1 points 60000\n");
}

TEST_F(WindowTest, MouseDragsMoveZoomAndTurnTheView) {
  auto child = launch({WINDOW_PROBE_PATH, "size=300x200"});
  std::string window = waitForWindow(*child);
  ASSERT_FALSE(window.empty());
  Shot initial = patternShot(800, 800, 300, 200);
  ASSERT_TRUE(shows(window, initial));
  // The modifier keys of the drags go to the focused window, and no call of key() has set the
  // focus yet.
  tool({"xdotool", "windowfocus", "--sync", window});

  // Drags from the window's centre by (dx, dy). The modifier goes down before the button and up
  // after it, so the whole drag happens with it held.
  auto drag = [&](const std::string& modifier, const std::string& button, int dx, int dy) {
    tool({"xdotool", "mousemove", "400", "400"});
    if (!modifier.empty()) tool({"xdotool", "keydown", modifier});
    tool({"xdotool", "mousedown", button});
    // In steps, as a hand would: every motion event counts.
    tool({"xdotool", "mousemove", std::to_string(400 + dx / 2), std::to_string(400 + dy / 2)});
    // The halfway point may be rounded, but the last move goes to the exact end, so the total is
    // dx and dy.
    tool({"xdotool", "mousemove", std::to_string(400 + dx), std::to_string(400 + dy)});
    tool({"xdotool", "mouseup", button});
    if (!modifier.empty()) tool({"xdotool", "keyup", modifier});
  };

  // A plain left drag carries the picture with the mouse, pixel for pixel.
  drag("", "1", 30, -14);
  EXPECT_TRUE(shows(window, patternShot(800, 800, 300, 200, 30, -14)));
  key(window, "r");
  ASSERT_TRUE(shows(window, initial));

  // Zoom and rotate drags, told apart by a probe pixel as for the keys.
  struct Case {
    std::string modifier, button;
    int dx, dy;
    // A point outside the initial picture, which covers columns 250 to 549 and rows 300 to 499. It
    // starts white and must take on colour, so the wait below ends when it is no longer white.
    int64_t x, y;
  } cases[] = {
      {"ctrl", "1", 0, -40, 240, 290},  // Ctrl+left upwards: zoom in
      {"", "3", 0, -40, 240, 290},      // right upwards: zoom in
      {"alt", "1", 10, 0, 555, 320},    // Alt+left rightwards: clockwise (5 degrees)
      {"ctrl", "3", 10, 0, 555, 320},   // Ctrl+right rightwards: clockwise
  };
  const platform::RgbPixel white{255, 255, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifier + "+" + c.button);
    drag(c.modifier, c.button, c.dx, c.dy);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::optional<Shot> s;
    do {
      s = screenshot(window);
    } while ((!s || s->at(c.x, c.y) == white) && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(s.has_value());
    EXPECT_NE(s->at(c.x, c.y), white);
    // The picture's centre stays put: neither zooming nor turning moves it.
    EXPECT_EQ(s->at(400, 400), initial.at(400, 400));
    key(window, "r");
    EXPECT_TRUE(shows(window, initial));
  }
  escape(window, *child);
}

#ifdef WM_CLOSE_PATH
TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  auto child = launch({WINDOW_PROBE_PATH, "size=30x20"});
  std::string window = waitForWindow(*child);
  ASSERT_FALSE(window.empty());
  // Waits for the drawn picture before asking the window to close, so that the point count of 30 *
  // 20 = 600 is settled.
  ASSERT_TRUE(shows(window, patternShot(800, 800, 30, 20)));
  testutil::RunOptions options;
  options.env = {"DISPLAY=" + server_->display()};
  testutil::RunResult r = runProgram({WM_CLOSE_PATH, window}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<int> status = child->wait(10s);
  ASSERT_TRUE(status.has_value()) << "still running after the close request";
  EXPECT_EQ(*status, 0) << child->err();
  EXPECT_EQ(child->out(), "opening probe window\npictures 1 points 600\n");
  EXPECT_EQ(child->err(), "");
}
#endif  // WM_CLOSE_PATH

TEST_F(WindowTest, FailuresWhileDrawingEndTheProgramWithTheirText) {
  struct Case {
    std::string argument, err;
  } cases[] = {
      {"missing-gl=glTexImage2D", "window-probe: user error (unknown OpenGL command glTexImage2D)\n"},
      {"missing-gl=glClearColor", "window-probe: user error (unknown OpenGL command glClearColor)\n"},
      {"fail=negative length -5", "window-probe: negative length -5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto child = launch({WINDOW_PROBE_PATH, c.argument});
    // No window is waited for, since these programs end on their own at the failed drawing.
    std::optional<int> status = child->wait(20s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(child->err(), c.err);
    // The line printed before the window opens must still be there after the failure; the first 8
    // characters are enough to show it.
    EXPECT_EQ(child->out().substr(0, 8), "opening ");
  }
}

TEST_F(WindowTest, AWindowCanOpenAgainAfterAFailure) {
  auto child = launch({WINDOW_PROBE_PATH, "fail=negative length -1", "again", "size=40x30"});
  // The first search may still find the window that failed, just before it
  // goes (a loaded machine widens that gap): search again until the window
  // found is the one that shows the picture.
  const Shot want = patternShot(800, 800, 40, 30);
  std::string window;
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(30ms)) {
    window = waitForWindow(*child);
    if (window.empty()) break;
    std::optional<Shot> got = screenshot(window);
    // The window may vanish between search and screenshot; the shot is then missing and the loop
    // searches again.
    if (got && *got == want) break;
  }
  ASSERT_FALSE(window.empty());
  // The loop may also have ended at its deadline, so the picture is checked once more, this time
  // with a report of the difference.
  EXPECT_TRUE(shows(window, want));
  escape(window, *child);
  // Both attempts count as pictures, but the points are those of the second alone: 40 * 30 = 1200.
  EXPECT_EQ(child->out(),
            "opening probe window\ncaught negative length -1\npictures 2 points 1200\n");
}

#ifdef SHOW_FRACTAL_PATH

// Centres the image as patternShot does, but for a window that still has its 800x800 starting
// size.
Shot imageShot(const platform::RgbImage& image) {
  return expectedShot(800, 800, image.width, image.height, (800 - image.width) >> 1,
                      (800 - image.height) >> 1,
                      [&](int64_t x, int64_t y) { return image.pixelAt(x, y); });
}

TEST_F(WindowTest, ShowFractalShowsThePresetAsItRenders) {
  quenvar::NumFractal preset = quenvar::getJulNumBasicRed(3);
  const std::string title = "Num_redLinear 2_1.0 :+ 1.0_3_(-2.0,5.0e-3,2.0)";
  ASSERT_EQ(preset.name(), title);
  auto child = launch({SHOW_PRESET_PATH, "getJulNumBasicRed", "3"});
  std::string window = waitForWindow(*child);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(tool({"xdotool", "getwindowname", window}).out, title + "\n");
  // The test renders the same preset itself and expects the child's window to match it exactly.
  platform::RgbImage image = quenvar::imageFromFractal(preset);
  ASSERT_EQ(image.width, 800);
  EXPECT_TRUE(shows(window, imageShot(image)));  // fills the window exactly
  escape(window, *child);
  EXPECT_EQ(child->out(), "");
  EXPECT_EQ(child->err(), "");
}

TEST_F(WindowTest, ShowFractalComputesThePictureOnce) {
  auto child = launch({SHOW_FRACTAL_PATH, "small"});
  std::string window = waitForWindow(*child);
  ASSERT_FALSE(window.empty());
  quenvar::NumFractal f = windowtest::testFractal("small");
  EXPECT_EQ(tool({"xdotool", "getwindowname", window}).out, f.name() + "\n");
  Shot want = imageShot(quenvar::imageFromFractal(f));
  // An all-white expectation would also match a window in which nothing was drawn.
  ASSERT_NE(want.at(400, 400), (platform::RgbPixel{255, 255, 255}));  // the picture shows
  EXPECT_TRUE(shows(window, want));
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(tool({"xdotool", "windowunmap", "--sync", window}).status, 0);
    ASSERT_EQ(tool({"xdotool", "windowmap", "--sync", window}).status, 0);
    EXPECT_TRUE(shows(window, want));
  }
  key(window, "Left");
  key(window, "r");
  EXPECT_TRUE(shows(window, want));
  escape(window, *child);
  // The program prints this count from an exit handler, so it appears after escape() has ended it.
  // Repaints and key presses must not raise it.
  EXPECT_EQ(child->out(), "points 30000\n");
}

TEST_F(WindowTest, ShowFractalRenderingFailuresEndTheProgramAtTheFirstDraw) {
  for (const char* kind : {"reversed", "badcolour"}) {
    SCOPED_TRACE(kind);
    std::string text;
    // Rendering the same fractal here supplies the expected message, so the program's text is
    // compared with the library's and not with a copy kept in the test.
    try {
      quenvar::imageFromFractal(windowtest::testFractal(kind));
      FAIL() << "renders";
    } catch (const platform::Error& e) {
      text = e.what();
    }
    auto child = launch({SHOW_FRACTAL_PATH, kind});
    std::optional<int> status = child->wait(20s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(child->err(), "show-fractal: " + text + "\n");
  }
}

#endif  // SHOW_FRACTAL_PATH

// Needs no X server: the library is looked for before anything else.
TEST(WindowLoaderTest, MissingGlutLibraryIsAUserError) {
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  options.unsetEnv = {"QUENVAR_OPTIONS"};
  testutil::RunResult r = runProgram(
      {WINDOW_PROBE_PATH, "glut=/nonexistent/libglut.so:libglut-missing.so.3"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "window-probe: user error (unknown GLUT entry glutInit)\n");
  // Both counts are 0: the missing library is noticed before any picture is computed.
  EXPECT_EQ(r.out, "opening probe window\npictures 0 points 0\n");
}

TEST(WindowLoaderTest, WithoutADisplayTheProgramFails) {
  RunOptions options;
  options.unsetEnv = {"DISPLAY", "QUENVAR_OPTIONS"};
  testutil::RunResult r = runProgram({WINDOW_PROBE_PATH}, options);
  EXPECT_EQ(r.status, 1);
  // Only this part is looked for, because the rest of the line comes from the GLUT library.
  EXPECT_NE(r.err.find("failed to open display"), std::string::npos) << r.err;
}

TEST(WindowLoaderTest, LoaderErrorsNameTheEntryAndTheLibraryIsTriedOnce) {
  // The candidate appears only after the first attempt: it is not tried again.
  TempDir dir;
  const std::string late = dir / "libglut.so";
  // The list belongs to the whole process, so the default list is put back further down for
  // whatever runs next.
  platform::glut::setLibraryNames({late});
  try {
    platform::glut::initWindowSize(1, 1);
    FAIL() << "no error";
  } catch (const platform::UserError& e) {
    EXPECT_STREQ(e.what(), "unknown GLUT entry glutInitWindowSize");
  }
  void* real = dlopen("libglut.so", RTLD_LAZY | RTLD_GLOBAL);
  ASSERT_NE(real, nullptr) << dlerror();
  Dl_info info{};
  // dladdr finds the file that glutInit was loaded from, and the link made next gives it the name
  // that failed before. It returns 0 on failure, the reverse of most system calls.
  ASSERT_NE(dladdr(dlsym(real, "glutInit"), &info), 0);
  ASSERT_EQ(::symlink(info.dli_fname, late.c_str()), 0);
  try {
    // The name now leads to a real library that has this entry, so the error can come only from
    // the remembered first failure. Setting a new list, as below, allows a new search.
    platform::glut::entry("glutMainLoop");
    FAIL() << "no error";
  } catch (const platform::UserError& e) {
    EXPECT_STREQ(e.what(), "unknown GLUT entry glutMainLoop");
  }

  // The real library opens, but an entry it lacks is still an error.
  platform::glut::setLibraryNames({"libglut-missing.so", "libglut.so"});
  EXPECT_NE(platform::glut::entry("glutInit"), nullptr);
  try {
    platform::glut::entry("glutNoSuchEntry");
    FAIL() << "no error";
  } catch (const platform::UserError& e) {
    EXPECT_STREQ(e.what(), "unknown GLUT entry glutNoSuchEntry");
  }
  platform::glut::setLibraryNames(platform::glut::defaultLibraryNames());

  std::vector<std::string> asked;
  // The resolver records each name and finds nothing, so the first command used must fail with its
  // own name. It holds a reference to `asked`, so it has to be replaced before that vector goes
  // out of scope.
  platform::gl::setResolver([&](const char* name) -> void* {
    asked.push_back(name);
    return nullptr;
  });
  try {
    platform::gl::flush();
    FAIL() << "no error";
  } catch (const platform::UserError& e) {
    EXPECT_STREQ(e.what(), "unknown OpenGL command glFlush");
  }
  EXPECT_EQ(asked, std::vector<std::string>{"glFlush"});
  platform::gl::setResolver(platform::gl::defaultResolver());
}

TEST(BitmapPictureTest, RgbaWithOpaqueAlphaInTheImagesRowOrder) {
  // The three channels have separate value ranges, so swapped channels or rows would show: the
  // point (2, 1) gives 2, 11, 253 and then the alpha 255.
  platform::RgbImage image = platform::generatePixelImage(3, 2, [](int64_t x, int64_t y) {
    return platform::RgbPixel{static_cast<uint8_t>(x), static_cast<uint8_t>(10 + y),
                              static_cast<uint8_t>(250 + x + y)};
  });
  platform::BitmapPicture p = platform::bitmapPictureFromImage(image);
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  EXPECT_TRUE(p.cached);
  EXPECT_EQ(p.rgba, (std::vector<uint8_t>{0, 10, 250, 255, 1, 10, 251, 255, 2, 10, 252, 255,
                                          0, 11, 251, 255, 1, 11, 252, 255, 2, 11, 253, 255}));
  // With no columns there are no bytes, yet the height of 5 is kept.
  platform::BitmapPicture empty = platform::bitmapPictureFromImage(platform::allocateImage(0, 5));
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 5);
  EXPECT_TRUE(empty.rgba.empty());
}

}  // namespace
