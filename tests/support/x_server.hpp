#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_run.hpp"

// A private X server for tests that open windows: Xvfb with one 1024 × 1024
// screen of 24-bit colour and GLX, on a display number that it picks itself,
// so tests running in parallel never share or collide on a display. Xlib
// stays out of this header: its macros clash with other code.

// A window as the X server sees it. No window manager runs, so a top-level
// window's position is on the screen, and GLUT's default position (-1, -1)
// leaves its top row and left column off it.
struct WindowState {
  unsigned long id;
  int x;
  int y;
  int width;
  int height;
  bool viewable;  // mapped, and every ancestor too
};

// A window's contents, rows from the top, each pixel 0xRRGGBB.
struct WindowImage {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class PrivateXServer {
 public:
  // Starts the server and connects to it; throws std::runtime_error, with the
  // server's log, when it does not come up within startTimeout.
  explicit PrivateXServer(std::chrono::milliseconds startTimeout = std::chrono::seconds(30));
  // Disconnects and stops the server.
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", the value for DISPLAY.
  const std::string& displayName() const { return displayName_; }

  // What a program needs in its environment to draw on this server, with
  // Mesa's software renderer; a sanitizer build's leak check is off.
  EnvironmentChanges programEnvironment() const;

  // The first window titled title (its WM_NAME), searched from the root down;
  // nullopt when there is none.
  std::optional<WindowState> findWindow(std::string_view title);

  // Waits until the window titled title is in a state that wanted accepts,
  // and returns that state; after timeout, the last state seen, or nullopt if
  // no such window appeared at all.
  std::optional<WindowState> waitForWindow(std::string_view title,
                                           const std::function<bool(const WindowState&)>& wanted,
                                           std::chrono::milliseconds timeout);
  // The same, for the window viewable at width × height.
  std::optional<WindowState> waitForWindow(std::string_view title, int width, int height,
                                           std::chrono::milliseconds timeout);

  // Moves the window, as a window manager would; its owner is told to repaint
  // what comes into view.
  void moveWindow(const WindowState& window, int x, int y);

  // The window's current contents; throws std::runtime_error when the server
  // cannot give them: the window must be viewable and wholly on the screen.
  // A repaint reaches the server in parts and some time after the program
  // issued it, so poll until the contents are the ones expected.
  WindowImage grabWindow(const WindowState& window);

  // Makes the server tell the window's owner that all of the window needs
  // repainting, as uncovering it would.
  void requestRepaint(const WindowState& window);

  // Asks the window's owner to close it, as a window manager's close button
  // does: a WM_PROTOCOLS client message naming WM_DELETE_WINDOW.
  void closeWindow(const WindowState& window);

 private:
  struct Connection;

  RunningProgram xvfb_;
  std::string displayName_;
  std::unique_ptr<Connection> connection_;
};
