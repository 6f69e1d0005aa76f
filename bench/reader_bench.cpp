#include <benchmark/benchmark.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "failure.hpp"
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

// Fifty million commas: fifty million and one empty pieces, of which the
// first already does not read.
std::string fiftyMillionCommas() { return std::string(50'000'000, ','); }

// A field of /proc/self/status in bytes, such as VmRSS or VmHWM.
double statusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kilobytes = 0;
  while (status >> name) {
    if (name == field + ":") {
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// Makes VmHWM, the peak resident size, start again from the present size.
void resetPeakResidentSize() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Reads the line, and reports the largest resident size it took above the
// size before, the line itself already in memory.
void readLine(benchmark::State& state, const std::string& line) {
  double peakAbove = 0;
  for (auto _ : state) {
    resetPeakResidentSize();
    const double before = statusBytes("VmRSS");
    try {
      benchmark::DoNotOptimize(coefficients(line));
    } catch (const Failure&) {
    }
    peakAbove = std::max(peakAbove, statusBytes("VmHWM") - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
  state.counters["lineBytes"] = static_cast<double>(line.size());
  state.counters["peakResidentAbove"] = benchmark::Counter(peakAbove, benchmark::Counter::kDefaults,
                                                           benchmark::Counter::kIs1024);
}

void readMillionPieces(benchmark::State& state) { readLine(state, millionPieceLine()); }
void readTenMillionDigitLiteral(benchmark::State& state) { readLine(state, tenMillionDigitLiteral()); }
void readFiftyMillionCommas(benchmark::State& state) { readLine(state, fiftyMillionCommas()); }

BENCHMARK(readMillionPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(readTenMillionDigitLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(readFiftyMillionCommas)->Unit(benchmark::kMillisecond);

}  // namespace
