/*
 * Stores an error's text and formats doubles; the pointer from what() lasts no longer than its
 * Error.
 */
#include <platform/error.h>

#include <cstdio>
#include <utility>

namespace platform {

Error::Error(std::string text) : text_(std::move(text)) {}
Error::~Error() = default;
const char* Error::what() const { return text_.c_str(); }

std::string formatDouble(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

}  // namespace platform
