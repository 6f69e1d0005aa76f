#include "points.hpp"

#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "axes.hpp"
#include "fast_count.hpp"

namespace {

constexpr std::size_t largePage = std::size_t{2} << 20;

// Room for the whole list, asked to be backed by 2 MiB pages: the first
// repaint then faults its 24 MB in a dozen times rather than some six
// thousand. The hint does nothing where the system has no such pages.
ColoredPoint* allocateStorage() {
  const std::size_t bytes = (gridPointCount * sizeof(ColoredPoint) + largePage - 1) / largePage * largePage;
  void* storage = std::aligned_alloc(largePage, bytes);
  if (storage == nullptr) {
    throw std::bad_alloc();
  }
  madvise(storage, bytes, MADV_HUGEPAGE);
  return static_cast<ColoredPoint*>(storage);
}

}  // namespace

void ColoredPoints::ReleaseStorage::operator()(ColoredPoint* storage) const { std::free(storage); }

void ColoredPoints::gridColumn(std::span<const Complex> coefficients, float x) {
  // colorD of every count a point can have, classified once and looked up
  // for each point.
  static const std::array<Color3, maxIter + 1> colorOfCount = [] {
    std::array<Color3, maxIter + 1> colors;
    for (int count = 0; count <= maxIter; ++count) {
      colors[count] = colorD(count);
    }
    return colors;
  }();
  const std::vector<float>& ys = yCoords();
  std::array<int, gridSide> counts;
  columnEscapeCounts(coefficients, x, ys, counts);
  ColoredPoint* const column = points_.get() + madeCount_;
  for (std::size_t row = 0; row < gridSide; ++row) {
    column[row] = {pointVertex(x, ys[row]), colorOfCount[counts[row]]};
  }
  madeCount_ += gridSide;
}

ColoredPoints::ColoredPoints(std::string_view line) : polynomial_(evalPoly(line)) {}

std::size_t ColoredPoints::size() const { return gridPointCount; }

Color3 ColoredPoints::color(std::size_t index) { return gridColumns(index).color; }

Vertex3 ColoredPoints::vertex(std::size_t index) { return gridColumns(index).vertex; }

const ColoredPoint& ColoredPoints::gridColumns(std::size_t index) {
  if (index >= gridPointCount) {
    throw std::out_of_range("no such grid point");
  }
  while (index >= madeCount_) {
    // The line is read before anything is stored: a line that does not read
    // leaves the list empty.
    const std::span<const Complex> coefficients = polynomial_.coefficients();
    if (!points_) {
      points_.reset(allocateStorage());
    }
    gridColumn(coefficients, xCoords()[madeCount_ / gridSide]);
  }
  return points_[index];
}
