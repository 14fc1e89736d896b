// Colourings, colour texts, the builders' names and the record text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <quenvar/platform/error.h>
#include <quenvar/Main.h>
#include "tests/testutil.h"

using namespace quenvar;  // for platform::

using platform::RgbPixel;
using quenvar::Complex;

namespace {

// These serve mainly as inputs. NaN is unequal even to itself, so an EXPECT_EQ with qnan as the
// expected value could not pass; inf can be expected, as the overflow check on integerToDouble
// does.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using testutil::errorText;

// The two ways hexStrToPix fails. Tests compare the whole text, so they also tell which check
// fired: this one for a wrong length or a missing '#', digitError for a well-shaped string holding
// a non-digit. The expected outputs of the downstream programs in the install test spell this text
// out again and must change with it.
const std::string shapeError =
    "src/Main:(17,1)-(20,94): Non-exhaustive patterns in function hexStrToPix";
const std::string digitError = "Maybe.fromJust: Nothing";

}  // namespace

// The red channel is 255 / m * v, rounded to the nearest integer with ties going to the even one,
// then taken modulo 256. Large values therefore wrap around instead of stopping at 255.
TEST(StillRedLinear, RoundsHalfToEvenAndWraps) {
  struct Case {
    double m, v;
    int red;
  };
  // With m = 2 the factor is 127.5: v = 1 gives 127.5, rounded to 128; v = 3 gives 382.5, rounded
  // to the even 382, and 382 - 256 = 126; v = -1 gives -128, which wraps to 128. With m = 10, v =
  // 11 gives 280.5, then 280, then 24. Division by m = 0, NaN and infinity all end in red 0.
  const std::vector<Case> cases = {
      {2, 0, 0},       {2, 1, 128},    {2, 2, 255},     {2, 3, 126},   {2, 4, 254},
      {2, -1, 128},    {0, 1, 0},      {0, 0, 0},       {0, -1, 0},    {10, 1, 26},
      {10, 11, 24},    {2, qnan, 0},    {2, inf, 0},     {2, 1e300, 0}, {2, -2, 1},
      // The magnitudes of c = 1 + 1i from 0 over n = 1 .. 6.
      {2, 0.0, 0},     {2, 1.4142135623730951, 180}, {2, 3.1622776601683795, 147},
      {2, 9.899494936611667, 238}, {2, 97.00515450222225, 80}, {2, 9408.979647124343, 29},
  };
  for (const Case& c : cases) {
    RgbPixel p = quenvar::getRedLinColoring(c.m, c.v);
    // The whole pixel is compared, so green and blue must stay 0 as well. The cast is needed
    // because an int variable inside braces would be a narrowing conversion.
    EXPECT_EQ((RgbPixel{static_cast<uint8_t>(c.red), 0, 0}), p) << c.m << " " << c.v;
  }
}

