/*
 * Checks colorIndex and colorD over a table of counts: every count, negative or not, wraps to an
 * index from 0 to 39, and colorD gives each index a fixed red, green and blue, compared by exact
 * bit pattern.
 */
#include "colour.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "bits.hpp"

namespace {

constexpr std::uint32_t zero = 0x00000000;
constexpr std::uint32_t low = 0x3E99999A;     // 0.3
constexpr std::uint32_t middle = 0x3F19999A;  // 0.6
constexpr std::uint32_t high = 0x3F4CCCCD;    // 0.8
constexpr std::uint32_t one = 0x3F800000;

struct ColourCase {
  int n;
  int index;
  std::uint32_t red;
  std::uint32_t green;
  std::uint32_t blue;
};

// Both ends of every class, and counts the escape count never yields.
TEST(ColorD, ClassBoundaries) {
  // Index 0 is black, the classes are four indices wide from 1, and the last holds 37 to 39.
  // Wrapping stays non-negative: −1 gives 39, −36 gives 4, and INT_MAX gives 2147483647 − 40 ×
  // 53687091 = 7, a middle blue.
  const std::vector<ColourCase> cases{
      {0, 0, zero, zero, zero},          {1, 1, zero, zero, low},          {4, 4, zero, zero, low},
      {5, 5, zero, zero, middle},        {8, 8, zero, zero, middle},       {9, 9, zero, zero, one},
      {12, 12, zero, zero, one},         {13, 13, low, zero, one},         {16, 16, low, zero, one},
      {17, 17, middle, zero, one},       {20, 20, middle, zero, one},      {21, 21, one, zero, one},
      {24, 24, one, zero, one},          {25, 25, one, low, middle},       {28, 28, one, low, middle},
      {29, 29, one, middle, low},        {32, 32, one, middle, low},       {33, 33, one, one, zero},
      {36, 36, one, one, zero},          {37, 37, high, one, zero},        {39, 39, high, one, zero},
      {40, 0, zero, zero, zero},         {41, 1, zero, zero, low},         {80, 0, zero, zero, zero},
      {-1, 39, high, one, zero},         {-40, 0, zero, zero, zero},       {-41, 39, high, one, zero},
      {-36, 4, zero, zero, low},         {INT_MAX, 7, zero, zero, middle}, {INT_MIN, 32, one, middle, low},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(colorIndex(c.n), c.index);
    const Color3 colour = colorD(c.n);
    EXPECT_EQ(bitsOf(colour.red), Bits{c.red});
    EXPECT_EQ(bitsOf(colour.green), Bits{c.green});
    EXPECT_EQ(bitsOf(colour.blue), Bits{c.blue});
  }
}

}  // namespace
