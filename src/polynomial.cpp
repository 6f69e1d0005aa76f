/*
 * Reads the line's coefficients only on first use, keeps them, and evaluates the polynomial with
 * those kept coefficients.
 */
#include "polynomial.hpp"

#include "reader.hpp"

Polynomial::Polynomial(std::string_view line) : line_(line) {}

std::span<const Complex> Polynomial::coefficients() {
  if (!coefficients_) {
    // If reading throws, coefficients_ stays empty, so the next call reads the line again.
    coefficients_ = ::coefficients(line_);
  }
  return *coefficients_;
}

Complex Polynomial::operator()(Complex z) { return evaluatePolynomial(coefficients(), z); }

Polynomial evalPoly(std::string_view line) { return Polynomial(line); }
