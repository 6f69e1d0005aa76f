#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bits.hpp"
#include "failure.hpp"
#include "polynomial.hpp"
#include "reader.hpp"

namespace {

struct LineCase {
  std::string line;
  Complex z;
  std::uint32_t re;
  std::uint32_t im;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

class WholeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WholeLine, EvaluatesTermByTermFromTheConstantUp) {
  const LineCase& c = GetParam();
  Polynomial p = evalPoly(c.line);
  EXPECT_EQ(bitsOf(p(c.z)), (ComplexBits{{c.re}, {c.im}}));
}

constexpr Complex half{0.5f, 0.5f};
const Complex minusOnePointTwo = complexOf(0xBF99999Au, 0xBF99999Au);

// 1 and then zero coefficients: no zero term is skipped, so once a power of
// 2 overflows (z^128), its zero coefficient brings NaN in.
std::string oneThenZeros(int zeros) {
  std::string line = "1";
  for (int k = 0; k < zeros; ++k) {
    line += ",0";
  }
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WholeLine,
    ::testing::Values(LineCase{"-0.8:+0.156,0,1", half, 0xBF4CCCCDu, 0x3F27EF9Eu},
                      LineCase{"1 , 0 , 1", half, 0x3F800000u, 0x3F000000u},
                      LineCase{"0.4,0,0,1", half, 0x3E19999Au, 0x3E800000u},
                      LineCase{"(0.3):+(-0.5), 0, 1", half, 0x3E99999Au, positiveZero},
                      LineCase{"0.25", half, 0x3E800000u, positiveZero},
                      LineCase{"0.25", {-1e30f, 7.0f}, 0x3E800000u, positiveZero},
                      LineCase{"0,1", half, 0x3F000000u, 0x3F000000u},
                      // 1 + 2^-24 is a tie back to 1, twice; Horner's scheme would give 0x3F800001.
                      LineCase{"1,5.9604645e-8,5.9604645e-8", {1.0f, 0.0f}, 0x3F800000u, positiveZero},
                      // z^4 squared twice; ((z·z)·z)·z would give 0xC104B5DE.
                      LineCase{"0,0,0,0,1", minusOnePointTwo, 0xC104B5DDu, positiveZero},
                      LineCase{"Infinity", half, positiveInfinity, quietNan},
                      LineCase{"-0", half, positiveZero, positiveZero},
                      LineCase{"-0:+ -0", {-2.0f, -3.0f}, positiveZero, positiveZero},
                      LineCase{oneThenZeros(127), {2.0f, 0.0f}, 0x3F800000u, positiveZero},
                      LineCase{oneThenZeros(128), {2.0f, 0.0f}, quietNan, quietNan},
                      LineCase{oneThenZeros(199), {2.0f, 0.0f}, quietNan, quietNan}));

TEST(Polynomial, ReadsTheCoefficientsOfTheLine) {
  Polynomial p = evalPoly("-0.8:+0.156,0,1");
  const std::span<const Complex> values = p.coefficients();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(bitsOf(values[0]), (ComplexBits{{0xBF4CCCCDu}, {0x3E1FBE77u}}));
  EXPECT_EQ(bitsOf(values[1]), (ComplexBits{{positiveZero}, {positiveZero}}));
  EXPECT_EQ(bitsOf(values[2]), (ComplexBits{{0x3F800000u}, {positiveZero}}));
}

// Making the polynomial reads nothing; its first application fails.
TEST(Polynomial, AnUnreadableLineFailsAtTheFirstApplication) {
  Polynomial p = evalPoly("1,,2");
  try {
    p(half);
    FAIL() << "read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.what(), unreadableMessage);
  }
}

// The line is read once, at the first application: later applications keep
// its coefficients even when the text behind the view changes.
TEST(Polynomial, KeepsTheCoefficientsOfTheFirstApplication) {
  std::string line = "0.5,0";
  Polynomial p = evalPoly(line);
  const ComplexBits first = bitsOf(p(half));
  line = "junk";
  EXPECT_EQ(bitsOf(p(half)), first);
  EXPECT_EQ(first, (ComplexBits{{0x3F000000u}, {positiveZero}}));
}

}  // namespace
