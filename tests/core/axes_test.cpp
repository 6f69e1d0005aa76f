/*
 * Checks the two axis lists, xCoords and yCoords, and axisRun, which builds their runs, by exact
 * float bit patterns through bitsOf and Bits. Each axis is a rising run of 500 values, the same
 * run with the sign set, and a closing +0.0. axisRun steps by doubling its last value and
 * subtracting the one before, and stops at the first candidate past its bound.
 */
#include "axes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "bits.hpp"

namespace {

constexpr std::size_t axisLength = 1001;
// Values in each rising run; the falling run has as many, so the closing zero makes 500 + 500 + 1
// = axisLength.
constexpr std::size_t runLength = 500;

struct Position {
  std::size_t index;
  std::uint32_t bits;
};

// Positions 2, 3, 8, 15, 63 and 126 follow the six halfway cases of the
// recurrence; any other way of stepping, or rounding ties away from zero,
// differs there.
TEST(Axes, TellingPositions) {
  const std::vector<Position> positions{
      {0, 0x3B03126F},   {1, 0x3B83126F},   {2, 0x3BC49BA6},   {3, 0x3C03126E},   {8, 0x3C9374BA},
      {15, 0x3D03126A},  {63, 0x3E031262},  {126, 0x3E820C2C}, {249, 0x3EFFFF78}, {250, 0x3F0082CE},
      {499, 0x3F7FFF50}, {500, 0xBB03126F}, {999, 0xBF7FFF50}, {1000, positiveZero},
  };
  // Both axes are held to the same patterns, so a change to either list alone fails here.
  for (const auto* axis : {&xCoords(), &yCoords()}) {
    ASSERT_EQ(axis->size(), axisLength);
    for (const Position& p : positions) {
      EXPECT_EQ(bitsOf((*axis)[p.index]), Bits{p.bits}) << "position " << p.index;
    }
  }
}

TEST(Axes, FallingRunMirrorsTheRisingRunAndZeroCloses) {
  const std::vector<float>& x = xCoords();
  const std::vector<float>& y = yCoords();
  ASSERT_EQ(x.size(), axisLength);
  ASSERT_EQ(y.size(), axisLength);
  for (std::size_t k = 0; k < runLength; ++k) {
    // Index 500 + k must be index k with negativeZero's bits ORed in, so the two differ at most in
    // sign; the next checks keep every rising value strictly between 0 and 1.
    EXPECT_EQ(bitsOf(x[runLength + k]).pattern, bitsOf(x[k]).pattern | negativeZero) << k;
    EXPECT_GT(x[k], 0.0f) << k;
    EXPECT_LT(std::fabs(x[k]), 1.0f) << k;
  }
  for (std::size_t k = 0; k < axisLength; ++k) {
    EXPECT_EQ(bitsOf(x[k]).pattern, bitsOf(y[k]).pattern) << k;
  }
  EXPECT_EQ(bitsOf(x.back()), Bits{positiveZero});
}

// The bound is 1.0 plus half a step, 0x3F8020C5: a499 passes it and a500, the
// next candidate, is the first that does not.
TEST(Axes, RunsEndAtTheFirstCandidatePastTheBound) {
  const struct {
    float first;
    float second;
    float limit;
    std::uint32_t failing;
  } runs[] = {{0.002f, 0.004f, 1.0f, 0x3F804131}, {-0.002f, -0.004f, -1.0f, 0xBF804131}};
  for (const auto& r : runs) {
    const std::vector<float> run = axisRun(r.first, r.second, r.limit);
    ASSERT_EQ(run.size(), runLength);
    // The value the recurrence would give next: twice the last kept value minus the one before it.
    const float candidate = (run[499] + run[499]) - run[498];
    EXPECT_EQ(bitsOf(candidate), Bits{r.failing});
    EXPECT_LE(std::fabs(run[499]), floatOf(0x3F8020C5));
    EXPECT_GT(std::fabs(candidate), floatOf(0x3F8020C5));
  }
}

struct RunCase {
  std::string name;
  float first;
  float second;
  float limit;
  std::vector<float> run;
};

TEST(Axes, TheBoundAndDirectionApplyFromTheFirstValue) {
  // The limit itself is kept, as the rising and falling runs end on ±3. Direction comes from first
  // to second, so falling from 0 towards 3 is past the bound at once and yields nothing.
  const std::vector<RunCase> cases{
      {"rising", 0.0f, 1.0f, 3.0f, {0.0f, 1.0f, 2.0f, 3.0f}},
      {"falling", 0.0f, -1.0f, -3.0f, {0.0f, -1.0f, -2.0f, -3.0f}},
      {"first value past the bound", 2.0f, 3.0f, 1.0f, {}},
      {"second value past the bound", 1.0f, 3.0f, 1.0f, {1.0f}},
      {"falling towards a limit above", 0.0f, -1.0f, 3.0f, {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(axisRun(c.first, c.second, c.limit), c.run);
  }
}

}  // namespace
