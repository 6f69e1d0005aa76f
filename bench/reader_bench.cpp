#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "reader.hpp"

namespace {

// A line of a million complex coefficients of the usual forms.
std::string millionPieceLine() {
  constexpr std::size_t pieces = 1'000'000;
  const std::string forms[] = {"-0.8:+0.156", "0", "1", " 0.25 :+ -0.5", "(0.3):+(-0.5)", "1e-3", "0x10"};
  std::string line;
  for (std::size_t k = 0; k < pieces; ++k) {
    line += forms[k % std::size(forms)];
    line += ',';
  }
  line.pop_back();
  return line;
}

// Ten million digits whose last one decides a tie: the conversion cannot stop
// before reading them all.
std::string tenMillionDigitLiteral() {
  constexpr std::size_t digits = 10'000'000;
  const std::string tie = "1.000000059604644775390625";
  return tie + std::string(digits - tie.size(), '0') + "1";
}

void readLine(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(coefficients(line));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}

void readMillionPieces(benchmark::State& state) { readLine(state, millionPieceLine()); }
void readTenMillionDigitLiteral(benchmark::State& state) { readLine(state, tenMillionDigitLiteral()); }

BENCHMARK(readMillionPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(readTenMillionDigitLiteral)->Unit(benchmark::kMillisecond);

}  // namespace
