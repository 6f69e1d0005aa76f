/*
 * Tests escapeCount, which applies a step function from a start value and returns a count, by
 * wrapping the step so each value it makes is recorded. follow builds a Course from the start
 * value and those records, so a test can check both the count and how many times the step ran, and
 * read the modulus after each step. Grid cases evaluate polynomials, given as coefficient lists,
 * at points of the xCoords and yCoords axes. Other cases use constant or identity steps to pin
 * down the start test, the start count and infinite or NaN parts.
 */
#include "escape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "axes.hpp"
#include "bits.hpp"

namespace {

// (((0 + c0·z^0) + c1·z^1) + ...) + cn·z^n, as the polynomial of an input line
// is evaluated.
Complex evaluate(std::span<const Complex> coefficients, Complex z) {
  Complex sum = complexZero;
  // Terms are added in rising k, each with its own power, which fixes one order of rounding; the
  // bit-exact expectations below depend on it.
  for (std::size_t k = 0; k < coefficients.size(); ++k) {
    sum = sum + coefficients[k] * power(z, static_cast<unsigned>(k));
  }
  return sum;
}

const std::vector<Complex> zSquaredPlusOne{{1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const std::vector<Complex> zSquaredPlusC{complexOf(0xBF4CCCCD, 0x3E1FBE77), {0.0f, 0.0f}, {1.0f, 0.0f}};
const std::vector<Complex> infinity{complexOf(positiveInfinity, positiveZero)};
const std::vector<Complex> notANumber{complexOf(quietNan, positiveZero)};

// The count of one start value and its course: z0 and every value p made.
struct Course {
  int count;
  std::vector<Complex> values;

  // values holds z0 first, so the step ran one time fewer than there are values.
  std::size_t applications() const { return values.size() - 1; }
  float modulusOf(std::size_t k) const { return modulus(values.at(k)); }
};

template <class Function>
Course follow(Function p, Complex z0, int n = 0) {
  // z0 is stored before escapeCount runs, so values[k] is the value after k applications.
  Course course{0, {z0}};
  course.count = escapeCount(
      [&](Complex z) {
        // The step captures course by reference and appends inside each call, so the list grows
        // exactly as escapeCount calls p.
        course.values.push_back(p(z));
        return course.values.back();
      },
      z0, n);
  return course;
}

Course follow(const std::vector<Complex>& coefficients, std::size_t x, std::size_t y) {
  return follow([&](Complex z) { return evaluate(coefficients, z); }, Complex{xCoords().at(x), yCoords().at(y)});
}

struct GridCase {
  std::string name;
  // A reference to the namespace-scope vectors above, which outlive every case.
  const std::vector<Complex>& coefficients;
  std::size_t x;
  std::size_t y;
  int count;
};

TEST(EscapeCount, GridPointsCountTheirApplications) {
  const std::vector<GridCase> cases{
      {"z^2 + 1 at 0.002 + 0.002i", zSquaredPlusOne, 0, 0, 2},
      {"z^2 + 1 at -0.99998951", zSquaredPlusOne, 999, 1000, 2},
      {"z^2 + c at 0.002 + 0.002i", zSquaredPlusC, 0, 0, 40},
      {"z^2 + c at 0.49999595 + 0.49999595i", zSquaredPlusC, 249, 249, 4},
      {"z^2 + c at 0.004 + 0.67799366i", zSquaredPlusC, 1, 338, 40},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Course course = follow(c.coefficients, c.x, c.y);
    EXPECT_EQ(course.count, c.count);
    // With a start count of 0, each application adds one to the count, so the two must match.
    EXPECT_EQ(course.applications(), static_cast<std::size_t>(c.count));
  }
}

TEST(EscapeCount, AModulusOfExactlyTwoEscapes) {
  const Course course = follow(zSquaredPlusOne, 0, 0);
  ASSERT_EQ(course.applications(), 2u);
  EXPECT_EQ(bitsOf(course.modulusOf(1)), bitsOf(1.0f));
  // Near zero, z^2 + 1 gives 1, then 1 + 1 = 2 exactly; a modulus of exactly 2 ends the run at
  // count 2, so the test is >= 2, not > 2.
  EXPECT_EQ(bitsOf(course.values[2].re), bitsOf(2.0f));
  EXPECT_EQ(bitsOf(course.modulusOf(2)), bitsOf(2.0f));
}

TEST(EscapeCount, TheValueOfTheFortiethApplicationIsStillTested) {
  const Course escaping = follow(zSquaredPlusC, 1, 338);
  ASSERT_EQ(escaping.applications(), 40u);
  // Value 39 is below 2 and value 40 above it, so the value of the last application is checked
  // too.
  EXPECT_EQ(bitsOf(escaping.modulusOf(39)), bitsOf(1.6742544f));
  EXPECT_EQ(bitsOf(escaping.modulusOf(40)), bitsOf(3.5638826f));

  const Course bounded = follow(zSquaredPlusC, 0, 0);
  ASSERT_EQ(bounded.applications(), 40u);
  float largest = 0.0f;
  std::size_t largestAt = 0;
  // Scans all 41 values, z0 included, keeping the first index of the strict maximum.
  for (std::size_t k = 0; k <= 40; ++k) {
    if (bounded.modulusOf(k) > largest) {
      largest = bounded.modulusOf(k);
      largestAt = k;
    }
  }
  EXPECT_EQ(bitsOf(largest), bitsOf(1.1201319f));
  EXPECT_EQ(largestAt, 35u);
  EXPECT_EQ(bitsOf(bounded.modulusOf(40)), bitsOf(0.18179585f));

  const Course quick = follow(zSquaredPlusC, 249, 249);
  EXPECT_EQ(bitsOf(quick.modulusOf(3)), bitsOf(1.7404282f));
  EXPECT_EQ(bitsOf(quick.modulusOf(4)), bitsOf(2.956612f));
}

// p(z) = c0·(1 + 0i) with an infinite or NaN part: every value from the first
// application on has a NaN part, whose modulus never reaches 2. Every x of the
// grid, with the ends and middle of the vertical axis.
TEST(EscapeCount, ANanModulusNeverEscapes) {
  for (const auto* coefficients : {&infinity, &notANumber}) {
    const Complex value = evaluate(*coefficients, complexZero);
    EXPECT_TRUE(std::isnan(value.im));
    std::size_t mismatches = 0;
    for (const float x : xCoords()) {
      for (const std::size_t yPosition : {0u, 249u, 499u, 500u, 999u, 1000u}) {
        const float y = yCoords().at(yPosition);
        int applications = 0;
        const int count = escapeCount(
            [&](Complex z) {
              ++applications;
              return evaluate(*coefficients, z);
            },
            Complex{x, y}, 0);
        // A bool adds as 0 or 1, so one count covers every point; a NaN modulus fails >= 2, so
        // each run must go to maxIter.
        mismatches += count != maxIter || applications != maxIter;
      }
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

struct StartCase {
  std::string name;
  Complex z0;
  int n;
  int count;
};

// p sends every value to 3 + 0i, which escapes at once.
TEST(EscapeCount, StartValuesAndCounts) {
  const float belowTwo = floatOf(0x3FFFFFFF);  // 1.9999999
  const std::vector<StartCase> cases{
      {"already at 2", {2.0f, 0.0f}, 0, 0},
      {"already at 2 on the imaginary axis", {0.0f, -2.0f}, 0, 0},
      {"just below 2", {belowTwo, 0.0f}, 0, 1},
      {"just below 2 on the imaginary axis", {0.0f, belowTwo}, 0, 1},
      {"an infinite part", complexOf(positiveInfinity, 0x3F800000), 0, 0},
      {"a negative infinite part", complexOf(0x3F800000, negativeInfinity), 0, 0},
      {"a start count at the limit", {0.5f, 0.0f}, maxIter, maxIter},
      {"a start count past the limit", {0.5f, 0.0f}, maxIter + 5, maxIter + 5},
      {"a start count just below the limit", {0.5f, 0.0f}, maxIter - 1, maxIter},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The step returns 3 + 0i, so any start below 2 escapes after one application, and a start
    // count at or past the limit applies p zero times.
    const Course course = follow([](Complex) { return Complex{3.0f, 0.0f}; }, c.z0, c.n);
    EXPECT_EQ(course.count, c.count);
    // For example, n = maxIter - 1 gives count maxIter and 1 application; n = maxIter + 5 gives
    // min = count, so 0 applications.
    EXPECT_EQ(course.applications(), static_cast<std::size_t>(c.count - std::min(c.n, c.count)));
  }
}

TEST(EscapeCount, NanBesideAnInfinityNeverEscapes) {
  // The identity step keeps (NaN, +infinity) unchanged; its modulus is NaN, not infinity, so it
  // never escapes and the step runs maxIter times.
  const Course course = follow([](Complex z) { return z; }, complexOf(quietNan, positiveInfinity));
  EXPECT_EQ(course.count, maxIter);
  EXPECT_EQ(course.applications(), static_cast<std::size_t>(maxIter));
}

}  // namespace
