#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "complex.hpp"

// 0 + c0·z^0, the first step of every sum. z^0 is the complex one whatever z
// is, so this step does not depend on z and can be taken once per polynomial.
inline Complex constantTerm(std::span<const Complex> coefficients) {
  return coefficients.empty() ? complexZero : complexZero + coefficients.front() * complexOne;
}

// sum + c1·z^1 + ... + cn·z^n, each term the coefficient times the power,
// added from the lowest degree up, none skipped; c0 is not used. Always
// inlined, so that a caller built for a wider instruction set runs it with
// that set; a fixed number of coefficients unrolls it.
template <class F, class C, std::size_t extent>
[[gnu::always_inline]] inline BasicComplex<F> addVariableTerms(BasicComplex<F> sum,
                                                               std::span<const C, extent> coefficients,
                                                               BasicComplex<F> z) {
  constexpr std::size_t largestExponent =
      extent == std::dynamic_extent ? std::dynamic_extent : std::max<std::size_t>(extent, 1) - 1;
  PowerSequence<F, largestExponent> power = powers<largestExponent>(z);
  for (std::size_t k = 1; k < coefficients.size(); ++k) {
    sum = sum + coefficients[k] * power(k);
  }
  return sum;
}

// (((0 + c0·z^0) + c1·z^1) + ...) + cn·z^n.
template <class F>
BasicComplex<F> evaluatePolynomial(std::span<const Complex> coefficients, BasicComplex<F> z) {
  return addVariableTerms<F, Complex, std::dynamic_extent>(splat<F>(constantTerm(coefficients)),
                                                          coefficients, z);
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
