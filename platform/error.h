// The one exception type of the system: it carries the exact text that the
// top-level handler prints after "<program>: ".
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <stdexcept>
#include <string>

namespace quenvar::platform {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// An error raised by the program's own logic rather than by the system
// (a missing GLUT entry, for instance); the handler shows it as
// "user error (<text>)".
class UserError : public Error {
 public:
  explicit UserError(const std::string& text) : Error(text) {}
};

}  // namespace quenvar::platform
