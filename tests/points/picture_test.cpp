// The real program on a private X server: its window shows the picture that
// the library's point list describes, and shows it again after a repaint.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "program_run.hpp"
#include "window_picture.hpp"
#include "x_server.hpp"

namespace {

constexpr auto windowTimeout = std::chrono::seconds(60);
constexpr auto pictureTimeout = std::chrono::seconds(120);
constexpr auto moveTimeout = std::chrono::seconds(60);

// Waits until the server reports the window at (x, y); a window that does
// not get there within moveTimeout fails the test.
void expectPosition(PrivateXServer& server, int x, int y) {
  const std::optional<WindowState> state = server.waitForWindow(
      "Julia", [&](const WindowState& seen) { return seen.x == x && seen.y == y; }, moveTimeout);
  ASSERT_TRUE(state) << "the window \"Julia\" has gone";
  EXPECT_EQ(state->x, x);
  EXPECT_EQ(state->y, y);
}

// Every pixel as the picture has it, but for a few of the uncertain ones:
// fewer than 1 % of all pixels may differ, and only where a point lies
// within 0.01 pixel of an edge.
void expectPicture(const ExpectedPicture& picture, const WindowImage& grabbed) {
  EXPECT_EQ(picture.unexplainedDifferences(grabbed), 0u);
  EXPECT_LT(picture.differences(grabbed), picture.image.pixels.size() / 100);
}

class WindowPicture : public testing::TestWithParam<std::string> {};

TEST_P(WindowPicture, ShowsTheListAndShowsItAgainAfterARepaint) {
  const ExpectedPicture picture = expectedPicture(GetParam());

  PrivateXServer server;
  RunningProgram program({.path = quarneProgramPath(),
                          .standardInput = GetParam() + "\n",
                          .environment = server.programEnvironment()});
  const std::optional<WindowState> shown = server.waitForWindow("Julia", windowSide, windowSide, windowTimeout);
  ASSERT_TRUE(shown) << "no window \"Julia\"; standard error:\n" << program.standardError();

  // GLUT's default position leaves the window's top row and left column off
  // the screen, where nothing can be grabbed.
  const WindowState& window = *shown;
  server.moveWindow(window, 0, 0);
  ASSERT_NO_FATAL_FAILURE(expectPosition(server, 0, 0));
  expectPicture(picture, waitForPicture(server, window, picture, pictureTimeout));

  // Off the screen but for a strip, the window loses what it showed; back on
  // it, the program must paint it all again, from the stored list.
  server.moveWindow(window, 10 - windowSide, 0);
  ASSERT_NO_FATAL_FAILURE(expectPosition(server, 10 - windowSide, 0));
  server.moveWindow(window, 0, 0);
  ASSERT_NO_FATAL_FAILURE(expectPosition(server, 0, 0));
  expectPicture(picture, waitForPicture(server, window, picture, pictureTimeout));

  EXPECT_EQ(program.waitForExit(std::chrono::milliseconds(0)), std::nullopt)
      << "standard error:\n" << program.standardError();
}

INSTANTIATE_TEST_SUITE_P(Lines, WindowPicture, testing::Values("-0.8:+0.156,0,1", "0.5,0,1"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.index == 0 ? std::string("julia") : std::string("half");
                         });

}  // namespace
