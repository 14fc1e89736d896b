// The program's own platform layer: an error type and a number text of its
// own in a namespace "platform" at global scope. Were the library's types and
// functions there too, their symbols would be these: the program's number
// text would name the library's files, and the program's handler would catch
// the library's errors.
#pragma once

#include <string>

namespace platform {

class Error {
 public:
  explicit Error(std::string text);
  virtual ~Error();
  virtual const char* what() const;

 private:
  std::string text_;
};

// Three decimals, always: not the library's shortest form.
std::string formatDouble(double v);

}  // namespace platform
