#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "failure.hpp"
#include "points.hpp"
#include "window.hpp"

namespace {

constexpr const char* promptText = "Input Polynominal";

// The first line of standard input without its line end: everything up to the
// first line feed, less a carriage return directly before it. A last line
// without a line end is still the line; no character at all is a failure.
// Reading stops at the first line feed: nothing after it is ever used.
std::string readLine() {
  std::string line;
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
  }
  if (c == EOF && line.empty()) {
    if (std::ferror(stdin)) {
      reportFailure(std::string("stdin: read line: ") + std::strerror(errno));
    }
    reportFailure("stdin: read line: end of file");
  }
  if (c == '\n' && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

}  // namespace

int main(int argc, char* argv[]) {
  setProgramName(argv[0]);
  // A terminal shows the prompt at its line end; a redirected standard output
  // keeps it buffered until the process ends or a failure flushes it.
  std::puts(promptText);
  // The line and the picture over it last until the process ends: GLUT's
  // event loop never returns, and the display routine reads both on every
  // repaint.
  static const std::string line = readLine();
  openWindow(argc, argv);
  static ColoredPoints points(line);
  installDisplay(points);
  runEventLoop();
  return 0;
}
