#pragma once

#include <cstddef>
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

inline constexpr Complex complexZero{0.0f, 0.0f};
inline constexpr Complex complexOne{1.0f, 0.0f};

template <class F>
constexpr BasicComplex<F> operator+(BasicComplex<F> a, BasicComplex<F> b) {
  return {a.re + b.re, a.im + b.im};
}

// (ac - bd) + (ad + bc)i: four products, each rounded, then a difference and a
// sum. The product of the real parts is the minuend, which keeps +0.0 as +0.0.
template <class F>
constexpr BasicComplex<F> operator*(BasicComplex<F> a, BasicComplex<F> b) {
  const F p1 = a.re * b.re;
  const F p2 = a.im * b.im;
  const F p3 = a.re * b.im;
  const F p4 = a.im * b.re;
  return {p1 - p2, p3 + p4};
}

// z^k by repeated squaring: with q0 = z and q(i+1) = q(i)·q(i), the squares of
// the set bits of k are combined from the lowest up, each higher square
// multiplying the product so far. Other groupings give other bits.
template <class F>
constexpr BasicComplex<F> power(BasicComplex<F> z, unsigned k) {
  if (k == 0) {
    return splat<F>(Complex{1.0f, 0.0f});
  }
  BasicComplex<F> square = z;
  BasicComplex<F> product{};
  bool started = false;
  for (;;) {
    if (k & 1u) {
      product = started ? square * product : square;
      started = true;
    }
    k >>= 1;
    if (k == 0) {
      return product;
    }
    square = square * square;
  }
}

// |z|, computed after scaling both parts by the power of two that brings the
// larger into [0.5, 1), so that squares neither overflow nor underflow.
float modulus(Complex z);
