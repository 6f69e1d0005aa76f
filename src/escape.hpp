#pragma once

#include "complex.hpp"

inline constexpr float escapeRadius = 2.0f;
// The iteration limit, and the divisor of the colour classes.
inline constexpr int maxIter = 40;

// How many applications of p, counting on from n, it takes until |z| reaches
// escapeRadius, or maxIter when it never does. The value made by the last
// allowed application is still tested; a NaN modulus never escapes.
template <class Polynomial>
int escapeCount(Polynomial&& p, Complex z, int n) {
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
