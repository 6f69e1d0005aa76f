// Applications of the polynomial per second while the counts of the whole grid
// are worked out: the lane kernel against the plain scalar path (escapeCount
// with the scaled modulus, over Polynomial), for the same lines in one run,
// and the time to make the whole point list as the first repaint does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "axes.hpp"
#include "fast_count.hpp"
#include "points.hpp"
#include "reader.hpp"

namespace {

// 200 coefficients of 1: degree 199.
std::string degree199Line() {
  std::string line = "1";
  for (int k = 1; k < 200; ++k) {
    line += ",1";
  }
  return line;
}

// Every count is the number of applications it took.
void reportApplications(benchmark::State& state, std::int64_t applications) {
  state.SetItemsProcessed(applications * state.iterations());
  state.counters["applications"] = static_cast<double>(applications);
}

// The lanes over the whole grid: with the kernel built for set, or without
// one, for the widest instruction set that the processor has.
void fastCounts(benchmark::State& state, const std::string& line, std::optional<InstructionSet> set = {}) {
  if (set && !processorHas(*set)) {
    state.SkipWithError("the processor lacks this instruction set");
    return;
  }
  const std::vector<Complex> coefficientList = coefficients(line);
  std::vector<int> counts(gridSide);
  std::int64_t applications = 0;
  for (auto _ : state) {
    applications = 0;
    for (const float x : xCoords()) {
      if (set) {
        columnEscapeCounts(*set, coefficientList, x, yCoords(), counts);
      } else {
        columnEscapeCounts(coefficientList, x, yCoords(), counts);
      }
      for (const int count : counts) {
        applications += count;
      }
    }
    benchmark::DoNotOptimize(applications);
  }
  reportApplications(state, applications);
}

void scalarCounts(benchmark::State& state, const std::string& line) {
  Polynomial p = evalPoly(line);
  std::int64_t applications = 0;
  for (auto _ : state) {
    applications = 0;
    for (const float x : xCoords()) {
      for (const float y : yCoords()) {
        applications += pointCount(p, x, y);
      }
    }
    benchmark::DoNotOptimize(applications);
  }
  reportApplications(state, applications);
}

// The work of a first repaint without the drawing: every colour made and kept.
// Later iterations may get memory back that is already faulted in, which a
// fresh process's first repaint must still fault in; scripts/bench-repaint
// measures that repaint itself.
void wholeList(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    ColoredPoints points(line);
    for (std::size_t k = 0; k < points.size(); k += gridSide) {
      benchmark::DoNotOptimize(points.color(k));
    }
  }
  state.counters["bytesPerPoint"] = sizeof(ColoredPoint);
}

const std::string juliaLine = "-0.8:+0.156,0,1";
const std::string squareLine = "0,0,1";
const std::string nanLine = "NaN";
const std::string cubicLine = "0.4,0,0,1";
const std::string dendriteLine = "-0.12:+0.75,0,1";

}  // namespace

BENCHMARK_CAPTURE(fastCounts, julia, juliaLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scalarCounts, julia, juliaLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fastCounts, square, squareLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scalarCounts, square, squareLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fastCounts, nan, nanLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scalarCounts, nan, nanLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fastCounts, cubic, cubicLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scalarCounts, cubic, cubicLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fastCounts, degree199, degree199Line())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scalarCounts, degree199, degree199Line())->Unit(benchmark::kMillisecond);
// The kernel built for each instruction set of this processor, as fastCounts/julia_avx2.
[[maybe_unused]] const bool instructionSetBenchmarks = [] {
  for (const InstructionSet set : instructionSets) {
    const std::string name = "fastCounts/julia_" + std::string(instructionSetName(set));
    benchmark::RegisterBenchmark(name.c_str(), fastCounts, juliaLine, set)->Unit(benchmark::kMillisecond);
  }
  return true;
}();
BENCHMARK_CAPTURE(wholeList, julia, juliaLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeList, dendrite, dendriteLine)->Unit(benchmark::kMillisecond);
