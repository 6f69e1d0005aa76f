#pragma once

#include <cstddef>
#include <new>

// Vectors of binary32 lanes in the widths the escape-count kernel is built
// for: 16 bytes, one SSE or NEON register (or whatever else the processor has,
// down to scalar code), and on x86-64 also one AVX or AVX-512 register. Every
// operation works lane by lane and rounds each lane on its own, so a lane
// computes exactly what the same expression computes on a float. A comparison
// gives Ints: all bits set in a lane where it holds, none where it does not;
// Ints also hold a count per lane.
template <std::size_t width>
struct LaneTypes;

template <>
struct LaneTypes<4> {
  using Floats = float __attribute__((vector_size(16)));
  using Ints = int __attribute__((vector_size(16)));
};

template <>
struct LaneTypes<8> {
  using Floats = float __attribute__((vector_size(32)));
  using Ints = int __attribute__((vector_size(32)));
};

template <>
struct LaneTypes<16> {
  using Floats = float __attribute__((vector_size(64)));
  using Ints = int __attribute__((vector_size(64)));
};

// An integer added to every lane: exact, so each lane holds v.
template <class Ints>
Ints splatInt(int v) {
  return Ints{} + v;
}

template <class Ints>
bool allLanes(Ints mask) {
  int all = -1;
  for (std::size_t i = 0; i < sizeof(Ints) / sizeof(int); ++i) {
    all &= mask[i];
  }
  return all != 0;
}

// The widest lanes the kernel is built for on this processor.
#if defined(__x86_64__)
inline constexpr std::size_t widestLaneWidth = 16;
#else
inline constexpr std::size_t widestLaneWidth = 4;
#endif

// Memory for values made of lanes, aligned for the widest. The baseline ABI
// aligns every vector to 16 bytes at most, while code built for AVX or
// AVX-512 loads them with instructions that need their full width.
template <class T>
struct LaneAllocator {
  using value_type = T;
  static constexpr std::align_val_t alignment{sizeof(LaneTypes<widestLaneWidth>::Floats)};

  LaneAllocator() = default;
  template <class U>
  explicit LaneAllocator(const LaneAllocator<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
  void deallocate(T* p, std::size_t n) { ::operator delete(p, n * sizeof(T), alignment); }

  friend bool operator==(const LaneAllocator&, const LaneAllocator&) = default;
};
