/*
 * Pins down how complex sums, products with complexOne and integer powers round, by comparing
 * exact bit patterns. power is held to a recursive statement of its grouping of squares, to itself
 * on four-lane vectors, and to z and complexOne for the first and zeroth powers, which form no
 * product. Hand-computed results for other groupings differ in the last bit, so the grouping is
 * part of what power must keep.
 */
#include "complex.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "bits.hpp"

namespace {

// Under round-to-nearest −0 + +0 is +0, so a sum with complexZero on either side turns both
// negative zero parts positive.
TEST(ComplexSum, TheZeroStartTurnsNegativeZeroPartsPositive) {
  const Complex negativeZeros = complexOf(negativeZero, negativeZero);
  EXPECT_EQ(bitsOf(complexZero + negativeZeros), bitsOf(complexOf(positiveZero, positiveZero)));
  EXPECT_EQ(bitsOf(negativeZeros + complexZero), bitsOf(complexOf(positiveZero, positiveZero)));
}

struct ProductCase {
  Complex z;
  Complex expected;
};

// The complex one is no identity: it is multiplied like any other number.
TEST(ComplexProduct, WithTheComplexOneIsAFullProduct) {
  const Complex finite = complexOf(0x3F9D70A4, 0xC0490FDB);  // 1.23, -3.1415927
  // Taking complexOne as 1 + 0i, as these expected values do, each is the full formula (a·1 − b·0,
  // a·0 + b·1): for (+∞, +0) the imaginary part ∞·0 + 0·1 is a NaN, and for (−0, −0) the real part
  // −0 − (−0) is +0 while −0 + −0 stays −0.
  const std::vector<ProductCase> cases{
      {finite, finite},
      {complexOf(smallestSubnormal, 0x80000001), complexOf(smallestSubnormal, 0x80000001)},
      {complexOf(positiveInfinity, positiveZero), complexOf(positiveInfinity, quietNan)},
      {complexOf(negativeInfinity, 0x40400000), complexOf(negativeInfinity, quietNan)},
      {complexOf(positiveZero, negativeInfinity), complexOf(quietNan, negativeInfinity)},
      {complexOf(positiveInfinity, negativeInfinity), complexOf(quietNan, quietNan)},
      {complexOf(quietNan, 0x3F800000), complexOf(quietNan, quietNan)},
      {complexOf(0x3F800000, quietNan), complexOf(quietNan, quietNan)},
      {complexOf(negativeZero, negativeZero), complexOf(positiveZero, negativeZero)},
      {complexOf(negativeZero, 0xC0000000), complexOf(positiveZero, 0xC0000000)},
      {complexOf(negativeZero, positiveZero), complexOf(negativeZero, positiveZero)},
      {complexOf(negativeZero, 0x40000000), complexOf(negativeZero, 0x40000000)},
      {complexOf(0x40400000, negativeZero), complexOf(0x40400000, positiveZero)},
      {complexOf(positiveZero, negativeZero), complexOf(positiveZero, positiveZero)},
      {complexOf(0xC0400000, negativeZero), complexOf(0xC0400000, negativeZero)},
  };
  for (const ProductCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(bitsOf(c.z)));
    EXPECT_EQ(bitsOf(c.z * complexOne), bitsOf(c.expected));
    EXPECT_EQ(bitsOf(complexOne * c.z), bitsOf(c.expected));
  }
}

TEST(ComplexPower, FourthPowerIsTheSquareOfTheSquare) {
  const Complex z = complexOf(0xBF99999A, 0xBF99999A);  // -1.2 - 1.2i
  // Equal magnitudes: the real part of the square is exactly +0.0.
  EXPECT_EQ(bitsOf(power(z, 2)), bitsOf(complexOf(positiveZero, 0x403851EC)));
  EXPECT_EQ(bitsOf(power(z, 4)), bitsOf(complexOf(0xC104B5DD, positiveZero)));
  // Three products in a row give a real-part pattern one higher than power's, so power must square
  // twice rather than multiply successively.
  EXPECT_EQ(bitsOf(((z * z) * z) * z).re, Bits{0xC104B5DE});
}

TEST(ComplexPower, SeventhPowerGroupsTheSquaresFromTheLowestUp) {
  const Complex z = complexOf(0xBFC00000, 0xBFA66666);  // -1.5 - 1.3i
  const Complex q1 = complexOf(0x3F0F5C2C, 0x40799999);
  const Complex q2 = complexOf(0xC16E57A6, 0x408BC6AB);
  EXPECT_EQ(bitsOf(power(z, 2)), bitsOf(q1));
  EXPECT_EQ(bitsOf(power(z, 3)), bitsOf(complexOf(0x40875C28, 0xC0D27EFA)));
  EXPECT_EQ(bitsOf(power(z, 4)), bitsOf(q2));
  EXPECT_EQ(bitsOf(power(z, 7)), bitsOf(complexOf(0xC2091DBE, 0x42E8EE29)));

  // Neither (z^4·z^2)·z nor six successive products gives power's pattern; the grouping power
  // keeps is z^4·(z^2·z), as recursivePower below spells out.
  EXPECT_EQ(bitsOf((q2 * q1) * z), bitsOf(complexOf(0xC2091DBC, 0x42E8EE28)));
  Complex successive = z;
  for (int i = 0; i < 6; ++i) {
    successive = successive * z;
  }
  EXPECT_EQ(bitsOf(successive), bitsOf(complexOf(0xC2091DBF, 0x42E8EE2A)));
}

