#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "bits.hpp"
#include "complex.hpp"

// Every how many-th magnitude the sweeps visit: 1 visits them all; the
// sanitizer build passes a larger stride.
#ifndef SWEEP_STRIDE
#define SWEEP_STRIDE 1
#endif

namespace {

// The same steps as the code under test by other means: the exponent from the
// standard library's frexp, and the scaling by shifting the significand as an
// integer and rounding it by hand, where the code multiplies by a power of two.
int referenceExponent(float v) {
  if (v == 0.0f) {
    return 0;
  }
  if (!std::isfinite(v)) {
    return 129;
  }
  int exponent = 0;
  std::frexp(v, &exponent);
  return exponent;
}

float referenceScale(float v, int n) {
  if (n == 0 || v == 0.0f || !std::isfinite(v)) {
    return v;
  }
  const std::uint32_t pattern = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t sign = pattern & 0x80000000u;
  const int field = static_cast<int>((pattern >> 23) & 0xFF);
  // |v| = significand * 2^exponent, then normalised to 2^23 <= significand < 2^24.
  std::uint32_t significand = pattern & 0x007FFFFFu;
  int exponent = field == 0 ? -149 : field - 150;
  if (field != 0) {
    significand |= 0x00800000u;
  }
  exponent += n;
  while (significand < 0x00800000u) {
    significand <<= 1;
    --exponent;
  }
  const int resultField = exponent + 150;
  if (resultField >= 255) {
    return std::bit_cast<float>(sign | positiveInfinity);
  }
  if (resultField >= 1) {
    return std::bit_cast<float>(sign | (static_cast<std::uint32_t>(resultField) << 23) | (significand & 0x007FFFFFu));
  }
  // Below the normal range: whole units of 2^-149, rounded to nearest even.
  const int shift = 1 - resultField;
  if (shift > 25) {
    return std::bit_cast<float>(sign);
  }
  std::uint32_t units = significand >> shift;
  const std::uint32_t rest = significand & ((std::uint32_t{1} << shift) - 1);
  const std::uint32_t half = std::uint32_t{1} << (shift - 1);
  if (rest > half || (rest == half && (units & 1u) != 0)) {
    ++units;
  }
  return std::bit_cast<float>(sign | units);
}

float referenceModulusWithExponent(Complex z, int k) {
  const float x = referenceScale(z.re, -k);
  const float y = referenceScale(z.im, -k);
  const float xx = x * x;
  const float yy = y * y;
  const float squares = xx + yy;
  return referenceScale(std::sqrt(squares), k);
}

float referenceModulus(Complex z) {
  return referenceModulusWithExponent(z, std::max(referenceExponent(z.re), referenceExponent(z.im)));
}

float plainModulus(Complex z) {
  const float xx = z.re * z.re;
  const float yy = z.im * z.im;
  const float squares = xx + yy;
  return std::sqrt(squares);
}

// The exponent e(v) of every magnitude by its definition, 2^(e-1) <= |v| < 2^e,
// with the powers of two from ldexp: the patterns at which each e begins.
class ExponentsByDefinition {
 public:
  ExponentsByDefinition() {
    for (int e = smallest; e <= largest; ++e) {
      starts_.push_back(std::bit_cast<std::uint32_t>(std::ldexp(1.0f, e - 1)));
    }
  }

  // e of the magnitude m, for rising m: each call starts from where the last
  // one stopped.
  int next(std::uint32_t m) {
    if (m == 0) {
      return 0;
    }
    if (m >= positiveInfinity) {
      return 129;
    }
    while (current_ + 1 < starts_.size() && starts_[current_ + 1] <= m) {
      ++current_;
    }
    return smallest + static_cast<int>(current_);
  }

