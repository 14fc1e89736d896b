#include <quenvar/Main.h>


// Compiled twice: into libquenvar ("src/Main") and into julia-stills
// ("app/Main"); only the pattern-failure text of hexStrToPix differs.
#ifndef QUENVAR_MODULE_PATH
#error "QUENVAR_MODULE_PATH must name the module's source path"
#endif

namespace quenvar {

namespace detail {

int64_t toWrappedInt64(const mpz_class& v) {
  mpz_class low;
  mpz_fdiv_r_2exp(low.get_mpz_t(), v.get_mpz_t(), 64);  // 0 <= low < 2^64
  uint64_t bits = 0;
  mpz_export(&bits, nullptr, -1, sizeof bits, 0, 0, low.get_mpz_t());
  return static_cast<int64_t>(bits);
}

int64_t roundToWrappedInt64(double v) {
  double r = std::nearbyint(v);
  if (!std::isfinite(r)) return 0;
  // fmod is exact; the reduced value and the corrections below are exact too.
  const double two64 = 18446744073709551616.0;
  const double two63 = 9223372036854775808.0;
  double m = std::fmod(r, two64);  // (-2^64, 2^64), sign of r
  if (m >= two63) m -= two64;
  if (m < -two63) m += two64;
  return static_cast<int64_t>(m);
}

double integerToDouble(const mpz_class& v) {
  size_t bits = mpz_sizeinbase(v.get_mpz_t(), 2);
  if (bits <= 53) return v.get_d();  // exact
  // Keep the top 54 bits, fold everything below into a sticky bit, then round
  // the 54-bit value half to even to 53 bits.
  mpz_class a = abs(v);
  size_t shift = bits - 54;
  mpz_class top;
  mpz_fdiv_q_2exp(top.get_mpz_t(), a.get_mpz_t(), shift);
  bool sticky = mpz_scan1(a.get_mpz_t(), 0) < shift;
  uint64_t t = top.get_ui();  // 54 bits
  uint64_t mant = t >> 1;
  bool half = (t & 1) != 0;
  if (half && (sticky || (mant & 1) != 0)) ++mant;
  double d = std::ldexp(static_cast<double>(mant), static_cast<int>(shift + 1));
  return sgn(v) < 0 ? -d : d;
}

namespace {

// Stands for a byte that begins no well-formed character; no code point.
constexpr char32_t kNotACharacter = 0xFFFFFFFF;

// The length of the well-formed UTF-8 character at the front of text, or 0.
// Overlong forms, surrogates, values above U+10FFFF and cut-off sequences
// are not characters: the second byte's range rules out the first three.
size_t wellFormedLength(std::string_view text, char32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(0);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;  // below: overlong
    if (b == 0xED) hi = 0x9F;  // above: surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;  // below: overlong
    if (b == 0xF4) hi = 0x8F;  // above: beyond U+10FFFF
  } else {
    return 0;  // a continuation byte, C0, C1 or F5 to FF
  }
  if (text.size() < n || byte(1) < lo || byte(1) > hi) return 0;
  char32_t v = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (byte(k) & 0x3F);
  }
  cp = v;
  return n;
}

// Characters of UTF-8 text; a byte that begins no well-formed character is
// one character of its own, so it can never pass for a digit nor hide from
// the length rule.
std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  while (!text.empty()) {
    char32_t cp = kNotACharacter;
    size_t n = wellFormedLength(text, cp);
    out.push_back(n == 0 ? kNotACharacter : cp);
    text.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

// The value of a hexadecimal digit after upper-casing. No character outside
// ASCII has an upper-case form among "0".."9", "A".."F", so only ASCII
// letters need the mapping.
const int* hexDigitValue(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') ch = ch - U'a' + U'A';
  for (const auto& entry : hexDigitTable) {
    if (static_cast<char32_t>(static_cast<unsigned char>(entry.first)) == ch) return &entry.second;
  }
  return nullptr;
}

}  // namespace

// The name is the picture's file name and window title, which users'
// scripts match: keep its parts and separators byte for byte.
std::string numName(const Complex<double>& c, const std::string& count, const Triple<double>& range,
                    const std::string& coloringName) {
  return "Num_" + coloringName + "_" + formatComplex(c) + "_" + count + "_" + formatTriple(range);
}

}  // namespace detail

RgbPixel hexStrToPix(std::string_view text) {
  std::vector<char32_t> chars = detail::decodeUtf8(text);
  if (chars.size() != 7 || chars[0] != U'#') {
    // Both failure texts are part of the program's output, which users'
    // scripts match: keep them byte for byte.
    throw platform::Error(QUENVAR_MODULE_PATH
                          ":(17,1)-(20,94): Non-exhaustive patterns in function hexStrToPix");
  }
  int d[6];
  for (int k = 0; k < 6; ++k) {
    const int* v = detail::hexDigitValue(chars[static_cast<size_t>(k) + 1]);
    if (v == nullptr) throw platform::Error("Maybe.fromJust: Nothing");
    d[k] = *v;
  }
  return {static_cast<uint8_t>(16 * d[0] + d[1]), static_cast<uint8_t>(16 * d[2] + d[3]),
          static_cast<uint8_t>(16 * d[4] + d[5])};
}