// The index is a floored remainder, so negative indices count back from the end: with eight
// entries 9 selects entry 1 and -1 selects entry 7. The 64-bit and the unbounded overloads must
// agree on this.
TEST(StillPalette, IndexesModuloTheLength) {
  const auto& colors = quenvar::myColors();
  ASSERT_EQ(8u, colors.size());
  EXPECT_EQ((RgbPixel{214, 93, 177}), quenvar::getColorListColoring(colors, int64_t{9}));
  EXPECT_EQ((RgbPixel{0, 129, 207}), quenvar::getColorListColoring(colors, int64_t{-1}));
  EXPECT_EQ((RgbPixel{132, 94, 194}), quenvar::getColorListColoring(colors, int64_t{8}));
  EXPECT_EQ((RgbPixel{214, 93, 177}), quenvar::getColorListColoring(colors, mpz_class(9)));
  EXPECT_EQ((RgbPixel{0, 129, 207}), quenvar::getColorListColoring(colors, mpz_class(-1)));

  // Unbounded integers are reduced modulo 2^64 into the signed range first,
  // which a palette whose length does not divide 2^64 shows.
  const std::vector<RgbPixel> three = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  // 2^64 leaves remainder 1 when divided by 3, so each value below lands on a different entry if
  // the 64-bit reduction is skipped: 2^64 + 5 would select entry 0 instead of 5 mod 3 = 2, and
  // 2^63 would select entry 2 instead of entry 1.
  const mpz_class two64 = mpz_class(1) << 64;
  const mpz_class two63 = mpz_class(1) << 63;
  EXPECT_EQ(three[0], quenvar::getColorListColoring(three, two64));       // 2^64 -> 0
  EXPECT_EQ(three[2], quenvar::getColorListColoring(three, two64 + 5));   // -> 5
  EXPECT_EQ(three[1], quenvar::getColorListColoring(three, two63));       // -> -2^63
  EXPECT_EQ(three[2], quenvar::getColorListColoring(three, -two64 - 1));  // -> -1
  EXPECT_EQ(three[1], quenvar::getColorListColoring(three, int64_t{-2}));
  // An unsigned index is reinterpreted as signed first: 2^64 - 1 becomes -1 and selects entry 2,
  // whereas an unsigned remainder by 3 would be 0.
  EXPECT_EQ(three[2], quenvar::getColorListColoring(three, uint64_t{18446744073709551615u}));

  // An empty palette has no valid index, so the remainder by its length must raise this error
  // rather than read past the end. The index 0 is no exception.
  EXPECT_EQ("divide by zero",
            errorText([] { quenvar::getColorListColoring(std::vector<RgbPixel>{}, int64_t{3}); }));
  EXPECT_EQ("divide by zero",
            errorText([] { quenvar::getColorListColoring(std::vector<RgbPixel>{}, mpz_class(0)); }));
}

TEST(StillPalette, PresetColourings) {
  // Num pictures: the magnitude rounded half to even selects the entry.
  const auto& col = quenvar::julNum1Col().coloring();
  const auto& colors = quenvar::myColors();
  struct Case {
    double v;
    size_t index;
  };
  // Ties go to the even integer, so 0.5 selects entry 0 while 1.5 and 2.5 both select entry 2;
  // -1.4 rounds to -1 and selects entry 7. Past the signed 64-bit range the value wraps: 2^63 +
  // 4096 is a multiple of 8 and selects entry 0, where clamping to 2^63 - 1 would select entry 7.
  // NaN and the infinities count as 0.
  const std::vector<Case> cases = {
      {0.0, 0},   {0.5, 0}, {1.5, 2},    {2.5, 2},   {3.49, 3}, {-0.5, 0},
      {-1.4, 7},  {9.0, 1}, {1e300, 0},  {qnan, 0},   {inf, 0},  {-inf, 0},
      {9223372036854775808.0 + 4096.0, 0},
      {-9223372036854775808.0 - 2048.0 * 3, 0},
      {7.0e15 + 5.0, 5},  // 7000000000000005 mod 8
  };
  for (const Case& c : cases) EXPECT_EQ(colors[c.index], col(c.v)) << c.v;

  // Steps pictures: the count selects the entry, or is scaled by 255 / 10.
  const auto& stepsCol = quenvar::julSteps1Col().coloring();
  // 11 mod 8 = 3.
  EXPECT_EQ(colors[3], stepsCol(mpz_class(11)));
  const auto& stepsRed = quenvar::julSteps1Red().coloring();
  EXPECT_EQ((RgbPixel{26, 0, 0}), stepsRed(mpz_class(1)));
  EXPECT_EQ((RgbPixel{24, 0, 0}), stepsRed(mpz_class(11)));
  // 2^80 * 25.5 is 51 * 2^79, a multiple of 256, so the red wraps to exactly 0.
  EXPECT_EQ((RgbPixel{0, 0, 0}), stepsRed(mpz_class(1) << 80));
  // Counts beyond 2^53 become the nearest double, not a truncated one.
  const mpz_class big = (mpz_class(1) << 55) + 5;
  // Doubles near 2^55 are 8 apart, so 2^55 + 5 lies nearer to 2^55 + 8 than to 2^55. Cutting off
  // the low bits would give 36028797018963968.
  EXPECT_EQ(36028797018963976.0, quenvar::detail::integerToDouble(big));
  EXPECT_EQ(quenvar::getRedLinColoring(10.0, 36028797018963976.0), stepsRed(big));
  // Halfway cases go to the even neighbour; any lower bit breaks the tie.
  EXPECT_EQ(9007199254740992.0, quenvar::detail::integerToDouble(mpz_class("9007199254740993")));
  // Doubles just above 2^53 are 2 apart. 2^53 + 3 is halfway between 2^53 + 2 and 2^53 + 4, and
  // the latter has the even significand, so this tie goes up while the one above goes down. The
  // sign does not change the choice.
  EXPECT_EQ(9007199254740996.0, quenvar::detail::integerToDouble(mpz_class("9007199254740995")));
  EXPECT_EQ(-9007199254740996.0, quenvar::detail::integerToDouble(mpz_class("-9007199254740995")));
  // The tie shifted up by 20 bits. Adding 1 sets only the lowest bit, far below the rounding
  // position, so the conversion has to look at all the discarded bits and not just the first few.
  const mpz_class tie = ((mpz_class(1) << 53) + 1) << 20;
  EXPECT_EQ(std::ldexp(9007199254740992.0, 20), quenvar::detail::integerToDouble(tie));
  EXPECT_EQ(std::ldexp(9007199254740994.0, 20), quenvar::detail::integerToDouble(tie + 1));
  // 2^1024 is above the largest finite double, so the result is infinity.
  EXPECT_EQ(inf, quenvar::detail::integerToDouble(mpz_class(1) << 1024));
}