 private:
  static constexpr int smallest = -148;  // the smallest subnormal is 2^-149
  static constexpr int largest = 128;
  std::vector<std::uint32_t> starts_;
  std::size_t current_ = 0;
};

// The magnitudes among every stride-th one for which agrees(v, e) is false,
// v the positive value of that magnitude and e its exponent by definition;
// found on all cores, at most a few kept to keep a failure readable. A check
// covers the negative value itself.
template <class Agrees>
std::vector<std::uint32_t> disagreements(std::uint64_t stride, Agrees agrees) {
  constexpr std::uint64_t magnitudes = std::uint64_t{1} << 31;
  constexpr std::size_t kept = 8;
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::vector<std::uint32_t>> found(workers);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      ExponentsByDefinition exponents;
      for (std::uint64_t m = std::uint64_t{w} * stride; m < magnitudes; m += std::uint64_t{workers} * stride) {
        const auto magnitude = static_cast<std::uint32_t>(m);
        if (!agrees(floatOf(magnitude), exponents.next(magnitude)) && found[w].size() < kept) {
          found[w].push_back(magnitude);
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::vector<std::uint32_t> all;
  for (const auto& some : found) {
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

struct ExponentCase {
  std::uint32_t v;
  int expected;
};

TEST(PartExponent, Examples) {
  const std::vector<ExponentCase> cases{
      {0x3F800000, 1},          // 1.0
      {0x3F400000, 0},          // 0.75
      {0x40400000, 2},          // 3.0
      {0xC0800000, 3},          // -4.0
      {largestFinite, 128},     //
      {smallestNormal, -125},   // 2^-126
      {largestSubnormal, -126}, //
      {0x00000002, -147},       //
      {smallestSubnormal, -148},
      {positiveZero, 0},
      {negativeZero, 0},
      {positiveInfinity, 129},
      {negativeInfinity, 129},
      {quietNan, 129},
      {0xFF800001, 129},  // a NaN with another payload
  };
  for (const ExponentCase& c : cases) {
    EXPECT_EQ(partExponent(floatOf(c.v)), c.expected) << std::hex << c.v;
  }
}

TEST(PartExponentSweep, AgreesWithTheDefinitionForEveryValue) {
  EXPECT_EQ(disagreements(SWEEP_STRIDE, [](float v, int e) {
              return partExponent(v) == e && partExponent(-v) == e;
            }),
            std::vector<std::uint32_t>{});
}

struct ScaleCase {
  std::uint32_t v;
  int n;
  std::uint32_t expected;
};

TEST(ScaleByPowerOfTwo, RoundsOnceBelowTheNormalRange) {
  const std::vector<ScaleCase> cases{
      {0x3F800000, -149, smallestSubnormal},
      {0x3F400000, -149, smallestSubnormal},  // 0.75 units: up
      {0x3FC00000, -149, 0x00000002},         // 1.5 units: a tie, to even
      {0x3F7FFFFF, -126, smallestNormal},     // rounds up into the normal range
      {0x00000003, -1, 0x00000002},           // 1.5 units: a tie, to even
      {0x00000001, -1, positiveZero},         // 0.5 units: a tie, to even
      {0x80000001, -1, negativeZero},
      {0x00000001, 254, 0x74000000},          // 2^105, exact through the split factor
      {0x00000001, 148, 0x3F000000},
      {0x3F800000, 128, positiveInfinity},
      {largestFinite, 1, positiveInfinity},
      {0x3FB504F3, 129, positiveInfinity},
      {0x3F3504F3, 128, 0x7F3504F3},
      {negativeInfinity, -100, negativeInfinity},
      {negativeZero, 200, negativeZero},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(bitsOf(scaleByPowerOfTwo(floatOf(c.v), c.n)), Bits{c.expected}) << std::hex << c.v << " " << c.n;
  }
}

TEST(ScaleByPowerOfTwo, AgreesWithTheReferenceOnRandomValuesAndFactors) {
  std::mt19937 random(1216);
  std::uniform_int_distribution<std::uint32_t> anyPattern;
  std::uniform_int_distribution<int> anyFactor(-149, 254);
  for (int i = 0; i < 2000000; ++i) {
    const float v = floatOf(anyPattern(random));
    const int n = anyFactor(random);
    ASSERT_EQ(bitsOf(scaleByPowerOfTwo(v, n)), bitsOf(referenceScale(v, n)))
        << testing::PrintToString(bitsOf(v)) << " " << n;
  }
}

struct ModulusCase {
  Complex z;
  std::uint32_t expected;
};

TEST(Modulus, Examples) {
  const std::vector<ModulusCase> cases{
      {{3.0f, 4.0f}, 0x40A00000},                    // 5.0, from 0.375 and 0.5
      {complexOf(0x3FC00000, 0x3FA953FD), 0x40000000},  // exactly 2.0
      {complexOf(0x3FB504F3, 0x3FB504F3), 0x3FFFFFFF},  // 1.9999999
      {complexOf(0x3FFFFFFF, positiveZero), 0x3FFFFFFF},
      {{0.0f, -2.0f}, 0x40000000},
      {complexOf(0x5FD02AB5, positiveZero), 0x5FD02AB5},  // 3.0000001e19: the squares would overflow
      {{1e-30f, 1e-30f}, 0x0DE57822},                     // the squares would vanish
      {{0.0f, 1e-30f}, positiveZero},                     // a zero part keeps the scale at 1
      {complexOf(smallestSubnormal, smallestSubnormal), smallestSubnormal},
      {complexOf(largestFinite, positiveZero), largestFinite},
      {complexOf(largestFinite, largestFinite), positiveInfinity},  // only the last scaling overflows
      {complexOf(negativeInfinity, positiveZero), positiveInfinity},
      {complexOf(0x3F800000, negativeInfinity), positiveInfinity},
      {complexOf(positiveInfinity, negativeInfinity), positiveInfinity},
      {complexOf(positiveInfinity, quietNan), quietNan},
      {complexOf(quietNan, positiveInfinity), quietNan},
      {complexOf(quietNan, positiveZero), quietNan},
      {complexOf(negativeZero, negativeZero), positiveZero},
  };
  for (const ModulusCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(bitsOf(c.z)));
    EXPECT_EQ(bitsOf(modulus(c.z)), Bits{c.expected});
  }
}

// Every binary32 value beside +0.0 (whose exponent is 0), on either side. The
// reference is symmetric in sign and order, so one value of it serves all
// four. Where a square underflows, a quarter of all values, the processor
// takes a slow path, so the sweep takes about half a minute on eight cores.
TEST(ModulusSweep, AgreesWithTheReferenceBesidePositiveZero) {
  EXPECT_EQ(disagreements(SWEEP_STRIDE, [](float v, int e) {
              const Bits expected = bitsOf(referenceModulusWithExponent({v, 0.0f}, std::max(e, 0)));
              for (const float part : {v, -v}) {
                if (bitsOf(modulus({part, 0.0f})) != expected || bitsOf(modulus({0.0f, part})) != expected) {
                  return false;
                }
              }
              return true;
            }),
            std::vector<std::uint32_t>{});
}

// Pairs that reach the corners of the scaling: random patterns, parts of
// nearby exponents (both squares count), tiny and subnormal parts, and every
// pair of boundary values.
std::vector<Complex> testPairs() {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::uint32_t> anyPattern;
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x007FFFFF);
  std::uniform_int_distribution<int> exponentStep(-13, 13);
  std::uniform_int_distribution<std::uint32_t> tinyPattern(0, 0x01FFFFFF);
  std::uniform_int_distribution<std::uint32_t> sign(0, 1);
  constexpr int pairsOfEachKind = 300000;
  std::vector<Complex> pairs;
  for (int i = 0; i < pairsOfEachKind; ++i) {
    pairs.push_back(complexOf(anyPattern(random), anyPattern(random)));

    const std::uint32_t first = anyPattern(random);
    const int field = std::clamp(static_cast<int>((first >> 23) & 0xFF) + exponentStep(random), 0, 255);
    const std::uint32_t nearby = (sign(random) << 31) | (static_cast<std::uint32_t>(field) << 23) | fraction(random);
    pairs.push_back(complexOf(first, nearby));

    pairs.push_back(complexOf((sign(random) << 31) | tinyPattern(random), (sign(random) << 31) | tinyPattern(random)));
  }
  std::vector<std::uint32_t> boundaries;
  for (const std::uint32_t magnitude :
       {positiveZero, smallestSubnormal, 0x00000002u, 0x00000003u, 0x00400000u, largestSubnormal, smallestNormal,
        0x00800001u, 0x01000000u, 0x1F800000u, 0x3EFFFFFFu, 0x3F000000u, 0x3F7FFFFFu, 0x3F800000u, 0x3FB504F3u,
        0x3FFFFFFFu, 0x40000000u, 0x5F800000u, 0x5F7FFFFFu, 0x7F000000u, largestFinite, positiveInfinity, quietNan}) {
    boundaries.push_back(magnitude);
    boundaries.push_back(magnitude | negativeZero);
  }
  for (const std::uint32_t re : boundaries) {
    for (const std::uint32_t im : boundaries) {
      pairs.push_back(complexOf(re, im));
    }
  }
  return pairs;
}

TEST(Modulus, AgreesWithTheReferenceOnPairs) {
  for (const Complex z : testPairs()) {
    ASSERT_EQ(bitsOf(modulus(z)), bitsOf(referenceModulus(z))) << testing::PrintToString(bitsOf(z));
  }
}

// The scaling changes the result only where the plain squares overflow or
// lose bits below the normal range, and never the escape decision.
TEST(Modulus, MatchesThePlainFormulaWhereItsSquaresStayInRange) {
  // The exact square is zero or at least 2^-126.
  const auto squareInRange = [](float v) { return v == 0.0f || std::fabs(v) >= 0x1p-63f; };
  for (const Complex z : testPairs()) {
    const float m = modulus(z);
    const float plain = plainModulus(z);
    ASSERT_EQ(m >= 2.0f, plain >= 2.0f) << testing::PrintToString(bitsOf(z));
    if (std::isfinite(z.re) && std::isfinite(z.im) && squareInRange(z.re) && squareInRange(z.im) &&
        std::isfinite(z.re * z.re + z.im * z.im)) {
      ASSERT_EQ(bitsOf(m), bitsOf(plain)) << testing::PrintToString(bitsOf(z));
    }
  }
}

}  // namespace
