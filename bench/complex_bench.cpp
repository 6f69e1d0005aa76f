// The cost of the complex operations that the escape count repeats up to
// 40,080,040 times per picture: the scaled modulus (against the plain formula
// it replaces, as a yardstick), the product and the power.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "complex.hpp"

namespace {

constexpr std::size_t sampleCount = 4096;

// Values as the iteration meets them: parts between -2.5 and 2.5.
std::vector<Complex> typicalValues() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> part(-2.5f, 2.5f);
  std::vector<Complex> values(sampleCount);
  for (Complex& z : values) {
    z = {part(random), part(random)};
  }
  return values;
}

// Parts of every exponent, subnormals, infinities and NaN among them.
std::vector<Complex> anyValues() {
  std::mt19937 random(11);
  std::uniform_int_distribution<std::uint32_t> pattern;
  std::vector<Complex> values(sampleCount);
  for (Complex& z : values) {
    z = {std::bit_cast<float>(pattern(random)), std::bit_cast<float>(pattern(random))};
  }
  return values;
}

void processed(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sampleCount));
}

void modulusOf(benchmark::State& state, const std::vector<Complex>& values) {
  for (auto _ : state) {
    for (const Complex z : values) {
      benchmark::DoNotOptimize(modulus(z));
    }
  }
  processed(state);
}

void BM_ModulusTypical(benchmark::State& state) { modulusOf(state, typicalValues()); }
BENCHMARK(BM_ModulusTypical);

void BM_ModulusAnyPattern(benchmark::State& state) { modulusOf(state, anyValues()); }
BENCHMARK(BM_ModulusAnyPattern);

void BM_PlainFormulaTypical(benchmark::State& state) {
  const std::vector<Complex> values = typicalValues();
  for (auto _ : state) {
    for (const Complex z : values) {
      benchmark::DoNotOptimize(std::sqrt(z.re * z.re + z.im * z.im));
    }
  }
  processed(state);
}
BENCHMARK(BM_PlainFormulaTypical);

void BM_Product(benchmark::State& state) {
  const std::vector<Complex> values = typicalValues();
  const Complex factor{0.7f, -0.3f};
  for (auto _ : state) {
    for (const Complex z : values) {
      benchmark::DoNotOptimize(z * factor);
    }
  }
  processed(state);
}
BENCHMARK(BM_Product);

void BM_Power(benchmark::State& state) {
  const std::vector<Complex> values = typicalValues();
  const auto k = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    for (const Complex z : values) {
      benchmark::DoNotOptimize(power(z, k));
    }
  }
  processed(state);
}
BENCHMARK(BM_Power)->Arg(2)->Arg(7)->Arg(15)->Arg(199);

}  // namespace