// The shape is checked before the digits: seven characters with '#' in front, or shapeError. Only
// then are the six digits read, in either case, and a character that is no hex digit gives
// digitError. For example, "#845ec2" yields 0x84, 0x5e, 0xc2, which is 132, 94, 194.
TEST(StillHexStrToPix, ParsesAndRejects) {
  struct Case {
    std::string text;
    RgbPixel pixel;
    std::string error;
  };
  // Several literals are split in two because a hex escape takes in every hex digit that follows
  // it: written in one piece, the "2" after \xA7 would become part of the escape. The case with a
  // NUL byte passes its length of 7, since construction from a plain C string would end at the
  // NUL.
  const std::vector<Case> cases = {
      {"#845ec2", {132, 94, 194}, ""},
      {"#845EC2", {132, 94, 194}, ""},
      {"#ABCDEF", {171, 205, 239}, ""},
      {"#aBcDeF", {171, 205, 239}, ""},
      {"#000000", {0, 0, 0}, ""},
      {"#ffffff", {255, 255, 255}, ""},
      {"845ec2", {}, shapeError},
      {"#845ec2 ", {}, shapeError},
      {"#845e", {}, shapeError},
      {"", {}, shapeError},
      {"#", {}, shapeError},
      {"x845ec2", {}, shapeError},
      {"#845ec22", {}, shapeError},
      {"#845ecg", {}, digitError},
      {"#g45ec2", {}, digitError},
      {"# 45ec2", {}, digitError},
      // Characters, not bytes: seven characters in eight bytes reach the
      // digits; six characters in eight bytes fail the shape.
      {"#845e\xC3\xA7" "2", {}, digitError},         // "#845eç2"
      {"#845e\xE2\x82\xAC", {}, shapeError},      // "#845e€"
      {"#\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", {}, digitError},  // "#éééééé"
      {"\xC3\xA4" "845ec2", {}, shapeError},      // "ä845ec2"
      {"\xEF\xBC\x83" "845ec2", {}, shapeError},  // fullwidth number sign
      {"#\xF0\x9F\x98\x80" "45ec2", {}, digitError},  // an emoji as the first digit
      {std::string("#84\0ec2", 7), {}, digitError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty error text marks a case that must parse; for the others the pixel field is not
    // looked at.
    if (c.error.empty()) {
      EXPECT_EQ(c.pixel, quenvar::hexStrToPix(c.text));
    } else {
      EXPECT_EQ(c.error, errorText([&] { quenvar::hexStrToPix(c.text); }));
    }
  }
}

// Malformed UTF-8: every byte that does not begin a well-formed character
// (overlong form, surrogate, above U+10FFFF, cut off, stray continuation)
// counts as one character that is no digit, so it can neither pass as the
// ASCII it spells nor hide from the length rule.
TEST(StillHexStrToPix, MalformedUtf8IsOneNonDigitPerByte) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The expected error follows from the count of characters. "#1234" and a two-byte overlong form
  // make 5 + 2 = 7, so the shape holds and the digits fail; "#12345" and the same bytes make 8, so
  // the shape fails. A decoder that accepted the overlong "A" would see "#12345A" there and return
  // a colour.
  const std::vector<Case> cases = {
      // Overlong forms of "A" and "1", in two, three and four bytes.
      {"#" "\xC1\x81\xC1\x81\xC1\x81\xC1\x81\xC1\x81\xC1\x81", shapeError},  // 13 characters
      {"#1234" "\xC1\x81", digitError},
      {"#12345" "\xC1\x81", shapeError},
      {"#12345" "\xC0\xB1", shapeError},
      {"#12345" "\xE0\x80\xB1", shapeError},
      {"#123" "\xE0\x80\x80", digitError},
      {"#12345" "\xF0\x80\x80\xB1", shapeError},
      {"#12" "\xF0\x80\x80\xB1", digitError},
      // Surrogates.
      {"#123" "\xED\xA0\x80", digitError},
      {"#12345" "\xED\xBF\xBF", shapeError},
      // Above U+10FFFF, and lead bytes that begin nothing.
      {"#12" "\xF4\x90\x80\x80", digitError},
      {"#12345" "\xF4\x90\x80\x80", shapeError},
      {"#12345" "\xF8\x88\x80\x80\x80", shapeError},
      {"#12345" "\xFF", digitError},
      // Cut-off sequences, at the end and before ASCII.
      {"#12345" "\xE2\x82", shapeError},
      {"#1234" "\xE2\x82", digitError},
      {"#" "\xE2\x82" "2345", digitError},
      {"#12" "\xF0\x9F\x98" "4", digitError},
      {"#12345" "\xF0\x9F\x98", shapeError},
      // Stray continuation bytes, alone or after a whole character.
      {"#123456" "\x80", shapeError},
      {"#12345" "\x80", digitError},
      {"#" "\x80\x80" "2345", digitError},
      {"#1234" "\xC3\xA9" "\x80", digitError},
      {"\x80" "#12345", shapeError},
      // Well-formed characters at the edges of each length are one character each.
      {"#12345" "\xC2\x80", digitError},          // U+0080
      {"#12345" "\xDF\xBF", digitError},          // U+07FF
      {"#12345" "\xE0\xA0\x80", digitError},      // U+0800
      {"#12345" "\xED\x9F\xBF", digitError},      // U+D7FF
      {"#12345" "\xEE\x80\x80", digitError},      // U+E000
      {"#12345" "\xEF\xBF\xBF", digitError},      // U+FFFF
      {"#12345" "\xF0\x90\x80\x80", digitError},  // U+10000
      {"#12345" "\xF4\x8F\xBF\xBF", digitError},  // U+10FFFF
      {"#1234" "\xE2\x82\xAC", shapeError},       // "#1234€", six characters
  };
  for (const Case& c : cases) {
    std::string bytes;
    // The loop variable must be unsigned. Where char is signed, bytes from 0x80 up would be
    // negative, pass the ASCII test and never be escaped.
    for (unsigned char ch : c.text) {
      static const char hex[] = "0123456789ABCDEF";
      bytes += ch < 0x80 ? std::string(1, static_cast<char>(ch))
                         : std::string("\\x") + hex[ch >> 4] + hex[ch & 15];
    }
    // The trace shows the escaped form, for instance \xC3 for that byte, so a failure message
    // stays readable although the input is not valid UTF-8.
    SCOPED_TRACE(bytes);
    EXPECT_EQ(c.error, errorText([&] { quenvar::hexStrToPix(c.text); }));
  }
}

