// The real program on a private X server: whatever the first line's ending,
// the lines after it, or the arguments, start-up reaches the 800 × 800
// window "Julia" and the event loop, which keeps the process running.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "reader.hpp"
#include "x_server.hpp"

namespace {

constexpr auto windowTimeout = std::chrono::seconds(60);
constexpr auto exitTimeout = std::chrono::seconds(60);
// A repaint that fails does so at the list's first point, moments after the
// window is shown; a run still going this long after has not failed there.
constexpr auto stillRunningFor = std::chrono::milliseconds(500);

struct WindowCase {
  const char* label;
  std::string standardInput;
  std::vector<std::string> arguments;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.label; }

class WindowStart : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowStart, OpensJuliaAt800By800AndKeepsRunning) {
  const WindowCase& c = GetParam();
  PrivateXServer server;
  RunningProgram program({.path = quarneProgramPath(),
                          .arguments = c.arguments,
                          .standardInput = c.standardInput,
                          .environment = server.programEnvironment()});

  const std::optional<WindowState> window = server.waitForWindow("Julia", 800, 800, windowTimeout);

  ASSERT_TRUE(window) << "no window \"Julia\"; standard error:\n" << program.standardError();
  EXPECT_TRUE(window->viewable);
  EXPECT_EQ(window->width, 800);
  EXPECT_EQ(window->height, 800);
  server.requestRepaint(*window);
  EXPECT_EQ(program.waitForExit(stillRunningFor), std::nullopt) << "standard error:\n" << program.standardError();
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, WindowStart,
    testing::Values(WindowCase{"LineFeed", "0,0,1\n", {}}, WindowCase{"NoLineEnd", "0,0,1", {}},
                    WindowCase{"CarriageReturnLineFeed", "0,0,1\r\n", {}},
                    WindowCase{"MoreLinesAfterTheFirst", "0,0,1\n1,,2\n\nnot a polynomial", {}},
                    WindowCase{"UnknownArguments", "0,0,1\n", {"--no-such-option", "-x", "three"}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.label); });

// Nothing reads the line before the first repaint, so its failure comes
// with the window "Julia" shown. The failure line goes into a pipe already
// full: the program stays inside its failure report, with its window there
// to be looked at, until the test makes room. The prompt, still buffered,
// comes out into its file on the way.
struct UnreadableCase {
  const char* label;
  std::string standardInput;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.label; }

// Fills the pipe up to its capacity, so that a write into it waits until a
// read makes room; returns how many bytes that took.
std::size_t fillUp(const Pipe& pipe) {
  const std::string filling(static_cast<std::size_t>(fcntl(pipe.writeEnd.get(), F_GETPIPE_SZ)), '.');
  EXPECT_EQ(write(pipe.writeEnd.get(), filling.data(), filling.size()), static_cast<ssize_t>(filling.size()));
  return filling.size();
}

// Takes out count bytes that the pipe holds already.
std::string takeOut(const Pipe& pipe, std::size_t count) {
  std::string taken(count, '\0');
  for (std::size_t done = 0; done < count;) {
    const ssize_t got = read(pipe.readEnd.get(), taken.data() + done, count - done);
    if (got <= 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return taken;
}

class UnreadableLine : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableLine, FailsOnlyInTheFirstRepaintOfTheShownWindow) {
  PrivateXServer server;
  Pipe heldError;
  const std::size_t filling = fillUp(heldError);
  RunningProgram program({.path = quarneProgramPath(),
                          .standardInput = GetParam().standardInput,
                          .environment = server.programEnvironment(),
                          .standardError = SharedDescriptor{heldError.writeEnd.get()}});
  heldError.writeEnd.close();

  const std::optional<WindowState> window =
      server.waitForWindow("Julia", [](const WindowState& state) { return state.viewable; }, windowTimeout);
  ASSERT_TRUE(window && window->viewable) << "no window \"Julia\" shown before the failure line";

  EXPECT_EQ(takeOut(heldError, filling), std::string(filling, '.'));
  ASSERT_EQ(program.waitForExit(exitTimeout), exitedWith(1));
  EXPECT_EQ(program.standardOutput(), "Input Polynominal\n");
  EXPECT_EQ(restOf(heldError.readEnd.get()), "quarne: " + std::string(unreadableMessage) + "\n");
}

INSTANTIATE_TEST_SUITE_P(StartUp, UnreadableLine,
                         testing::Values(UnreadableCase{"EmptyFirstLine", "\n0,0,1\n"},
                                         UnreadableCase{"EmptyCoefficient", "1,,2\n0,0,1\n"}),
                         [](const testing::TestParamInfo<UnreadableCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
