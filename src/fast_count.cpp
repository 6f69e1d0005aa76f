#include "fast_count.hpp"

#include <algorithm>
#include <array>
#include <ranges>
#include <vector>

#include "lanes.hpp"
#include "polynomial.hpp"

namespace {

// Start values worked on together: independent groups of lanes, so that the
// processor overlaps their chains of dependent operations.
constexpr std::size_t groupCount = 2;

// Polynomials with up to this many coefficients get code built for their
// number, in which every power stays in registers.
constexpr std::size_t largestUnrolledCount = 4;

// The kernel for lanes of one width.
template <std::size_t width>
struct Kernel {
  using Lanes = typename LaneTypes<width>::Floats;
  using LaneInts = typename LaneTypes<width>::Ints;
  using Batch = std::array<BasicComplex<Lanes>, groupCount>;
  using BatchCounts = std::array<LaneInts, groupCount>;
  using LaneCoefficients = std::span<const BasicComplex<Lanes>>;
  static constexpr std::size_t batchSize = groupCount * width;

  // The counts of a batch of start values. A lane that has escaped goes on
  // computing along with the others, but its count is settled and never
  // changes again; the walk ends when every lane is settled or at the limit.
  // The coefficients are in lanes already, or Complex values that each term
  // puts into lanes.
  template <class Coefficient, std::size_t extent>
  [[gnu::always_inline]] static BatchCounts batchEscapeCounts(std::span<const Coefficient, extent> coefficients,
                                                              BasicComplex<Lanes> constant, Batch z) {
    BatchCounts counts;
    BatchCounts settled;
    counts.fill(splatInt<LaneInts>(maxIter));
    settled.fill(splatInt<LaneInts>(0));
    LaneInts applications = splatInt<LaneInts>(0);
    for (int n = 0;; ++n, applications += 1) {
      LaneInts allSettled = splatInt<LaneInts>(-1);
      for (std::size_t g = 0; g < groupCount; ++g) {
        const LaneInts escaped = reachesEscapeRadius(z[g]) & ~settled[g];
        counts[g] = (escaped & applications) | (~escaped & counts[g]);
        settled[g] |= escaped;
        allSettled &= settled[g];
      }
      if (n >= maxIter || allLanes(allSettled)) {
        return counts;
      }
      for (std::size_t g = 0; g < groupCount; ++g) {
        z[g] = addVariableTerms(constant, coefficients, z[g]);
      }
    }
  }

  template <class Coefficient, std::size_t extent>
  [[gnu::always_inline]] static void countColumn(std::span<const Coefficient, extent> coefficients,
                                                 BasicComplex<Lanes> constant, float x,
                                                 std::span<const float> ys, std::span<int> counts) {
    for (std::size_t first = 0; first < ys.size(); first += batchSize) {
      // Lanes past the end of ys repeat its last value; their counts are dropped.
      const std::size_t used = std::min(batchSize, ys.size() - first);
      Batch z;
      for (std::size_t g = 0; g < groupCount; ++g) {
        Lanes im = splat<Lanes>(0.0f);
        for (std::size_t lane = 0; lane < width; ++lane) {
          im[lane] = ys[first + std::min(g * width + lane, used - 1)];
        }
        z[g] = {splat<Lanes>(x), im};
      }
      const BatchCounts batchCounts = batchEscapeCounts(coefficients, constant, z);
      for (std::size_t k = 0; k < used; ++k) {
        counts[first + k] = batchCounts[k / width][k % width];
      }
    }
  }

  // countColumn built for the number of coefficients when it is small enough.
  template <std::size_t count = 1>
  [[gnu::always_inline]] static void countColumnUnrolled(LaneCoefficients coefficients,
                                                         BasicComplex<Lanes> constant, float x,
                                                         std::span<const float> ys, std::span<int> counts) {
    if constexpr (count > largestUnrolledCount) {
      countColumn(coefficients, constant, x, ys, counts);
    } else if (coefficients.size() == count) {
      countColumn(coefficients.template first<count>(), constant, x, ys, counts);
    } else {
      countColumnUnrolled<count + 1>(coefficients, constant, x, ys, counts);
    }
  }

  // The whole kernel, built into each entry point below for its instruction
  // set. No FMA is enabled for any of them.
  [[gnu::always_inline]] static void columnCounts(std::span<const Complex> coefficients, float x,
                                                  std::span<const float> ys, std::span<int> counts) {
    if (coefficients.size() > largestLaneCopiedCount) {
      countColumn(coefficients, splat<Lanes>(constantTerm(coefficients)), x, ys, counts);
      return;
    }
    std::vector<BasicComplex<Lanes>, LaneAllocator<BasicComplex<Lanes>>> laneCoefficients;
    laneCoefficients.reserve(coefficients.size());
    for (const Complex coefficient : coefficients) {
      laneCoefficients.push_back(splat<Lanes>(coefficient));
    }
    countColumnUnrolled(laneCoefficients, splat<Lanes>(constantTerm(coefficients)), x, ys, counts);
  }
};

void columnCountsBaseline(std::span<const Complex> coefficients, float x, std::span<const float> ys,
                          std::span<int> counts) {
  Kernel<4>::columnCounts(coefficients, x, ys, counts);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void columnCountsAvx2(std::span<const Complex> coefficients, float x,
                                              std::span<const float> ys, std::span<int> counts) {
  Kernel<8>::columnCounts(coefficients, x, ys, counts);
}

[[gnu::target("avx512f")]] void columnCountsAvx512(std::span<const Complex> coefficients, float x,
                                                   std::span<const float> ys, std::span<int> counts) {
  Kernel<16>::columnCounts(coefficients, x, ys, counts);
}
#endif

// The kernel built for an instruction set, and how to tell that the processor
// has the set.
struct BuiltKernel {
  InstructionSet set;
  std::string_view name;
  bool (*processorHasSet)();
  void (*columnCounts)(std::span<const Complex>, float, std::span<const float>, std::span<int>);
};

constexpr BuiltKernel builtKernels[] = {
    {InstructionSet::baseline, "baseline", [] { return true; }, columnCountsBaseline},
#if defined(__x86_64__)
    {InstructionSet::avx2, "avx2", [] { return __builtin_cpu_supports("avx2") != 0; }, columnCountsAvx2},
    {InstructionSet::avx512, "avx512", [] { return __builtin_cpu_supports("avx512f") != 0; }, columnCountsAvx512},
#endif
};
static_assert(std::ranges::equal(builtKernels | std::views::transform(&BuiltKernel::set), instructionSets),
              "one kernel for each instruction set, in their order");

const BuiltKernel& builtKernel(InstructionSet set) { return builtKernels[static_cast<std::size_t>(set)]; }

}  // namespace

bool processorHas(InstructionSet set) { return builtKernel(set).processorHasSet(); }

std::string_view instructionSetName(InstructionSet set) { return builtKernel(set).name; }

void columnEscapeCounts(InstructionSet set, std::span<const Complex> coefficients, float x,
                        std::span<const float> ys, std::span<int> counts) {
  builtKernel(set).columnCounts(coefficients, x, ys, counts);
}

void columnEscapeCounts(std::span<const Complex> coefficients, float x, std::span<const float> ys,
                        std::span<int> counts) {
  static const InstructionSet widest = *std::ranges::find_if(instructionSets | std::views::reverse, processorHas);
  columnEscapeCounts(widest, coefficients, x, ys, counts);
}