TEST(StillHexStrToPix, Palette) {
  const std::vector<RgbPixel> expected = {{132, 94, 194}, {214, 93, 177}, {255, 111, 145},
                                          {255, 150, 113}, {255, 199, 95}, {249, 248, 113},
                                          {0, 143, 122},  {0, 129, 207}};
  EXPECT_EQ(expected, quenvar::myColors());
  // Equal addresses show that calls return one shared palette and not a new one each time, so
  // references to it may be kept.
  EXPECT_EQ(&quenvar::myColors(), &quenvar::myColors());
}

// In a complex number each negative part stands in parentheses, including -0.0, while NaN and
// positive infinity stand bare. A triple never adds them, as its own punctuation separates the
// values. Small and large magnitudes take exponent form: 0.005 is 5.0e-3 and 1e7 is 1.0e7.
TEST(StillTexts, ComplexAndTriple) {
  EXPECT_EQ("(-0.79) :+ 0.15", quenvar::formatComplex({-0.79, 0.15}));
  EXPECT_EQ("0.28 :+ 8.0e-3", quenvar::formatComplex({0.28, 0.008}));
  EXPECT_EQ("0.28 :+ (-8.0e-3)", quenvar::formatComplex({0.28, -0.008}));
  EXPECT_EQ("1.0 :+ 1.0", quenvar::formatComplex({1.0, 1.0}));
  EXPECT_EQ("(-0.0) :+ NaN", quenvar::formatComplex({-0.0, qnan}));
  EXPECT_EQ("Infinity :+ (-Infinity)", quenvar::formatComplex({inf, -inf}));
  EXPECT_EQ("(-2.0,5.0e-3,2.0)", quenvar::formatTriple(quenvar::range));
  EXPECT_EQ("(-0.0,-1.0e7,1.5e10)", quenvar::formatTriple({-0.0, -1.0e7, 1.5e10}));
}

