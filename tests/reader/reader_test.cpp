/*
 * Tests the reader of a coefficient line piece by piece and as a whole. Pieces cuts the line at
 * commas, withImagPart completes a piece that lacks an imaginary part, parseCoefficient and
 * parseComponent read the values, and coefficients combines these over a line. Results are
 * compared as binary32 bit patterns through bitsOf, so negative zero, infinities and the NaN
 * pattern are checked exactly. Every rejected text must throw Failure carrying exactly
 * unreadableMessage, and the death test checks how that message ends the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bits.hpp"
#include "failure.hpp"
#include "reader.hpp"

namespace {

// Whether reading fails with the one message of an unreadable text.
template <class Read>
::testing::AssertionResult failsToRead(Read read) {
  // Passes only if read throws Failure with exactly unreadableMessage. Any other message, or a
  // read that returns, is reported as a failure that says which case happened. Exceptions of other
  // types are not caught here, so they escape and fail the test.
  try {
    read();
  } catch (const Failure& failure) {
    if (failure.what() == unreadableMessage) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "failed with \"" << failure.what() << "\"";
  }
  return ::testing::AssertionFailure() << "read";
}

// Mirrors how a single piece of a line is read: a piece without a colon first gets a zero
// imaginary part, so "1" is parsed as "1:+0.0".
ComplexBits readPiece(std::string_view piece) { return bitsOf(parseCoefficient(withImagPart(piece))); }

std::vector<std::string_view> allPieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  Pieces walk(line);
  // Stops at the first empty optional from next(). Each piece is kept exactly as the walk returns
  // it, without trimming.
  while (const std::optional<std::string_view> piece = walk.next()) {
    pieces.push_back(*piece);
  }
  return pieces;
}

TEST(Pieces, CutsAtEveryCommaKeepingEmptyAndUntrimmedPieces) {
  using Texts = std::vector<std::string_view>;
  // Even an empty line yields one empty piece: n commas always give n+1 pieces, so the 199 commas
  // below give 200. Surrounding spaces stay in the pieces, and the value reader has to accept
  // them.
  EXPECT_EQ(allPieces(""), Texts{""});
  EXPECT_EQ(allPieces("0.5"), Texts{"0.5"});
  EXPECT_EQ(allPieces("1,"), (Texts{"1", ""}));
  EXPECT_EQ(allPieces(",1"), (Texts{"", "1"}));
  EXPECT_EQ(allPieces("1,,2"), (Texts{"1", "", "2"}));
  EXPECT_EQ(allPieces("1 , 0 , 1"), (Texts{"1 ", " 0 ", " 1"}));
  EXPECT_EQ(allPieces(std::string(199, ',')).size(), 200u);
}

TEST(WithImagPart, AppendsAZeroImaginaryPartOnlyWithoutAColon) {
  // The only thing checked is whether a colon is present. So "1:2" passes through unchanged and is
  // rejected later, and "" becomes ":+0.0", which still fails because the real part is missing.
  EXPECT_EQ(withImagPart("0.5"), "0.5:+0.0");
  EXPECT_EQ(withImagPart("1 "), "1 :+0.0");
  EXPECT_EQ(withImagPart(""), ":+0.0");
  EXPECT_EQ(withImagPart("1:2"), "1:2");
  EXPECT_EQ(withImagPart("1 :+ 2"), "1 :+ 2");
}

struct PieceCase {
  std::string piece;
  std::uint32_t re;
  std::uint32_t im;
};

void PrintTo(const PieceCase& c, std::ostream* out) { *out << '"' << c.piece << '"'; }

class ReadablePiece : public ::testing::TestWithParam<PieceCase> {};

TEST_P(ReadablePiece, ReadsAsItsCoefficient) {
  const PieceCase& c = GetParam();
  EXPECT_EQ(readPiece(c.piece), (ComplexBits{{c.re}, {c.im}}));
}

// Bit patterns of the named binary32 values. Comparing patterns instead of floats is what lets -0
// differ from +0 in the cases below.
constexpr std::uint32_t one = 0x3F800000u;
constexpr std::uint32_t two = 0x40000000u;
constexpr std::uint32_t minusOne = 0xBF800000u;
constexpr std::uint32_t minusTwo = 0xC0000000u;
constexpr std::uint32_t thousand = 0x447A0000u;
constexpr std::uint32_t twoTo24 = 0x4B800000u;
constexpr std::uint32_t nextAfterOne = 0x3F800001u;

// Either part, or the whole piece, may sit in any depth of parentheses. Whitespace includes
// Unicode spaces and may follow a minus sign. The imaginary part must follow ":+", and "-NaN"
// reads as the same pattern as "NaN".
INSTANTIATE_TEST_SUITE_P(Syntax, ReadablePiece,
                         ::testing::Values(PieceCase{"1:+ -2", one, minusTwo}, PieceCase{"1:+(-2)", one, minusTwo},
                                           PieceCase{"(1):+(2)", one, two}, PieceCase{"(1:+2)", one, two},
                                           PieceCase{"((1:+2))", one, two}, PieceCase{" 1 :+ 2 ", one, two},
                                           PieceCase{"((1):+2)", one, two}, PieceCase{"(((1)):+((2)))", one, two},
                                           PieceCase{"1\t:+\t2", one, two}, PieceCase{" 1 ", one, positiveZero},
                                           PieceCase{"\u00A0" "1" "\u3000", one, positiveZero},
                                           PieceCase{"\u1680\u180E\u2000\u2005\u200A\u202F\u205F" "1" "\v\f\r\n",
                                                     one, positiveZero},
                                           PieceCase{"- 1", minusOne, positiveZero},
                                           PieceCase{"(-1)", minusOne, positiveZero},
                                           PieceCase{"( - 1 )", minusOne, positiveZero},
                                           PieceCase{"-0", negativeZero, positiveZero},
                                           PieceCase{"NaN", quietNan, positiveZero},
                                           PieceCase{"-NaN", quietNan, positiveZero},
                                           PieceCase{"Infinity", positiveInfinity, positiveZero},
                                           PieceCase{"-Infinity", negativeInfinity, positiveZero},
                                           PieceCase{"0:+Infinity", positiveZero, positiveInfinity},
                                           PieceCase{"-0:+ -0", negativeZero, negativeZero}));

// Rounding is to nearest, ties to even. 1.000000059604644775390625 is exactly 1 + 2^-24, halfway
// between 1 and the next float, so it reads as 1; one more trailing digit tips it up to
// nextAfterOne. 16777217 (2^24 + 1) is a tie in the same way. "0x1e3" is the hex integer 483, not
// an exponent form.
INSTANTIATE_TEST_SUITE_P(
    Literals, ReadablePiece,
    ::testing::Values(
        PieceCase{"1e3", thousand, positiveZero}, PieceCase{"1E+3", thousand, positiveZero},
        PieceCase{"1E-2", 0x3C23D70Au, positiveZero}, PieceCase{"0.1", 0x3DCCCCCDu, positiveZero},
        PieceCase{"0x10", 0x41800000u, positiveZero}, PieceCase{"0XaB", 0x432B0000u, positiveZero},
        PieceCase{"0o17", 0x41700000u, positiveZero}, PieceCase{"0O17", 0x41700000u, positiveZero},
        PieceCase{"0x1e3", 0x43F18000u, positiveZero}, PieceCase{"007", 0x40E00000u, positiveZero},
        PieceCase{"16777217", twoTo24, positiveZero}, PieceCase{"0x1000001", twoTo24, positiveZero},
        PieceCase{"1.000000059604644775390625", one, positiveZero},
        PieceCase{"1.0000000596046447753906251", nextAfterOne, positiveZero},
        PieceCase{"3.4028235e38", largestFinite, positiveZero},
        PieceCase{"3.4028236e38", positiveInfinity, positiveZero},
        PieceCase{"340282356779733661637539395458142568448", positiveInfinity, positiveZero},
        PieceCase{"340282356779733661637539395458142568447", largestFinite, positiveZero},
        PieceCase{"8e-46", smallestSubnormal, positiveZero}, PieceCase{"7e-46", positiveZero, positiveZero},
        PieceCase{"1e-40", 0x000116C2u, positiveZero}, PieceCase{"1e400", positiveInfinity, positiveZero},
        PieceCase{"-1e400", negativeInfinity, positiveZero}, PieceCase{"1e-400", positiveZero, positiveZero},
        PieceCase{"1e-99999999999", positiveZero, positiveZero},
        PieceCase{"1e99999999999", positiveInfinity, positiveZero},
        PieceCase{"0e99999999999", positiveZero, positiveZero},
        PieceCase{"0.000e-5", positiveZero, positiveZero},
        PieceCase{"1e000000000000000000000000000003", thousand, positiveZero},
        PieceCase{"1e" + std::string(40, '9'), positiveInfinity, positiveZero},
        PieceCase{"0.0001e-" + std::string(40, '9'), positiveZero, positiveZero},
        // The exponent is far out of range, but the position of the leading
        // digit brings the value back to 10^3.
        PieceCase{"0." + std::string(1000, '0') + "1e1004", thousand, positiveZero},
        PieceCase{"1" + std::string(1000, '0') + "e-997", thousand, positiveZero}));

// Hexadecimal and octal integers beyond 24 bits are rounded once, to even on
// a tie, with every digit beyond the kept ones counting.
INSTANTIATE_TEST_SUITE_P(
    RadixIntegers, ReadablePiece,
    ::testing::Values(PieceCase{"0x1000003", 0x4B800002u, positiveZero},
                      PieceCase{"0xFFFFFF8", 0x4D800000u, positiveZero},
                      PieceCase{"0xFFFFFFFF", 0x4F800000u, positiveZero},
                      PieceCase{"0x1000001" + std::string(20, '0'), 0x73800000u, positiveZero},
                      PieceCase{"0x1000001" + std::string(19, '0') + "1", 0x73800001u, positiveZero},
                      PieceCase{"0x1000003" + std::string(20, '0'), 0x73800002u, positiveZero},
                      PieceCase{"0xFFFFFF7" + std::string(25, 'F'), largestFinite, positiveZero},
                      PieceCase{"0xFFFFFF8" + std::string(25, '0'), positiveInfinity, positiveZero},
                      PieceCase{"0x" + std::string(32, 'F'), positiveInfinity, positiveZero},
                      PieceCase{"0x" + std::string(1000, '0') + "1", one, positiveZero},
                      PieceCase{"0o1" + std::string(42, '0'), 0x7E800000u, positiveZero},
                      PieceCase{"0o" + std::string(43, '7'), positiveInfinity, positiveZero},
                      PieceCase{"-0x0", negativeZero, positiveZero}));

// Each piece is also tried between two readable pieces, so a failure in the middle of a line must
// not be lost.
class UnreadablePiece : public ::testing::TestWithParam<std::string> {};

TEST_P(UnreadablePiece, FailsWithTheOneMessage) {
  // The lambdas capture nothing and can still call GetParam because it is a static member of the
  // parameterized fixture.
  EXPECT_TRUE(failsToRead([] { readPiece(GetParam()); }));
  EXPECT_TRUE(failsToRead([] { coefficients("1," + GetParam() + ",2"); }));
}

// Among the rejected forms: a unary plus; a sign directly after ":+" with no space or parentheses;
// a minus in front of parentheses, although "(-1)" reads; lowercase or all-caps infinity and nan;
// U+2028, U+0085 and U+FEFF, which do not count as whitespace; and malformed UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, UnreadablePiece,
    ::testing::Values(".5", "+1", "1.", "", "   ", "3i", ":+2", "1:+", "1:2", "1:+-2", "1:+2:+3", "1 2",
                      "(1:+2):+3", "-(1)", "--1", "- -1", "-.5", "1e", "1e+", "1.e5", "0x", "0o8", "0b1", "inf",
                      "nan", "infinity", "INFINITY", "Infinity'", "x", "(1", "1)", "((1):+2", "(1):+2)", "()",
                      "1 :+ 2 3", "1;", std::string("1\0", 2), "\xFF", "\xC2", "1\xE2\x80", "\xC2\xA0\xA0",
                      "\xC0\xA0" "1", "\u2028" "1", "\u0085" "1", "\uFEFF" "1"));

// Reads a single real part. Parentheses and surrounding whitespace are accepted, but a colon, an
// unbalanced parenthesis or an empty text fails.
TEST(ParseComponent, ReadsOnePartAlone) {
  EXPECT_EQ(bitsOf(parseComponent(" -1 ")), Bits{minusOne});
  EXPECT_EQ(bitsOf(parseComponent("(((2)))")), Bits{two});
  EXPECT_EQ(bitsOf(parseComponent("Infinity")), Bits{positiveInfinity});
  EXPECT_TRUE(failsToRead([] { parseComponent("1:+2"); }));
  EXPECT_TRUE(failsToRead([] { parseComponent("((2)"); }));
  EXPECT_TRUE(failsToRead([] { parseComponent(""); }));
}

// Each piece is read on its own, with its own whitespace, radix prefix and imaginary part. The
// result keeps the order of the line.
TEST(Coefficients, OnePerPieceInLineOrder) {
  const std::vector<Complex> values = coefficients("1, 0x2 ,-3:+4");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(bitsOf(values[0]), (ComplexBits{{one}, {positiveZero}}));
  EXPECT_EQ(bitsOf(values[1]), (ComplexBits{{two}, {positiveZero}}));
  EXPECT_EQ(bitsOf(values[2]), (ComplexBits{{0xC0400000u}, {0x40800000u}}));
  // "0" followed by 199 copies of ",0" gives 200 pieces, a polynomial of degree 199.
  std::string degree199 = "0";
  for (int k = 1; k < 200; ++k) {
    degree199 += ",0";
  }
  EXPECT_EQ(coefficients(degree199).size(), 200u);
}

class UnreadableLine : public ::testing::TestWithParam<std::string> {};

TEST_P(UnreadableLine, FailsWithTheOneMessage) {
  EXPECT_TRUE(failsToRead([] { coefficients(GetParam()); }));
}

// One empty or blank piece anywhere makes the whole line fail, and that includes a line that is
// empty or only whitespace.
INSTANTIATE_TEST_SUITE_P(Lines, UnreadableLine, ::testing::Values("", "1,2,", ",1", "1,,2", "    ", "\t"));

// The failure convention turns the message into the program's failure line.
TEST(UnreadableLineDeathTest, EndsTheRunWithTheFailureLine) {
  // The block runs in a child process. Only the last path component of the program name, "quarne",
  // appears in the message. The anchored pattern requires that standard error holds exactly that
  // one line and that reportFailure ends the run with exit code 1.
  EXPECT_EXIT(
      {
        setProgramName("/usr/local/bin/quarne");
        try {
          coefficients("1,,2");
        } catch (const Failure& failure) {
          reportFailure(failure.what());
        }
      },
      ::testing::ExitedWithCode(1), "^quarne: failed to parse a text as a value\n$");
}

}  // namespace
