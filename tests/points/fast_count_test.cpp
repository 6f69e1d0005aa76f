#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "axes.hpp"
#include "fast_count.hpp"
#include "literal_evaluation.hpp"
#include "points.hpp"
#include "reader.hpp"

namespace {

#ifdef QUARNE_SANITIZE_BUILD
// The sanitizers slow every operation down; a sample keeps the runs short.
constexpr std::uint64_t patternStride = 4099;
constexpr std::size_t columnStride = 25;
#else
constexpr std::uint64_t patternStride = 1;
constexpr std::size_t columnStride = 1;
#endif

bool scaledTest(Complex z) { return modulus(z) >= escapeRadius; }

void expectSameEscape(Complex z) {
  ASSERT_EQ(reachesEscapeRadius(z), scaledTest(z))
      << std::hexfloat << z.re << " " << z.im << " (0x" << std::hex
      << std::bit_cast<std::uint32_t>(z.re) << ", 0x" << std::bit_cast<std::uint32_t>(z.im) << ")";
}

// Every binary32 value as the real part with a zero imaginary part: the
// squares overflow, underflow and round at every exponent. The 2^32 patterns
// are cut into slices that run as tests of their own, side by side.
constexpr std::uint64_t sliceCount = 32;
constexpr std::uint64_t patternsPerSlice = (std::uint64_t{1} << 32) / sliceCount;

class EveryValueSweep : public testing::TestWithParam<std::uint64_t> {};

TEST_P(EveryValueSweep, AgreesWithAZeroImaginaryPart) {
  const std::uint64_t first = GetParam() * patternsPerSlice;
  for (std::uint64_t pattern = first; pattern < first + patternsPerSlice; pattern += patternStride) {
    expectSameEscape({std::bit_cast<float>(static_cast<std::uint32_t>(pattern)), 0.0f});
    if (HasFatalFailure()) {
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, EveryValueSweep, testing::Range<std::uint64_t>(0, sliceCount));

// Pairs whose sum of squares lies within a few units of 4.0: for each real
// part, the imaginary parts around the one that makes the modulus 2.
TEST(EscapeTestEquivalence, NeighboursOfTheRadius) {
  for (float re = 0.0f; re <= 2.0f; re = std::nextafter(re + 1e-4f, 3.0f)) {
    const float im = std::sqrt(4.0f - re * re);
    float candidate = im;
    for (int step = 0; step < 6; ++step) {
      candidate = std::nextafter(candidate, 0.0f);
    }
    for (int step = 0; step < 12; ++step, candidate = std::nextafter(candidate, 3.0f)) {
      expectSameEscape({re, candidate});
      expectSameEscape({candidate, re});
      expectSameEscape({-re, -candidate});
    }
  }
  for (float v = 2.0f, step = 0; step < 64; v = std::nextafter(v, 0.0f), ++step) {
    for (const float other : {0.0f, 1e-30f, 1e-20f, 1e-10f, 1e-4f, 0x1p-126f, 0x1p-149f}) {
      expectSameEscape({v, other});
      expectSameEscape({other, v});
    }
  }
}

TEST(EscapeTestEquivalenceSweep, RandomPairs) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::uint32_t> anyPattern;
  std::uniform_real_distribution<float> nearRadius(-2.5f, 2.5f);
  const std::size_t pairs = 20'000'000 / patternStride + 1000;
  for (std::size_t i = 0; i < pairs; ++i) {
    expectSameEscape({std::bit_cast<float>(anyPattern(random)), std::bit_cast<float>(anyPattern(random))});
    expectSameEscape({nearRadius(random), nearRadius(random)});
    if (testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

// The power sequence, whose squares are shared, against power() from z alone.
TEST(PowerSequenceTest, EveryPowerKeepsItsGrouping) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> part(-1.5f, 1.5f);
  for (int sample = 0; sample < 200; ++sample) {
    const Complex z{part(random), part(random)};
    PowerSequence<float> sequence = powers(z);
    for (unsigned k = 1; k <= 300; ++k) {
      const Complex shared = sequence(k);
      const Complex alone = power(z, k);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(shared), std::bit_cast<std::uint64_t>(alone)) << k;
    }
  }
}

std::string repeated(const std::string& piece, int count, const std::string& last) {
  std::string line;
  for (int k = 0; k < count; ++k) {
    line += piece + ",";
  }
  return line + last;
}

struct LineCase {
  const char* name;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

class FastCountTest : public testing::TestWithParam<LineCase> {};

// Every count of the grid, from the lanes (as built for each instruction set
// that this processor has) and from escapeCount over the literal evaluation; and the polynomial read from the line, whose powers
// share their squares, gives the literal value wherever the walk goes.
TEST_P(FastCountTest, CountsEqualThoseOfTheLiteralPath) {
  const std::vector<Complex> coefficientList = coefficients(GetParam().line);
  Polynomial p = evalPoly(GetParam().line);
  std::vector<int> counts(yCoords().size());
  for (std::size_t column = 0; column < xCoords().size(); column += columnStride) {
    const float x = xCoords()[column];
    std::vector<int> expected;
    for (const float y : yCoords()) {
      expected.push_back(literalCount(coefficientList, gridPointToComplex(x, y)));
    }
    for (const InstructionSet set : instructionSets) {
      if (processorHas(set)) {
        columnEscapeCounts(set, coefficientList, x, yCoords(), counts);
        ASSERT_EQ(counts, expected) << "instruction set " << instructionSetName(set) << ", column " << column;
      }
    }
    columnEscapeCounts(coefficientList, x, yCoords(), counts);
    ASSERT_EQ(counts, expected) << "widest instruction set, column " << column;
    const Complex z = gridPointToComplex(x, yCoords()[column]);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(p(z)),
              std::bit_cast<std::uint64_t>(literalEvaluation(coefficientList, z)))
        << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FastCountTest,
    testing::Values(LineCase{"julia", "-0.8:+0.156,0,1"}, LineCase{"dendrite", "-0.12:+0.75,0,1"},
                    LineCase{"half", "0.5,0,1"}, LineCase{"square", "0,0,1"},
                    LineCase{"rabbit", "-0.123:+0.745,0,1"}, LineCase{"one", "1,0,1"},
                    LineCase{"signedZeros", "-0:+ -0,-0,1"}, LineCase{"cubic", "0.4,0,0,1"},
                    LineCase{"quartic", "0.3:+0.2,0,0,0,1"}, LineCase{"quintic", "-0.5,0,0,0,0,1"},
                    LineCase{"degree20", repeated("0.05:+ -0.02", 20, "1")},
                    LineCase{"linear", "0.1,1.5"}, LineCase{"constant", "0.25"},
                    LineCase{"infinity", "Infinity"}, LineCase{"nan", "NaN"},
                    LineCase{"infinityAbove", "0,0,Infinity"},
                    LineCase{"hexadecimal", "0x0:+0x0, 0x0, 0x1"},
                    LineCase{"parenthesised", "((-0.75):+(0.1)), (0), ((1:+0))"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace

namespace {

// A polynomial too long to be copied into lanes, whose terms put each
// coefficient into lanes as they go: its counts against escapeCount over the
// polynomial read from the line, whose evaluation the lines above check
// against the literal one. The last coefficient makes every value above 1
// in modulus overflow to escape, so the counts spread.
TEST(FastCountLongPolynomial, CountsEqualThoseOfThePolynomial) {
  const std::string line = "-0.8:+0.156,0,1," + repeated("0", static_cast<int>(largestLaneCopiedCount) - 3, "1e-30");
  const std::vector<Complex> coefficientList = coefficients(line);
  ASSERT_GT(coefficientList.size(), largestLaneCopiedCount);
  Polynomial p = evalPoly(line);
  std::vector<int> counts(yCoords().size());
  for (const std::size_t column : {std::size_t{250}, std::size_t{900}}) {
    const float x = xCoords()[column];
    std::vector<int> expected;
    for (const float y : yCoords()) {
      expected.push_back(pointCount(p, x, y));
    }
    ASSERT_GT(std::set<int>(expected.begin(), expected.end()).size(), 3u) << "column " << column;
    for (const InstructionSet set : instructionSets) {
      if (processorHas(set)) {
        columnEscapeCounts(set, coefficientList, x, yCoords(), counts);
        ASSERT_EQ(counts, expected) << "instruction set " << instructionSetName(set) << ", column " << column;
      }
    }
  }
}

}  // namespace