// A name joins the kind, the colouring label, the constant, the count or bound, and the range with
// underscores. Saved pictures use it as their file name under images/, as the install test's paths
// show, so a change in this format also renames the files.
TEST(StillNames, PresetsAndBuilders) {
  for (int64_t n = 1; n <= 6; ++n) {
    const std::string count = std::to_string(n);
    EXPECT_EQ("Num_redLinear 2_1.0 :+ 1.0_" + count + "_(-2.0,5.0e-3,2.0)",
              quenvar::getJulNumBasicRed(n).name());
    EXPECT_EQ("Num_myColors coloring_1.0 :+ 1.0_" + count + "_(-2.0,5.0e-3,2.0)",
              quenvar::getJulNumBasicCol(n).name());
  }
  // A negative count is written bare, unlike a negative part of the complex constant.
  EXPECT_EQ("Num_redLinear 2_1.0 :+ 1.0_-3_(-2.0,5.0e-3,2.0)",
            quenvar::getJulNumBasicRed(-3).name());

  const std::vector<std::pair<std::string, std::string>> presets = {
      {quenvar::julNum1Red().name(), "Num_redLinear 2_(-0.79) :+ 0.15_6_(-2.0,5.0e-3,2.0)"},
      {quenvar::julNum2Red().name(), "Num_redLinear 2_0.28 :+ 8.0e-3_6_(-2.0,5.0e-3,2.0)"},
      {quenvar::julNum1Col().name(), "Num_myColors coloring_(-0.79) :+ 0.15_6_(-2.0,5.0e-3,2.0)"},
      {quenvar::julNum2Col().name(), "Num_myColors coloring_0.28 :+ 8.0e-3_6_(-2.0,5.0e-3,2.0)"},
      {quenvar::julSteps1Col().name(),
       "Steps_myColors coloring_(-0.79) :+ 0.15_2.0_(-2.0,5.0e-3,2.0)"},
      {quenvar::julSteps2Col().name(),
       "Steps_myColors coloring_0.28 :+ 8.0e-3_2.0_(-2.0,5.0e-3,2.0)"},
      {quenvar::julSteps1Red().name(),
       "Steps_redLinear 10_(-0.79) :+ 0.15_2.0_(-2.0,5.0e-3,2.0)"},
      {quenvar::julSteps2Red().name(), "Steps_redLinear 10_0.28 :+ 8.0e-3_2.0_(-2.0,5.0e-3,2.0)"},
  };
  for (const auto& [actual, expected] : presets) EXPECT_EQ(expected, actual);

  // Counts of either type and any size are written in decimal.
  const mpz_class huge("-123456789012345678901234567890");
  // This value fits no 64-bit type, so the name must be made from the unbounded integer itself.
  EXPECT_EQ("Num_x_1.0 :+ 1.0_-123456789012345678901234567890_(-2.0,5.0e-3,2.0)",
            quenvar::getJulNumFractal(Complex<double>{1.0, 1.0}, huge, quenvar::range,
                                      quenvar::julNum1Red().coloring(), "x")
                .name());
  // The bound -2.5 stays bare while both parts of the constant get parentheses, so the two number
  // forms must not share one formatter blindly.
  EXPECT_EQ("Steps_c_(-1.0) :+ (-0.0)_-2.5_(0.0,0.1,1.0)",
            quenvar::getJulStepsFractal({-1.0, -0.0}, -2.5, {0.0, 0.1, 1.0},
                                        quenvar::julSteps1Col().coloring(), "c")
                .name());
}

