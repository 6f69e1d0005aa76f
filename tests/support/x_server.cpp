/*
 * Runs a private Xvfb under RunningProgram, learns its display number from the line Xvfb writes
 * into a captured pipe, and keeps one Xlib connection to it. Windows are found by walking the tree
 * from the root and comparing names; waitForWindow polls that search until a wanted state or a
 * deadline. Images come from XGetImage; moves, repaint requests and close requests are flushed as
 * soon as they are sent. The destructor closes the connection before stopping the server.
 */
#include "x_server.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// Used both while waiting for the server to start and while polling for windows.
constexpr auto pollInterval = std::chrono::milliseconds(5);
constexpr auto stopTimeout = std::chrono::seconds(10);

// Windows of a program under test may vanish at any moment; a request about
// one that is gone must not end the test process, as Xlib's default handler
// would.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

std::optional<std::string> windowName(Display* display, Window window) {
  char* name = nullptr;
  // XFetchName returns zero when the window has no name; a fetched name must be released with
  // XFree.
  if (XFetchName(display, window, &name) == 0 || name == nullptr) {
    return std::nullopt;
  }
  std::string result(name);
  XFree(name);
  return result;
}

// Searches depth-first, checking each child and then that child's subtree before its next sibling.
// For example, with root→A→B("t") and root→C("t"), B is found because A's subtree is searched
// before C.
std::optional<Window> findByName(Display* display, Window parent, std::string_view title) {
  Window root;
  Window grandparent;
  Window* children = nullptr;
  unsigned count = 0;
  // A window that has vanished makes XQueryTree return zero, since the error handler swallows the
  // error; its subtree is treated as empty.
  if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (windowName(display, children[i]) == title) {
      found = children[i];
    } else {
      found = findByName(display, children[i], title);
    }
  }
  // children is null when the window has no children.
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

}  // namespace

struct PrivateXServer::Connection {
  Display* display;
};

// Xvfb writes nothing but its display number to standard output, once it
// accepts connections. Without -noreset it would reset whenever its last
// client left.
PrivateXServer::PrivateXServer(std::chrono::milliseconds startTimeout)
    : xvfb_({.path = "Xvfb",
             .arguments = {"-displayfd", "1", "-screen", "0", "1024x1024x24", "+extension", "GLX", "-nolisten", "tcp",
                           "-noreset"},
             .standardOutput = CapturedInPipe{}}) {
  // Each waitForExit round both sleeps and drains the pipe. The loop stops at a full line, at the
  // server's exit, or at the deadline.
  const auto deadline = std::chrono::steady_clock::now() + startTimeout;
  std::string output;
  while (output.find('\n') == std::string::npos && !xvfb_.waitForExit(pollInterval) &&
         std::chrono::steady_clock::now() < deadline) {
    output = xvfb_.standardOutput();
  }
  // No newline means the server exited or timed out, which ends in the throw below.
  if (const auto lineEnd = output.find('\n'); lineEnd != std::string::npos) {
    output.resize(lineEnd);
    // For example, the output "7\n" gives ":7".
    displayName_ = ":" + output;
    // The handler is process-wide and is installed before the first request.
    XSetErrorHandler(ignoreXError);
    if (Display* display = XOpenDisplay(displayName_.c_str())) {
      connection_ = std::make_unique<Connection>(Connection{display});
      return;
    }
  }
  throw std::runtime_error("Xvfb did not come up; its log:\n" + xvfb_.standardError());
}

PrivateXServer::~PrivateXServer() {
  // The connection is closed first; terminate then sends SIGTERM and falls back to SIGKILL after
  // stopTimeout.
  XCloseDisplay(connection_->display);
  xvfb_.terminate(stopTimeout);
}

EnvironmentChanges PrivateXServer::programEnvironment() const {
  // Mesa's driver leaves memory behind at exit, in a module that is unloaded
  // by then, so no leak suppression can name it. In a sanitizer build, leaks
  // are checked in the runs that open no window.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  return {{"DISPLAY", displayName_},
          {"LIBGL_ALWAYS_SOFTWARE", "1"},
          {"ASAN_OPTIONS", std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0"}};
}

std::optional<WindowState> PrivateXServer::findWindow(std::string_view title) {
  Display* display = connection_->display;
  const std::optional<Window> window = findByName(display, DefaultRootWindow(display), title);
  XWindowAttributes attributes;
  // The window may vanish between the search and this query; either failure gives nullopt.
  if (!window || XGetWindowAttributes(display, *window, &attributes) == 0) {
    return std::nullopt;
  }
  return WindowState{*window,           attributes.x,
                     attributes.y,      attributes.width,
                     attributes.height, attributes.map_state == IsViewable};
}

std::optional<WindowState> PrivateXServer::waitForWindow(std::string_view title,
                                                         const std::function<bool(const WindowState&)>& wanted,
                                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<WindowState> lastSeen;
  for (;;) {
    if (const std::optional<WindowState> state = findWindow(title)) {
      // lastSeen keeps the latest state, so on a timeout the caller can see how the window
      // differed from the wanted one.
      lastSeen = state;
      if (wanted(*state)) {
        return lastSeen;
      }
    }
    // The deadline is checked only after a look, so a zero timeout still looks once.
    if (std::chrono::steady_clock::now() >= deadline) {
      return lastSeen;
    }
    std::this_thread::sleep_for(pollInterval);
  }
}

std::optional<WindowState> PrivateXServer::waitForWindow(std::string_view title, int width, int height,
                                                         std::chrono::milliseconds timeout) {
  // Capturing by reference is fine because the lambda runs only within this call.
  return waitForWindow(
      title, [&](const WindowState& state) { return state.viewable && state.width == width && state.height == height; },
      timeout);
}

WindowImage PrivateXServer::grabWindow(const WindowState& window) {
  Display* display = connection_->display;
  XImage* image = XGetImage(display, window.id, 0, 0, static_cast<unsigned>(window.width),
                            static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
  // A window that is not viewable or not wholly on the screen makes the request fail; the
  // swallowed error leaves a null image.
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed for window " + std::to_string(window.id) +
                             ": is it viewable and wholly on the screen?");
  }
  WindowImage result{image->width, image->height, {}};
  // The product is taken in size_t, so a large width times height cannot overflow int.
  result.pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
  // The screen is 24-bit TrueColor: each pixel value is 0xRRGGBB already.
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // The mask keeps only the 24 colour bits of each pixel.
      result.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return result;
}

void PrivateXServer::moveWindow(const WindowState& window, int x, int y) {
  XMoveWindow(connection_->display, window.id, x, y);
  // Xlib buffers requests; the flush sends the move now instead of at some later round trip.
  XFlush(connection_->display);
}

void PrivateXServer::requestRepaint(const WindowState& window) {
  // A width and height of 0 mean "to the window's edges", and True makes the server send Expose
  // events.
  XClearArea(connection_->display, window.id, 0, 0, 0, 0, True);
  XFlush(connection_->display);
}

void PrivateXServer::closeWindow(const WindowState& window) {
  Display* display = connection_->display;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window.id;
  // With False, XInternAtom creates the atom if the server does not have it yet.
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With no event mask, the server hands the message to the window's creator.
  XSendEvent(display, window.id, False, NoEventMask, &message);
  XFlush(display);
}
