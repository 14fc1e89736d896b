// Number text shared by both programs.
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quenvar::platform {

// Shortest digits that read back to the same double: fixed notation for
// 0.1 <= |x| < 10^7 and zero ("2.0", "0.15", "0.0"), otherwise "d.ddde-3"
// ("5.0e-3", "1.0e7"); "-" for negatives and -0.0; "NaN", "Infinity",
// "-Infinity".
std::string formatDouble(double x);

// The same text enclosed in parentheses when it begins with "-".
std::string formatDoubleParen(double x);

// Decimal integer text with a leading "-" when negative.
std::string formatInt(int64_t v);

// Decimal integer text padded with leading zeros to at least minDigits
// digits, as printf's "%0<minDigits>d" writes it.
std::string formatPadded(int64_t v, int minDigits);

// "False" / "True".
std::string formatBool(bool b);

// Record text: "Name {field = value, ...}", enclosed in parentheses when the
// precedence is 11 or more.
std::string showRecord(std::string_view name,
                       std::initializer_list<std::pair<std::string_view, std::string>> fields,
                       int precedence);

// "[a,b,c]" from already formatted elements.
template <class Range, class Show>
std::string showList(const Range& items, Show&& show) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    out += show(item);
  }
  out += ']';
  return out;
}

}  // namespace quenvar::platform
