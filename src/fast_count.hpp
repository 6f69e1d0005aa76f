#pragma once

#include <array>
#include <span>
#include <string_view>

#include "complex.hpp"
#include "escape.hpp"

// escapeRadius squared: 4.0 (0x40800000).
inline constexpr float escapeRadiusSquared = escapeRadius * escapeRadius;

// The escape test without scaling and square root: fl(x·x) + fl(y·y) >= 4.0.
// It answers as modulus(z) >= escapeRadius does for every pair of binary32
// parts: a correctly rounded square root reaches 2.0 exactly when its operand
// reaches 4.0, and the plain formula decides the comparison with 2.0 as the
// scaled modulus does. For lanes, the result is a mask per lane.
template <class F>
auto reachesEscapeRadius(BasicComplex<F> z) {
  return z.re * z.re + z.im * z.im >= splat<F>(escapeRadiusSquared);
}

// The instruction sets the escape-count kernel is built for, narrowest first.
// The baseline is the 16-byte vector lanes that every processor of the
// architecture has: SSE2 on x86-64, NEON on aarch64, elsewhere whatever the
// compiler lowers such vectors to, scalar code at worst. On x86-64 the kernel
// is also built for AVX2 and AVX-512 (its foundation), chosen at run time.
#if defined(__x86_64__)
enum class InstructionSet { baseline, avx2, avx512 };
inline constexpr std::array instructionSets{InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512};
#else
enum class InstructionSet { baseline };
inline constexpr std::array instructionSets{InstructionSet::baseline};
#endif

bool processorHas(InstructionSet set);

// The set's name, as "avx2", for messages and benchmarks.
std::string_view instructionSetName(InstructionSet set);

// Up to this many coefficients, the kernel copies them into lanes once per
// column, which its loop then loads ready: 16 times their own memory with
// AVX-512, 512 KiB at most. A longer polynomial has each coefficient put into
// lanes in every term instead, slower by half but with no memory that grows
// with the number of coefficients.
inline constexpr std::size_t largestLaneCopiedCount = 4096;

// For every y of ys, escapeCount(p, x + iy, 0) with p the polynomial of these
// coefficients: the same counts, from the same operations on the same
// operands, worked out for several start values at once in vector lanes.
// counts holds as many elements as ys. Runs the kernel built for the widest
// instruction set that the processor has.
void columnEscapeCounts(std::span<const Complex> coefficients, float x, std::span<const float> ys,
                        std::span<int> counts);

// The same with the kernel built for set, which the processor must have.
void columnEscapeCounts(InstructionSet set, std::span<const Complex> coefficients, float x,
                        std::span<const float> ys, std::span<int> counts);
