#pragma once

#include <span>

#include "complex.hpp"
#include "escape.hpp"

// The evaluation written out as stated, for comparison with the optimised
// paths: every term the coefficient times power(z, k) formed from z alone,
// added to the running sum from the constant term up.
inline Complex literalEvaluation(std::span<const Complex> coefficients, Complex z) {
  Complex sum = complexZero;
  for (unsigned k = 0; k < coefficients.size(); ++k) {
    sum = sum + coefficients[k] * power(z, k);
  }
  return sum;
}

// escapeCount with the scaled modulus over the literal evaluation.
inline int literalCount(std::span<const Complex> coefficients, Complex z0) {
  return escapeCount([&](Complex z) { return literalEvaluation(coefficients, z); }, z0, 0);
}