const std::vector<RgbPixel>& myColors() {
  static const std::vector<RgbPixel> colors = [] {
    std::vector<RgbPixel> out;
    for (const char* text :
         {"#845ec2", "#d65db1", "#ff6f91", "#ff9671", "#ffc75f", "#f9f871", "#008f7a", "#0081cf"}) {
      out.push_back(hexStrToPix(text));
    }
    return out;
  }();
  return colors;
}

// formatComplex and formatTriple are parts of the file names, which users'
// scripts match: keep them byte for byte.
std::string formatComplex(const Complex<double>& c) {
  return platform::formatDoubleParen(c.re) + " :+ " + platform::formatDoubleParen(c.im);
}

std::string formatTriple(const Triple<double>& t) {
  return "(" + platform::formatDouble(t.from) + "," + platform::formatDouble(t.step) + "," +
         platform::formatDouble(t.to) + ")";
}

StepsFractal getJulStepsFractal(const Complex<double>& c, double radius, const Triple<double>& range,
                                StepsFractal::Coloring coloring, const std::string& coloringName) {
  // Spelled as numName spells it: the file name users' scripts match.
  std::string name = "Steps_" + coloringName + "_" + formatComplex(c) + "_" +
                     platform::formatDouble(radius) + "_" + formatTriple(range);
  return StepsFractal(
      std::move(name), range, range,
      [c, radius](double x, double y) { return getJuliaStepsFunc(c, radius, x, y); },
      std::move(coloring));
}

// ---------------------------------------------------------------------------
// Presets

namespace {

constexpr Complex<double> c1{-0.79, 0.15};
constexpr Complex<double> c2{0.28, 0.008};
constexpr Complex<double> cBasic{1.0, 1.0};

RgbPixel redLinear2(const double& v) { return getRedLinColoring(2.0, v); }

RgbPixel redLinear10(const mpz_class& k) {
  return getRedLinColoring(10.0, detail::integerToDouble(k));
}

RgbPixel paletteOfRounded(const double& v) {
  return getColorListColoring(myColors(), detail::roundToWrappedInt64(v));
}

RgbPixel paletteOfCount(const mpz_class& k) { return getColorListColoring(myColors(), k); }

// The named Num presets count with an unbounded integer.
mpz_class presetCount() { return mpz_class(6); }

}  // namespace

// The colouring names below ("redLinear 2", "redLinear 10", "myColors
// coloring") are parts of the file names, which users' scripts match: keep
// them byte for byte.
const NumFractal& julNum1Red() {
  static const NumFractal f = getJulNumFractal(c1, presetCount(), range, redLinear2, "redLinear 2");
  return f;
}

const NumFractal& julNum2Red() {
  static const NumFractal f = getJulNumFractal(c2, presetCount(), range, redLinear2, "redLinear 2");
  return f;
}

const NumFractal& julNum1Col() {
  static const NumFractal f =
      getJulNumFractal(c1, presetCount(), range, paletteOfRounded, "myColors coloring");
  return f;
}

const NumFractal& julNum2Col() {
  static const NumFractal f =
      getJulNumFractal(c2, presetCount(), range, paletteOfRounded, "myColors coloring");
  return f;
}

const StepsFractal& julSteps1Col() {
  static const StepsFractal f =
      getJulStepsFractal(c1, 2.0, range, paletteOfCount, "myColors coloring");
  return f;
}

const StepsFractal& julSteps2Col() {
  static const StepsFractal f =
      getJulStepsFractal(c2, 2.0, range, paletteOfCount, "myColors coloring");
  return f;
}

const StepsFractal& julSteps1Red() {
  static const StepsFractal f = getJulStepsFractal(c1, 2.0, range, redLinear10, "redLinear 10");
  return f;
}

const StepsFractal& julSteps2Red() {
  static const StepsFractal f = getJulStepsFractal(c2, 2.0, range, redLinear10, "redLinear 10");
  return f;
}

NumFractal getJulNumBasicRed(int64_t n) {
  return getJulNumFractal(cBasic, n, range, redLinear2, "redLinear 2");
}

NumFractal getJulNumBasicCol(int64_t n) {
  return getJulNumFractal(cBasic, n, range, paletteOfRounded, "myColors coloring");
}

// ---------------------------------------------------------------------------
// Rendering and the program

template Complex<double> complexPower(const Complex<double>&, const Complex<double>&);
template double complexMagnitude(const Complex<double>&);
template double complexPhase(const Complex<double>&);
template Complex<double> juliaNum<double, int64_t>(const Complex<double>&, int64_t, double, double);
template Complex<double> juliaNum<double>(const Complex<double>&, const mpz_class&, double, double);
template mpz_class getJuliaStepsFunc(const Complex<double>&, double, double, double);
template RgbImage imageFromFractal(const NumFractal&);
template RgbImage imageFromFractal(const StepsFractal&);
template void savePngFractal(const NumFractal&);
template void savePngFractal(const StepsFractal&);

void main() {
  for (int64_t n = 1; n <= 6; ++n) savePngFractal(getJulNumBasicRed(n));
}

}  // namespace quenvar
