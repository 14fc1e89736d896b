#include <quenvar/platform/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
  if (path.find('\0') != std::string::npos) {
    throw Error(printablePath(path) +
                ": openBinaryFile: invalid argument (file name contains a NUL byte)");
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw Error(ioErrorText(path, "openBinaryFile", errno));

  std::vector<uint8_t> bytes;
  try {
    bytes = produce();
  } catch (...) {
    ::close(fd);
    throw;
  }

  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw Error(ioErrorText(path, "hPutBuf", err));
    }
    done += static_cast<size_t>(n);
  }
  // Delayed write errors (NFS, quotas) surface at close.
  if (::close(fd) != 0 && errno != EINTR) throw Error(ioErrorText(path, "hClose", errno));
}

}  // namespace quenvar::platform