// The same grouping stated recursively: z^k = z^(k/2)·z^(k/2) for a power of
// two, and z^P·z^(k-P) otherwise, P the largest power of two not above k.
Complex recursivePower(Complex z, unsigned k) {
  if (k <= 1) {
    return k == 0 ? complexOne : z;
  }
  // For k = 7, bit_floor gives 4, so the result is z^4·z^3; z^3 splits into z^2·z and z^4 into
  // z^2·z^2, each z^2 being z·z. The larger power always stays on the left.
  const unsigned largest = std::bit_floor(k);
  if (k == largest) {
    const Complex half = recursivePower(z, k / 2);
    return half * half;
  }
  return recursivePower(z, largest) * recursivePower(z, k - largest);
}

TEST(ComplexPower, AgreesWithTheRecursiveGroupingForEveryExponent) {
  const std::vector<Complex> zs{
      complexOf(0xBF99999A, 0xBF99999A), complexOf(0xBFC00000, 0xBFA66666),
      complexOf(0x3F333333, 0xBF333333), complexOf(0x3F8CCCCD, 0x3E99999A),
      complexOf(0xBF000000, 0x1E3CE508), complexOf(0x3F7FFF50, 0x3B03126F),
      complexOf(0x40000000, negativeZero), complexOf(0x5F000000, 0x3F800000),
  };
  for (const Complex z : zs) {
    for (unsigned k = 0; k <= 100; ++k) {
      SCOPED_TRACE(testing::PrintToString(bitsOf(z)) + " ^ " + std::to_string(k));
      EXPECT_EQ(bitsOf(power(z, k)), bitsOf(recursivePower(z, k)));
    }
    // The all-ones exponent makes every power of two from 1 to 2^31 a factor, far past the loop's
    // range.
    EXPECT_EQ(bitsOf(power(z, 0xFFFFFFFFu)), bitsOf(recursivePower(z, 0xFFFFFFFFu)));
  }
}

TEST(ComplexPower, ZerothAndFirstPowersFormNoProduct) {
  const Complex nanWithPayload = complexOf(0xFFC12345, 0x7FA00001);
  const std::vector<Complex> zs{
      nanWithPayload, complexOf(positiveZero, positiveZero), complexOf(negativeZero, negativeZero),
      complexOf(positiveInfinity, negativeInfinity), complexOf(negativeZero, 0x40000000)};
  for (const Complex z : zs) {
    SCOPED_TRACE(testing::PrintToString(bitsOf(z)));
    EXPECT_EQ(bitsOf(power(z, 0)), bitsOf(complexOne));
    // A sequence gives z^0 even after higher powers, from no square.
    PowerSequence<float> sequence(z);
    // The fifth power is asked for first and its value discarded, so the check below runs on a
    // sequence already used for a higher power.
    static_cast<void>(sequence(5));
    EXPECT_EQ(bitsOf(sequence(0)), bitsOf(complexOne));
    const Complex first = power(z, 1);
    // Exact patterns, NaN payloads included: z itself comes back.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(first.re), std::bit_cast<std::uint32_t>(z.re));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(first.im), std::bit_cast<std::uint32_t>(z.im));
  }
}

using Lanes = float __attribute__((vector_size(4 * sizeof(float))));

TEST(ComplexPower, LanesComputeWhatSingleValuesDo) {
  const std::array<Complex, 4> zs{complexOf(0xBF99999A, 0xBF99999A), complexOf(0xBFC00000, 0xBFA66666),
                                  complexOf(negativeZero, 0xC0000000), complexOf(positiveInfinity, 0x3F800000)};
  // Every lane is overwritten below, since zs holds exactly one value per lane.
  BasicComplex<Lanes> lanes = splat<Lanes>(complexZero);
  for (std::size_t i = 0; i < zs.size(); ++i) {
    lanes.re[i] = zs[i].re;
    lanes.im[i] = zs[i].im;
  }
  for (unsigned k = 0; k <= 20; ++k) {
    const BasicComplex<Lanes> powers = power(lanes, k);
    for (std::size_t i = 0; i < zs.size(); ++i) {
      SCOPED_TRACE("lane " + std::to_string(i) + " ^ " + std::to_string(k));
      // Both parts of every lane must match, pattern for pattern, the scalar power of the same
      // value and exponent.
      EXPECT_EQ(bitsOf(Complex{powers.re[i], powers.im[i]}), bitsOf(power(zs[i], k)));
    }
  }
}

}  // namespace
