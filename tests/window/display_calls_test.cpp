// The window code's exact GLUT and OpenGL calls, recorded by the stand-in in
// gl_recorder.cpp.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "colored_point.hpp"
#include "failure.hpp"
#include "gl_recorder.hpp"
#include "window.hpp"

namespace {

using Calls = std::vector<std::string>;

// Drives the window code's start-up and display routines against the GL recorder and checks the
// exact calls each one makes. StoredPoints and FailingPoints supply points through the PointList
// interface. installDisplay registers a list, and repaint() calls the callback that GLUT was
// given. Each component is compared by its hexadecimal bit pattern, so any conversion, rounding or
// reordering changes the expected text. The death tests run the callback in a child process with
// the log echoed to stderr, so the output shows how far drawing got before the failure line and
// the exit with code 1.
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Serves a fixed list through at(), which throws std::out_of_range for an index at or past size(),
// so a display loop that overruns fails the test instead of reading past the vector.
class StoredPoints final : public PointList {
 public:
  explicit StoredPoints(std::vector<ColoredPoint> points) : points_(std::move(points)) {}
  std::size_t size() const override { return points_.size(); }
  Color3 color(std::size_t index) override { return points_.at(index).color; }
  Vertex3 vertex(std::size_t index) override { return points_.at(index).vertex; }

 private:
  std::vector<ColoredPoint> points_;
};

// A list whose first colour cannot be computed: the input line has an
// unreadable coefficient, or memory for the list runs out.
class FailingPoints final : public PointList {
 public:
  explicit FailingPoints(void (*fail)()) : fail_(fail) {}
  // Reporting three points makes the display routine enter its loop, but color throws on the first
  // one, so only one primitive is ever begun.
  std::size_t size() const override { return 3; }
  // The supplied function is expected to throw, so the return exists only to keep the override
  // well formed.
  Color3 color(std::size_t) override {
    fail_();
    return {};
  }
  Vertex3 vertex(std::size_t) override { return {}; }

