#pragma once

#include "complex.hpp"

inline constexpr float escapeRadius = 2.0f;  // 0x40000000
// The iteration limit, and the divisor of the colour classes.
inline constexpr int maxIter = 40;

// How many applications of p, counting on from n, it takes until |z| reaches
// escapeRadius, or n once it has reached maxIter. The modulus is tested before
// the limit, so the value made by the last allowed application is still tested
// while p is never applied once more; a NaN modulus compares false and never
// escapes. Whatever p throws passes through.
template <class Function>
int escapeCount(Function&& p, Complex z, int n) {
  for (;;) {
    if (modulus(z) >= escapeRadius) {
      return n;
    }
    if (n >= maxIter) {
      return n;
    }
    z = p(z);
    ++n;
  }
}
