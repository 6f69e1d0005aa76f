#pragma once

#include <cstddef>

struct Vertex3 {
  float x;
  float y;
  float z;
};

struct Color3 {
  float red;
  float green;
  float blue;
};

struct ColoredPoint {
  Vertex3 vertex;
  Color3 color;
};

// What the window draws: a sequence of coloured points whose values may be
// computed when first asked for. A first request may throw Failure; once a
// value has been given, the same value comes back on every later request.
class PointList {
 public:
  virtual std::size_t size() const = 0;
  virtual Color3 color(std::size_t index) = 0;
  virtual Vertex3 vertex(std::size_t index) = 0;

 protected:
  ~PointList() = default;
};
