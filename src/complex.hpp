#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

// Complex numbers of two binary32 parts. The operations are templates over the
// part type so that the same code, operation for operation, serves a single
// float and a vector of float lanes; every operation is rounded on its own.

template <class F>
struct BasicComplex {
  F re;
  F im;
};

using Complex = BasicComplex<float>;

// Every lane of F holding v; for F = float, v itself.
template <class F>
constexpr F splat(float v) {
  if constexpr (std::is_same_v<F, float>) {
    return v;
  } else {
    F lanes{};
    for (std::size_t i = 0; i < sizeof(F) / sizeof(float); ++i) {
      lanes[i] = v;
    }
    return lanes;
  }
}

template <class F>
constexpr BasicComplex<F> splat(Complex c) {
  return {splat<F>(c.re), splat<F>(c.im)};
}

// Both parts +0.0 (0x00000000): every sum of terms starts here.
inline constexpr Complex complexZero{0.0f, 0.0f};
// 1.0 (0x3F800000) and +0.0: the zeroth power of every number.
inline constexpr Complex complexOne{1.0f, 0.0f};

template <class F>
constexpr BasicComplex<F> operator+(BasicComplex<F> a, BasicComplex<F> b) {
  return {a.re + b.re, a.im + b.im};
}

// (ac - bd) + (ad + bc)i: four products, each rounded, then a difference and a
// sum. The product of the real parts is the minuend, which keeps +0.0 as +0.0.
// Not an identity for the complex one: infinities bring NaN in, and the signs
// of zero parts can change. Either operand's parts may be floats where the
// other's are lanes: a float then stands in every lane.
template <class FA, class FB>
[[gnu::always_inline]] constexpr auto operator*(BasicComplex<FA> a, BasicComplex<FB> b)
    -> BasicComplex<decltype(a.re * b.re)> {
  const auto p1 = a.re * b.re;
  const auto p2 = a.im * b.im;
  const auto p3 = a.re * b.im;
  const auto p4 = a.im * b.re;
  return {p1 - p2, p3 + p4};
}

// The powers z^1, z^2, ... of one z by repeated squaring: with q0 = z and
// q(i+1) = q(i)·q(i), the squares of the set bits of k are combined from the
// lowest up, each higher square the left operand of the product so far:
// z^7 = q2·(q1·z). Other groupings give other bits. A square has the same
// value whichever power it serves, so the squares are formed once, as the
// rising exponents first need them.
// When the largest exponent is known at compile time, only the squares it
// needs are held, and a caller whose exponents are constants gets no loops.
template <class F, std::size_t largestExponent = std::dynamic_extent>
class PowerSequence {
 public:
  constexpr explicit PowerSequence(BasicComplex<F> z) { squares_[0] = z; }

  // z^k; k never falls below a value asked for before, but for 0, which
  // gives the complex one at any time. z^1 is z itself, with no product.
  [[gnu::always_inline]] constexpr BasicComplex<F> operator()(std::size_t k) {
    if (k == 0) {
      return splat<F>(complexOne);
    }
    for (; squareCount_ < static_cast<std::size_t>(std::bit_width(k)); ++squareCount_) {
      squares_[squareCount_] = squares_[squareCount_ - 1] * squares_[squareCount_ - 1];
    }
    std::size_t bit = static_cast<std::size_t>(std::countr_zero(k));
    BasicComplex<F> product = squares_[bit];
    for (k >>= bit + 1, ++bit; k != 0; k >>= 1, ++bit) {
      if (k & 1u) {
        product = squares_[bit] * product;
      }
    }
    return product;
  }

 private:
  static constexpr std::size_t squareCapacity =
      largestExponent == std::dynamic_extent
          ? std::numeric_limits<std::size_t>::digits
          : std::max<std::size_t>(1, static_cast<std::size_t>(std::bit_width(largestExponent)));

  std::array<BasicComplex<F>, squareCapacity> squares_;
  std::size_t squareCount_ = 1;
};

template <std::size_t largestExponent = std::dynamic_extent, class F>
PowerSequence<F, largestExponent> powers(BasicComplex<F> z) {
  return PowerSequence<F, largestExponent>(z);
}

// z^k with the grouping of PowerSequence.
template <class F>
constexpr BasicComplex<F> power(BasicComplex<F> z, unsigned k) {
  return PowerSequence<F>(z)(k);
}

// The exponent by which the modulus scales a part: the e with |v| = f·2^e and
// f in [0.5, 1). A zero part counts as 0, so that beside it a part below 0.5
// is not scaled at all; an infinite or NaN part counts as 129, above every
// finite one.
constexpr int partExponent(float v) {
  constexpr std::uint32_t magnitudeMask = 0x7FFFFFFFu;
  constexpr int exponentBias = 126;          // a biased field E means E - 126
  constexpr int subnormalExponentBase = 149; // fraction bit p means p - 148
  const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(v) & magnitudeMask;
  const int field = static_cast<int>(magnitude >> 23);
  if (field != 0) {
    // The field 255 of infinities and NaN gives 129 by the same rule.
    return field - exponentBias;
  }
  if (magnitude == 0) {
    return 0;
  }
  return static_cast<int>(std::bit_width(magnitude)) - subnormalExponentBase;
}

// 2^n exactly, for n in -149 ... 127 (subnormal below -126).
constexpr float powerOfTwo(int n) {
  constexpr int smallestNormal = -126;
  constexpr int exponentBias = 127;
  constexpr int subnormalShift = 149;
  if (n >= smallestNormal) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(n + exponentBias) << 23);
  }
  return std::bit_cast<float>(std::uint32_t{1} << (n + subnormalShift));
}

// v·2^n rounded once, for n in -149 ... 254. A product with an exact power of
// two is that rounding: exact while the result is normal, rounded to nearest
// even below 2^-126, infinite beyond the range; zeros, infinities and NaN
// pass unchanged. Above 2^127 the factor is split, and the first product,
// which only raises the exponent, is exact or already infinite.
constexpr float scaleByPowerOfTwo(float v, int n) {
  constexpr int largestFactor = 127;
  if (n > largestFactor) {
    return (v * powerOfTwo(n - largestFactor)) * powerOfTwo(largestFactor);
  }
  return v * powerOfTwo(n);
}

// |z|, computed after scaling both parts by 2^-k, k the larger part exponent,
// so that the squares of large parts do not overflow and those of two tiny
// parts do not vanish; only the final scaling back can overflow. +infinity
// for an infinite part unless the other is NaN; NaN for a NaN part.
float modulus(Complex z);
