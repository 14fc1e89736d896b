#include <quenvar/platform/file.h>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>

#include <quenvar/platform/error.h>

namespace quenvar::platform {

// The kinds, the layout of ioErrorText and the operation labels
// ("openBinaryFile", "hPutBuf", "hClose" below; "hPutStr" and "hFlush" for
// standard output) are part of the programs' error lines, which users'
// scripts match: keep them byte for byte.
std::string ioErrorKind(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
      return "does not exist";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return "permission denied";
    case EEXIST:
      return "already exists";
    case EISDIR:
      return "inappropriate type";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return "resource exhausted";
    case EBUSY:
    case EAGAIN:
      return "resource busy";
    case EPIPE:
    case ECONNRESET:
      return "resource vanished";
    case EIO:
      return "hardware fault";
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
      return "invalid argument";
    case EINTR:
      return "interrupted";
    default:
      return "failed";
  }
}

std::string ioErrorText(const std::string& subject, const std::string& operation, int errnum) {
  return subject + ": " + operation + ": " + ioErrorKind(errnum) + " (" + std::strerror(errnum) + ")";
}

namespace {

// A name with a NUL byte would silently name another file; show the NUL.
std::string printablePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void writeBinaryFile(const std::string& path,
                     const std::function<std::vector<uint8_t>()>& produce) {
  std::vector<uint8_t> bytes;
  writeBinaryFilePieces(path, [&] {
    bytes = produce();
    return BytePieces{std::span<const uint8_t>(bytes)};
  });
}

void writeBinaryFilePieces(const std::string& path, const std::function<BytePieces()>& produce) {
  if (path.find('\0') != std::string::npos) {
    throw Error(printablePath(path) +
                ": openBinaryFile: invalid argument (file name contains a NUL byte)");
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw Error(ioErrorText(path, "openBinaryFile", errno));

  BytePieces pieces;
  try {
    pieces = produce();
  } catch (...) {
    ::close(fd);
    throw;
  }

  // writev until every piece is out; a short write goes on where it stopped.
  std::vector<iovec> left;
  for (const auto& p : pieces) {
    if (!p.empty()) left.push_back({const_cast<uint8_t*>(p.data()), p.size()});
  }
  size_t first = 0;
  while (first < left.size()) {
    const int count = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, left.data() + first, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw Error(ioErrorText(path, "hPutBuf", err));
    }
    size_t done = static_cast<size_t>(n);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (first < left.size()) {
      left[first].iov_base = static_cast<uint8_t*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  // Delayed write errors (NFS, quotas) surface at close.
  if (::close(fd) != 0 && errno != EINTR) throw Error(ioErrorText(path, "hClose", errno));
}

}  // namespace quenvar::platform
