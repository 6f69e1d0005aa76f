#include "points.hpp"

ColoredPoints::ColoredPoints(std::string_view line) : polynomial_(line) {}
std::size_t ColoredPoints::size() const { return 0; }
Color3 ColoredPoints::color(std::size_t) { return {}; }
Vertex3 ColoredPoints::vertex(std::size_t) { return {}; }
