// Writing a whole file at once, with the error texts of the system:
//   "<path>: openBinaryFile: does not exist (No such file or directory)".
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quenvar::platform {

// Opens path for writing (created with mode 0666 less the umask, or
// truncated), then calls produce() for the bytes, writes them and closes the
// file. The file is closed also when produce() or a write fails; the error then
// propagates. Open, write and close failures throw platform::Error naming the
// path.
void writeBinaryFile(const std::string& path,
                     const std::function<std::vector<uint8_t>()>& produce);

// The same with the bytes as consecutive pieces, which stay valid until the
// file is closed; they go out in one writev call where the system takes them
// whole.
using BytePieces = std::vector<std::span<const uint8_t>>;
void writeBinaryFilePieces(const std::string& path, const std::function<BytePieces()>& produce);

// The short lower-case kind of an errno value: "does not exist",
// "permission denied", "resource exhausted", ...
std::string ioErrorKind(int errnum);

// "<subject>: <operation>: <kind> (<strerror>)"
std::string ioErrorText(const std::string& subject, const std::string& operation, int errnum);

}  // namespace quenvar::platform
