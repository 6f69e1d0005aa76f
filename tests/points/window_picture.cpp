#include "window_picture.hpp"

#include <cmath>
#include <cstdint>
#include <thread>

#include "points.hpp"

namespace {

constexpr double pixelsPerUnit = windowSide / 2.0;
constexpr double edgeMargin = 0.01;
constexpr auto grabInterval = std::chrono::milliseconds(200);

// The pixel that holds a coordinate, and whether it lies within the margin
// of an edge, where the renderer's rounding may put it on either side.
struct PixelPosition {
  int index;
  int neighbour;  // across the nearer edge; index itself when not near one
};

PixelPosition pixelPosition(float coordinate) {
  // Exact in double: the sum has at most 34 significant bits, the product 39.
  const double position = (static_cast<double>(coordinate) + 1.0) * pixelsPerUnit;
  const double pixel = std::floor(position);
  const double offset = position - pixel;
  const int index = static_cast<int>(pixel);
  return {index, offset < edgeMargin ? index - 1 : offset > 1.0 - edgeMargin ? index + 1 : index};
}

std::uint32_t screenPixel(Color3 color) {
  return channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
}

}  // namespace

// As Mesa's software renderer converts it: the binary32 product with 255,
// rounded to the nearest integer, ties to even (0.3 gives 76.5, so 76).
std::uint32_t channel(float component) {
  return static_cast<std::uint32_t>(std::nearbyint(component * 255.0f));
}

ExpectedPicture expectedPicture(std::string_view line) {
  constexpr std::size_t pixelCount = std::size_t{windowSide} * windowSide;
  ExpectedPicture picture{{windowSide, windowSide, std::vector<std::uint32_t>(pixelCount, 0)},
                          std::vector<bool>(pixelCount, false)};
  const auto at = [](int column, int rowFromBottom) {
    return static_cast<std::size_t>(windowSide - 1 - rowFromBottom) * windowSide + column;
  };
  const auto inWindow = [](int i) { return i >= 0 && i < windowSide; };
  ColoredPoints points(line);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Color3 color = points.color(k);
    const Vertex3 vertex = points.vertex(k);
    const PixelPosition column = pixelPosition(vertex.x);
    const PixelPosition row = pixelPosition(vertex.y);
    picture.image.pixels[at(column.index, row.index)] = screenPixel(color);
    if (column.neighbour != column.index || row.neighbour != row.index) {
      for (const int c : {column.index, column.neighbour}) {
        for (const int r : {row.index, row.neighbour}) {
          if (inWindow(c) && inWindow(r)) {
            picture.uncertain[at(c, r)] = true;
          }
        }
      }
    }
  }
  return picture;
}

namespace {

// The pixels whose colour differs from grabbed, those that are uncertain
// counted only when countUncertain is set.
std::size_t countDifferences(const ExpectedPicture& picture, const WindowImage& grabbed, bool countUncertain) {
  if (grabbed.width != picture.image.width || grabbed.height != picture.image.height) {
    return picture.image.pixels.size();
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < picture.image.pixels.size(); ++i) {
    count += (countUncertain || !picture.uncertain[i]) && grabbed.pixels[i] != picture.image.pixels[i] ? 1 : 0;
  }
  return count;
}

}  // namespace

std::size_t ExpectedPicture::differences(const WindowImage& grabbed) const {
  return countDifferences(*this, grabbed, true);
}

std::size_t ExpectedPicture::unexplainedDifferences(const WindowImage& grabbed) const {
  return countDifferences(*this, grabbed, false);
}

WindowImage waitForPicture(PrivateXServer& server, const WindowState& window,
                           const ExpectedPicture& picture, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    WindowImage grabbed = server.grabWindow(window);
    if (picture.unexplainedDifferences(grabbed) == 0 || std::chrono::steady_clock::now() >= deadline) {
      return grabbed;
    }
    std::this_thread::sleep_for(grabInterval);
  }
}
