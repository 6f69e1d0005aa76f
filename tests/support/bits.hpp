/*
 * Lets tests compare binary32 results exactly, by bit pattern rather than by value, so that -0 and
 * +0 differ while every NaN matches every other. ComplexBits applies the same rule to each part.
 * The PrintTo functions show the hex pattern with the float beside it. The named patterns, passed
 * through floatOf and complexOf, build edge-case inputs.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <ostream>

#include "complex.hpp"

// A binary32 value by its bit pattern, for exact comparison in tests. Every
// NaN compares equal to every other: no result depends on a NaN's sign or
// payload.
struct Bits {
  std::uint32_t pattern;

  friend bool operator==(Bits a, Bits b) {
    // With the sign bit cleared, a NaN is any pattern above infinity's. For example, 0xFFC00000
    // masks to 0x7FC00000, which is greater than 0x7F800000, so it is a NaN.
    const auto isNan = [](std::uint32_t p) { return (p & 0x7FFFFFFFu) > 0x7F800000u; };
    return isNan(a.pattern) ? isNan(b.pattern) : a.pattern == b.pattern;
  }
  friend void PrintTo(Bits b, std::ostream* out) {
    *out << "0x" << std::hex << std::uppercase << b.pattern << std::dec << " ("
         << std::bit_cast<float>(b.pattern) << ")";
  }
};

inline Bits bitsOf(float v) { return {std::bit_cast<std::uint32_t>(v)}; }
inline float floatOf(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

struct ComplexBits {
  Bits re;
  Bits im;

  // The defaulted comparison compares re and then im through Bits' own operator==, so the NaN rule
  // holds for each part.
  friend bool operator==(ComplexBits, ComplexBits) = default;
  friend void PrintTo(ComplexBits c, std::ostream* out) {
    *out << "(";
    PrintTo(c.re, out);
    *out << ", ";
    PrintTo(c.im, out);
    *out << ")";
  }
};

inline ComplexBits bitsOf(Complex z) { return {bitsOf(z.re), bitsOf(z.im)}; }
inline Complex complexOf(std::uint32_t re, std::uint32_t im) { return {floatOf(re), floatOf(im)}; }

inline constexpr std::uint32_t positiveZero = 0x00000000u;
inline constexpr std::uint32_t negativeZero = 0x80000000u;
inline constexpr std::uint32_t positiveInfinity = 0x7F800000u;
inline constexpr std::uint32_t negativeInfinity = 0xFF800000u;
inline constexpr std::uint32_t quietNan = 0x7FC00000u;
inline constexpr std::uint32_t largestFinite = 0x7F7FFFFFu;
inline constexpr std::uint32_t smallestNormal = 0x00800000u;
inline constexpr std::uint32_t largestSubnormal = 0x007FFFFFu;
inline constexpr std::uint32_t smallestSubnormal = 0x00000001u;
