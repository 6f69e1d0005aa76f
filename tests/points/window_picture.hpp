#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "x_server.hpp"

// The picture that the window "Julia" must show for a line, worked out from
// the library's own point list: the point (x, y) lands in the pixel column
// floor((x + 1) · 400) and, counted from the bottom, the row
// floor((y + 1) · 400); a later point covers an earlier one; a pixel without
// a point keeps the black of the cleared buffer.
struct ExpectedPicture {
  WindowImage image;
  // Pixels on either side of an edge within 0.01 pixel of which some point
  // lies: the renderer's own rounding (Mesa snaps positions to 1/256 pixel)
  // decides in which of them the point falls. The axis values put a point
  // that close to an edge at every fifth step, so these are many.
  std::vector<bool> uncertain;

  // Pixels whose colour differs from grabbed: all of them, and those of them
  // that are not uncertain.
  std::size_t differences(const WindowImage& grabbed) const;
  std::size_t unexplainedDifferences(const WindowImage& grabbed) const;
};

inline constexpr int windowSide = 800;

ExpectedPicture expectedPicture(std::string_view line);

// A colour component as the 8-bit channel of the 24-bit screen.
std::uint32_t channel(float component);

// Grabs the window until its contents differ from picture in uncertain pixels
// only, and returns them; after timeout, the last contents grabbed. A repaint
// reaches the server in parts.
WindowImage waitForPicture(PrivateXServer& server, const WindowState& window,
                           const ExpectedPicture& picture, std::chrono::milliseconds timeout);
