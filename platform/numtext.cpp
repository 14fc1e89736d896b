/*
 * Turns numbers, truth values and labelled fields into text, doubles with their shortest
 * round-trip digits; showRecord joins values that the caller has already formatted.
 */
#include <quenvar/platform/numtext.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quenvar::platform {

std::string formatDouble(double x) {
  if (std::isnan(x)) return "NaN";
  // Tests the sign bit, so -0.0 gives "-0.0"; NaN is handled first because it can carry a sign bit
  // too.
  if (std::signbit(x)) return "-" + formatDouble(-x);
  if (std::isinf(x)) return "Infinity";
  if (x == 0) return "0.0";

  // Shortest round-trip digits from the scientific form "d.ddde[+-]XX".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  size_t ePos = sci.find('e');
  std::string digits;
  for (size_t i = 0; i < ePos; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  int e = std::atoi(sci.c_str() + ePos + 1) + 1;  // x = 0.d1d2... * 10^e

  std::string out;
  // Plain notation covers 0.1 up to but not including 10^7: 1234.5 has digits 12345 and e = 4 and
  // stays 1234.5, while 0.05 has e = -1 and becomes 5.0e-2.
  if (e >= 0 && e <= 7) {
    if (e == 0) return "0." + digits;
    std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), e));
    // Pads when there are fewer digits than integer places: 1200 has digits 12 and e = 4, giving
    // 1200.0.
    intPart.append(static_cast<size_t>(e) - intPart.size(), '0');
    std::string frac = digits.size() > static_cast<size_t>(e) ? digits.substr(e) : "0";
    return intPart + "." + frac;
  }
  out += digits[0];
  out += '.';
  out += digits.size() > 1 ? digits.substr(1) : "0";
  out += 'e';
  out += std::to_string(e - 1);
  return out;
}

std::string formatDoubleParen(double x) {
  std::string text = formatDouble(x);
  return text[0] == '-' ? "(" + text + ")" : text;
}

std::string formatInt(int64_t v) { return std::to_string(v); }

// The width counts the minus sign, so -7 at 5 gives -0007; a longer number keeps all its digits.
std::string formatPadded(int64_t v, int minDigits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%0*lld", minDigits, static_cast<long long>(v));
  return buf;
}

std::string formatBool(bool b) { return b ? "True" : "False"; }

std::string showRecord(std::string_view name,
                       std::initializer_list<std::pair<std::string_view, std::string>> fields,
                       int precedence) {
  std::string out(name);
  out += " {";
  bool first = true;
  for (const auto& [label, value] : fields) {
    if (!first) out += ", ";
    first = false;
    out += label;
    out += " = ";
    out += value;
  }
  out += '}';
  return precedence >= 11 ? "(" + out + ")" : out;
}

}  // namespace quenvar::platform
