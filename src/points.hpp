#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "colored_point.hpp"
#include "colour.hpp"
#include "complex.hpp"
#include "escape.hpp"
#include "polynomial.hpp"

// The 1,001 axis values by 1,001: one coloured point for each pair.
inline constexpr std::size_t gridSide = 1001;
inline constexpr std::size_t gridPointCount = gridSide * gridSide;

// An axis value as a binary32 number: every axis value is one already, so
// this is the identity, bit for bit.
constexpr float toFloat(float axisValue) { return axisValue; }

// z = +0.0 (0x00000000) for every grid point.
constexpr Vertex3 pointVertex(float x, float y) { return {x, y, 0.0f}; }

// The start value: x the real part, y the imaginary part.
constexpr Complex gridPointToComplex(float x, float y) { return {toFloat(x), toFloat(y)}; }

// The count and colour of one grid point by the plain path. The list counts
// a column at a time in vector lanes instead, which give the same counts.
template <class Function>
int pointCount(Function&& p, float x, float y) {
  return escapeCount(p, gridPointToComplex(x, y), 0);
}

template <class Function>
Color3 pointColor(Function&& p, float x, float y) {
  return colorD(pointCount(p, x, y));
}

// The picture over the input line: one coloured point for every x of xCoords
// (outer) and every y of yCoords (inner), 1,002,001 in all. Nothing is
// computed until a point is first asked for; then the list is made in order,
// a column at a time, and every point, once made, is kept. The first point
// asked for reads the line, and throws Failure when it does not read.
class ColoredPoints final : public PointList {
 public:
  explicit ColoredPoints(std::string_view line);

  std::size_t size() const override;
  Color3 color(std::size_t index) override;
  Vertex3 vertex(std::size_t index) override;

 private:
  // The outer walk: makes the columns, in the order of xCoords, up to the one
  // that holds the element index.
  const ColoredPoint& gridColumns(std::size_t index);
  // The inner walk: appends the coloured points of the column at x, one for
  // each y of yCoords in order, their counts by the polynomial with these
  // coefficients.
  void gridColumn(std::span<const Complex> coefficients, float x);

  struct ReleaseStorage {
    void operator()(ColoredPoint* storage) const;
  };

  Polynomial polynomial_;
  // Room for the whole list, taken at the first request; the first madeCount_
  // elements are made.
  std::unique_ptr<ColoredPoint[], ReleaseStorage> points_;
  std::size_t madeCount_ = 0;
};
