/*
 * Checks the library's coloured point list for a line against its own point functions, comparing
 * floats by exact bit pattern. Element k of the list is the grid point with x from xCoords()[k /
 * 1001] and y from yCoords()[k % 1001], so x changes only every 1001 elements. Other tests check
 * the count and colour of single points, repeated walks over the list, a line that cannot be read,
 * and grid values passed through unchanged.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "axes.hpp"
#include "failure.hpp"
#include "points.hpp"

namespace {

// Compares by bit pattern, so values that are equal as floats but differ in bits, such as +0 and
// -0, still count as different.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

constexpr std::uint32_t low = 0x3E99999Au;     // 0.3
constexpr std::uint32_t middle = 0x3F19999Au;  // 0.6

// Colour compared channel by channel by exact bits; the PrintTo below shows the bits in hex when a
// check fails.
struct ColorBits {
  std::uint32_t red;
  std::uint32_t green;
  std::uint32_t blue;
  friend bool operator==(ColorBits, ColorBits) = default;
};

ColorBits bitsOf(Color3 c) { return {bits(c.red), bits(c.green), bits(c.blue)}; }

void PrintTo(ColorBits c, std::ostream* out) {
  *out << std::hex << "(0x" << c.red << ", 0x" << c.green << ", 0x" << c.blue << ")";
}

TEST(ColoredPointsTest, RunsColumnByColumnWithXTheOuterWalk) {
  ColoredPoints points("0,0,1");
  // 1001 x values times 1001 y values.
  ASSERT_EQ(points.size(), 1'002'001u);
  struct Element {
    std::size_t index;
    std::uint32_t x;
    std::uint32_t y;
  };
  // Element 1'000 is the last of the first column (first x, last y), and 1'001 is the first of the
  // second column.
  for (const Element e : {Element{0, 0x3B03126F, 0x3B03126F}, Element{1, 0x3B03126F, 0x3B83126F},
                          Element{1'000, 0x3B03126F, 0x00000000}, Element{1'001, 0x3B83126F, 0x3B03126F},
                          Element{1'002'000, 0x00000000, 0x00000000}}) {
    SCOPED_TRACE(e.index);
    points.color(e.index);
    const Vertex3 v = points.vertex(e.index);
    EXPECT_EQ(bits(v.x), e.x);
    EXPECT_EQ(bits(v.y), e.y);
    EXPECT_EQ(bits(v.z), 0x00000000u);
  }
  // For example, k = 1'001 gives x index 1 and y index 0.
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vertex3 v = points.vertex(k);
    ASSERT_EQ(bits(v.x), bits(xCoords()[k / 1001])) << k;
    ASSERT_EQ(bits(v.y), bits(yCoords()[k % 1001])) << k;
    ASSERT_EQ(bits(v.z), 0x00000000u) << k;
  }
}

struct PointCase {
  std::string line;
  std::size_t index;
  int count;
  ColorBits color;
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << '"' << c.line << "\" element " << c.index; }

class PointColorTest : public testing::TestWithParam<PointCase> {};

// x is the real part: swapping the parts gives the first two "0.5,0,1" cases
// each other's colour.
TEST_P(PointColorTest, CountsAndColoursOfTheList) {
  const PointCase& c = GetParam();
  // 250'249 is 249 · 1001 + 1000, so x index 249 and y index 1000; 1'001'249 swaps these to 1000
  // and 249.
  const float x = xCoords()[c.index / 1001];
  const float y = yCoords()[c.index % 1001];
  Polynomial p = evalPoly(c.line);
  EXPECT_EQ(pointCount(p, x, y), c.count);
  EXPECT_EQ(bitsOf(pointColor(p, x, y)), c.color);
  // The colour stored in the list must equal pointColor's colour for the same point.
  ColoredPoints points(c.line);
  EXPECT_EQ(bitsOf(points.color(c.index)), c.color);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PointColorTest,
    testing::Values(PointCase{"0.5,0,1", 250'249, 4, {0, 0, low}},
                    PointCase{"0.5,0,1", 1'001'249, 6, {0, 0, middle}},
                    PointCase{"0.5,0,1", 1'002'000, 5, {0, 0, middle}},
                    PointCase{"0,0,1", 0, 40, {0, 0, 0}},
                    PointCase{"0,0,1", 499'998, 2, {0, 0, low}}));

TEST(ColoredPointsTest, LaterWalksGiveTheStoredPointsAgain) {
  ColoredPoints points("-0.8:+0.156,0,1");
  std::vector<ColoredPoint> first;
  for (std::size_t k = 0; k < points.size(); ++k) {
    first.push_back({points.vertex(k), points.color(k)});
  }
  // A second walk must give the first walk's bits again for every element.
  for (std::size_t k = 0; k < points.size(); ++k) {
    ASSERT_EQ(bitsOf(points.color(k)), bitsOf(first[k].color)) << k;
    ASSERT_EQ(bits(points.vertex(k).x), bits(first[k].vertex.x)) << k;
  }
}

// Nothing is read when the list is made; the first point's colour reads the
// line, and a line that does not read fails there, and again at the next try.
TEST(ColoredPointsTest, AnUnreadableLineFailsAtTheFirstColour) {
  ColoredPoints points("1,,2");
  EXPECT_EQ(points.size(), 1'002'001u);
  EXPECT_THROW(points.color(0), Failure);
  // A failed read is not kept as a result: each new try throws again.
  EXPECT_THROW(points.color(0), Failure);
}

TEST(PointFunctionsTest, TheGridPointIsTheStartValueAndTheVertex) {
  // Each axis value goes through toFloat unchanged.
  for (const float v : xCoords()) {
    ASSERT_EQ(bits(toFloat(v)), bits(v));
  }
  const Complex z = gridPointToComplex(0.002f, -0.5f);
  EXPECT_EQ(bits(z.re), bits(0.002f));
  EXPECT_EQ(bits(z.im), bits(-0.5f));
  const Vertex3 v = pointVertex(-0.002f, 0.5f);
  EXPECT_EQ(bits(v.x), bits(-0.002f));
  EXPECT_EQ(bits(v.y), bits(0.5f));
  EXPECT_EQ(bits(v.z), 0x00000000u);
}

}  // namespace
