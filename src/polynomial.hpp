#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "complex.hpp"

// (((0 + c0·z^0) + c1·z^1) + ...) + cn·z^n: every term the coefficient times
// the power, added from the constant term up, none skipped.
template <class F>
BasicComplex<F> evaluatePolynomial(std::span<const Complex> coefficients, BasicComplex<F> z) {
  BasicComplex<F> sum = splat<F>(complexZero);
  unsigned exponent = 0;
  for (const Complex coefficient : coefficients) {
    sum = sum + splat<F>(coefficient) * power(z, exponent++);
  }
  return sum;
}

// The polynomial over an input line. Making it reads nothing; the first
// application reads the line (throwing Failure when a piece does not read)
// and keeps the coefficients for every later one.
class Polynomial {
 public:
  explicit Polynomial(std::string_view line);

  Complex operator()(Complex z);
  std::span<const Complex> coefficients();

 private:
  std::string_view line_;
  std::optional<std::vector<Complex>> coefficients_;
};

Polynomial evalPoly(std::string_view line);