// Repeated calls to a preset return the same object, which lets callers hold on to the reference.
TEST(StillNames, PresetsAreSharedAndBuildersFresh) {
  EXPECT_EQ(&quenvar::julNum1Red(), &quenvar::julNum1Red());
  EXPECT_EQ(&quenvar::julSteps2Red(), &quenvar::julSteps2Red());
  // The record fields as the builders set them.
  const auto& f = quenvar::julNum2Red();
  EXPECT_EQ(quenvar::range, f.xRange());
  EXPECT_EQ(quenvar::range, f.yRange());
  // The stored function must already carry its constant and count, leaving just the point to
  // supply. The comparison is exact, so it has to yield the same double as the direct call, not
  // merely a close one.
  EXPECT_EQ(quenvar::getJuliaNumFunc(Complex<double>{0.28, 0.008}, 6, 0.3, -0.7),
            f.func()(0.3, -0.7));
  const auto& s = quenvar::julSteps1Red();
  EXPECT_EQ(quenvar::getJuliaStepsFunc(Complex<double>{-0.79, 0.15}, 2.0, 1.5, 1.0),
            s.func()(1.5, 1.0));
}

// The text form is the bare name, without quotes, and passing 11 as second argument adds no
// parentheses. Lists put the names in brackets, separated by a comma without a space.
TEST(StillTexts, RecordShowsAsItsName) {
  const auto a = quenvar::getJulNumBasicRed(1);
  const auto b = quenvar::getJulNumBasicCol(2);
  EXPECT_EQ(a.name(), quenvar::show(a));
  EXPECT_EQ(a.name(), quenvar::show(a, 11));
  // The element type is deduced from a and b, which works because red and palette pictures share
  // one type.
  EXPECT_EQ("[" + a.name() + "," + b.name() + "]", quenvar::show(std::vector{a, b}));
  EXPECT_EQ("[]", quenvar::show(std::vector<quenvar::NumFractal>{}));
}

TEST(StillColorFunc, AppliesTheColouringToTheValue) {
  // The function is deliberately asymmetric: (2, 3) gives 23, while swapped coordinates would give
  // 32. The fixed 7 and 9 show that the colouring's pixel comes back unchanged.
  auto f = [](double x, double y) { return x * 10 + y; };
  auto col = [](double v) { return RgbPixel{static_cast<uint8_t>(v), 7, 9}; };
  EXPECT_EQ((RgbPixel{23, 7, 9}), quenvar::colorFunc(f, col, 2.0, 3.0));
  const auto& p = quenvar::julNum1Red();
  EXPECT_EQ(p.coloring()(p.func()(0.1, 0.2)), quenvar::colorFunc(p.func(), p.coloring(), 0.1, 0.2));
}
