#include <unistd.h>

#include <cstdio>
#include <string>

#include "failure.hpp"
#include "input_line.hpp"
#include "points.hpp"
#include "standard_streams.hpp"
#include "window.hpp"

namespace {
constexpr const char* promptText = "Input Polynominal";
}

int main(int argc, char* argv[]) {
  readyStandardStreams();
  try {
    setProgramName(argv[0]);
    // A terminal shows the prompt at its line end; a redirected standard
    // output keeps it buffered until the process ends or a failure flushes it.
    std::puts(promptText);
    // The line and the picture over it last until the process ends: GLUT's
    // event loop never returns, and the display routine reads both on every
    // repaint.
    static const std::string line = readFirstLine(STDIN_FILENO, "stdin");
    openWindow(argc, argv);
    static ColoredPoints points(line);
    installDisplay(points);
  } catch (...) {
    reportCaughtFailure();
  }
  runEventLoop();
  return 0;
}
