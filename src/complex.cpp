/*
 * Computes |z| with both parts scaled into range first.
 */
#include "complex.hpp"

#include <algorithm>
#include <cmath>

float modulus(Complex z) {
  // For 3+4i, k is 3: parts 0.375 and 0.5, root 0.625, times 8 gives 5.
  const int k = std::max(partExponent(z.re), partExponent(z.im));
  const float x = scaleByPowerOfTwo(z.re, -k);
  const float y = scaleByPowerOfTwo(z.im, -k);
  const float squares = x * x + y * y;
  return scaleByPowerOfTwo(std::sqrt(squares), k);
}