 private:
  void (*fail_)();
};

// One repaint of the registered list: the calls that it makes.
Calls repaint() {
  // Clearing first drops the start-up calls and any earlier repaint, so the result holds exactly
  // one repaint's calls.
  clearGlCalls();
  registeredDisplayCallback()();
  return glCalls();
}

// Components that would be lost or swapped by any conversion or reordering:
// a negative zero, a subnormal, the grid's first x, the grid's +0.0.
const std::vector<ColoredPoint> threePoints{
    {{fromBits(0x3B03126F), fromBits(0x3B83126F), fromBits(0x00000000)},
     {fromBits(0x00000000), fromBits(0x00000000), fromBits(0x3E99999A)}},
    {{fromBits(0x80000000), fromBits(0x00000001), fromBits(0x00000000)},
     {fromBits(0x3F800000), fromBits(0x3F000000), fromBits(0x00000000)}},
    {{fromBits(0xBF7FFF50), fromBits(0x3F7FFF50), fromBits(0x00000000)},
     {fromBits(0x3E99999A), fromBits(0x3F800000), fromBits(0x3F19999A)}},
};

// Each point's colour is sent before its vertex, although every initialiser in threePoints lists
// the vertex first, so the vertex takes that colour.
const Calls threePointCalls{
    "glClear(0x00004000)",
    "glBegin(0x00000000)",
    "glColor3f(0x00000000, 0x00000000, 0x3E99999A)",
    "glVertex3f(0x3B03126F, 0x3B83126F, 0x00000000)",
    "glEnd()",
    "glBegin(0x00000000)",
    "glColor3f(0x3F800000, 0x3F000000, 0x00000000)",
    "glVertex3f(0x80000000, 0x00000001, 0x00000000)",
    "glEnd()",
    "glBegin(0x00000000)",
    "glColor3f(0x3E99999A, 0x3F800000, 0x3F19999A)",
    "glVertex3f(0xBF7FFF50, 0x3F7FFF50, 0x00000000)",
    "glEnd()",
    "glFlush()",
};

TEST(StartUpCalls, InitialiseCreateResizeRegisterThenLoop) {
  // The arguments have a leading dash, a space and an empty string. glutInit is expected to show
  // argv[0] as "quarne" rather than the full path, so openWindow passes the name without its
  // directory.
  char path[] = "/usr/local/bin/quarne";
  char first[] = "-unknown";
  char second[] = "two words";
  char third[] = "";
  char* argv[] = {path, first, second, third, nullptr};
  setProgramName(path);
  StoredPoints points(threePoints);
  clearGlCalls();

  // argc of 4 counts the path and three arguments. The recorder also prints argv[4], so the
  // trailing nullptr appears as NULL.
  openWindow(4, argv);
  installDisplay(points);
  runEventLoop();

  // Registering draws nothing: no GL call until GLUT asks for a repaint.
  EXPECT_EQ(glCalls(), (Calls{
                           "glutInit(4, quarne, -unknown, two words, , NULL)",
                           "glutCreateWindow(Julia)",
                           "glutReshapeWindow(800, 800)",
                           "glutGetWindow()",
                           "glutDisplayFunc(callback)",
                           "glutMainLoop()",
                       }));
}

// With only the program name, argv[1] is the terminator, so the log ends in ", NULL", and the
// ".exe" suffix is kept.
TEST(StartUpCalls, NoArgumentsGiveGlutTheProgramNameAlone) {
  char path[] = "quarne.exe";
  char* argv[] = {path, nullptr};
  setProgramName(path);
  clearGlCalls();

  openWindow(1, argv);

  EXPECT_EQ(glCalls().front(), "glutInit(1, quarne.exe, NULL)");
}

TEST(DisplayRoutine, DrawsEachPointAsItsOwnPrimitiveInListOrder) {
  StoredPoints points(threePoints);
  installDisplay(points);

  EXPECT_EQ(repaint(), threePointCalls);
}

// Matching repaints show that the display routine carries no state from one repaint to the next
// that changes what it draws.
TEST(DisplayRoutine, SecondRepaintRepeatsTheFirstCallForCall) {
  StoredPoints points(threePoints);
  installDisplay(points);

  const Calls first = repaint();
  const Calls second = repaint();

  EXPECT_EQ(first, threePointCalls);
  EXPECT_EQ(second, first);
}

// With zero points the loop body never runs, so no glBegin/glEnd pair appears.
TEST(DisplayRoutine, EmptyListClearsAndFlushesOnly) {
  StoredPoints points({});
  installDisplay(points);

  EXPECT_EQ(repaint(), (Calls{"glClear(0x00004000)", "glFlush()"}));
}

struct FailureCase {
  const char* label;
  void (*fail)();
  const char* failureLine;  // a regular expression
};

// gtest prints a parameter through PrintTo, so failure messages show the label instead of the
// struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class DisplayRoutineDeathTest : public testing::TestWithParam<FailureCase> {};

// The expected output has glEnd straight after glBegin, so the open primitive is closed before the
// failure is reported. The message carries the name from setProgramName without its directory.
TEST_P(DisplayRoutineDeathTest, FailingFirstColourClosesItsPrimitiveThenEndsTheRun) {
  setProgramName("/opt/julia/quarne");
  FailingPoints points(GetParam().fail);
  installDisplay(points);

  // No colour, no vertex, no flush: the failure line follows the glEnd.
  EXPECT_EXIT(
      {
        echoGlCallsTo(stderr);
        registeredDisplayCallback()();
      },
      testing::ExitedWithCode(1),
      std::string("^glClear\\(0x00004000\\)\n"
                  "glBegin\\(0x00000000\\)\n"
                  "glEnd\\(\\)\n") +
          GetParam().failureLine + "\n$");
}

// The name generator turns each label into the test's suffix, so every label must be a valid
// test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Failures, DisplayRoutineDeathTest,
    testing::Values(FailureCase{"UnreadableLine", [] { throw Failure("failed to parse a text as a value"); },
                                "quarne: failed to parse a text as a value"},
                    FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "quarne: out of memory"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

}  // namespace
