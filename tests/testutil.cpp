/*
 * Starts child programs and captures what they print, reads back the files they leave, and
 * supplies scratch directories that are removed again. The two PNG readers are independent:
 * decodePng gets pixels through libpng, while pngChunkTypes walks the raw bytes from readFile.
 * Failures mostly surface as std::runtime_error, but fileSize and allowedProcessors report theirs
 * in the return value, and a child that cannot start shows only in RunResult::status. InTempDir
 * changes the working directory of the whole process, so relative paths given to the other helpers
 * resolve there while one is alive.
 */
#include "tests/testutil.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace testutil {

DecodedPng decodePng(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  DecodedPng out;
  // Declared before setjmp, like out, so that a jump out of libpng does not skip a destructor.
  std::vector<png_bytep> rows;
  // No error handler was given above, so a libpng error jumps back here and setjmp returns
  // non-zero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error("libpng failed to decode " + path);
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colorType = png_get_color_type(png, info);
  out.interlace = png_get_interlace_type(png, info);
  // Checked before the buffer is sized, since three bytes per pixel holds only for this format.
  if (out.bitDepth != 8 || out.colorType != PNG_COLOR_TYPE_RGB) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error(path + " is not 8-bit RGB");
  }
  out.rgb.resize(static_cast<size_t>(out.width * out.height * 3));
  rows.resize(static_cast<size_t>(out.height));
  // libpng writes straight into rgb through these pointers, so rgb must not be resized from here
  // on. At width 300, row 2 starts at byte 1800.
  for (int64_t y = 0; y < out.height; ++y) rows[y] = out.rgb.data() + y * out.width * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> pngChunkTypes(const std::string& path) {
  std::vector<uint8_t> bytes = readFile(path);
  std::vector<std::string> types;
  size_t pos = 8;
  while (pos + 12 <= bytes.size()) {
    uint32_t len = (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) |
                   (uint32_t{bytes[pos + 2]} << 8) | uint32_t{bytes[pos + 3]};
    types.emplace_back(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    // A chunk is 4 bytes of length, 4 of type, len of data and 4 of CRC. IHDR, with 13 data bytes,
    // moves pos from 8 to 33.
    pos += 12 + len;
  }
  return types;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symlink exists here while fileSize returns -1 for
  // it.
  return ::lstat(path.c_str(), &st) == 0;
}

int64_t fileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_size;
}

std::vector<int> allowedProcessors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < count; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  // All or nothing: with processors 3, 5 and 7 allowed, a count of 2 gives {3, 5} and a count of 4
  // gives none.
  if (static_cast<int>(cpus.size()) < count) cpus.clear();
  return cpus;
}

RunResult runProgram(const std::vector<std::string>& argvIn, const RunOptions& options) {
  std::vector<std::string> argv;
  if (options.asNobody) {
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  argv.insert(argv.end(), argvIn.begin(), argvIn.end());

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& u : options.unsetEnv) drop = drop || u == name;
    // An added entry replaces the inherited one of the same name instead of standing beside it.
    for (const auto& add : options.env) drop = drop || add.substr(0, add.find('=')) == name;
    if (!drop) env.push_back(entry);
  }
  env.insert(env.end(), options.env.begin(), options.env.end());

  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Done before execve, so a relative program path resolves against cwd. _exit keeps the child
    // from flushing stdio buffers copied from the parent.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) _exit(126);
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    ::execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  RunResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  // Both pipes are drained together and before waitpid, because a child blocked on a full pipe
  // would never exit. End of file arrives only because the parent closed its write ends.
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll ignores negative descriptors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quenvar-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp replaces the X's in place, hence the writable, terminated copy.
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing from the destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::openToAll() const { ::chmod(path_.c_str(), 0777); }

InTempDir::InTempDir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) throw std::runtime_error("getcwd failed");
  old_ = buf;
  if (::chdir(dir_.path().c_str()) != 0) throw std::runtime_error("chdir to " + dir_.path() + " failed");
}

InTempDir::~InTempDir() {
  // The destructor body runs before dir_ is destroyed, so the process has left the directory when
  // it is removed.
  if (::chdir(old_.c_str()) != 0) std::perror(("chdir back to " + old_).c_str());
}

}  // namespace testutil
