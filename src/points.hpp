#pragma once

#include <string_view>
#include <vector>

#include "colored_point.hpp"
#include "polynomial.hpp"

// The picture over the input line: one coloured point for every x of xCoords
// (outer) and every y of yCoords (inner), 1,002,001 in all. Nothing is
// computed until a point is first asked for; every value, once computed, is
// kept.
class ColoredPoints final : public PointList {
 public:
  explicit ColoredPoints(std::string_view line);

  std::size_t size() const override;
  Color3 color(std::size_t index) override;
  Vertex3 vertex(std::size_t index) override;

 private:
  Polynomial polynomial_;
  std::vector<ColoredPoint> points_;
};
