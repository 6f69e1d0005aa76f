// The real program with its standard streams closed, broken or joined, as a
// shell's >&-, | head -c0 or 2>&1 leaves them: every run still ends, in
// time, with the exit status and the failure line of its own failure. Runs
// that fail at the window do so under a private X server, whose connection
// is the descriptor that a closed standard stream would otherwise hand on.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "program_run.hpp"
#include "reader.hpp"
#include "x_server.hpp"

namespace {

constexpr auto windowTimeout = std::chrono::seconds(60);
constexpr auto exitTimeout = std::chrono::seconds(60);

const std::string prompt = "Input Polynominal\n";
const std::string endOfInputLine = "quarne: stdin: read line: end of file\n";
const std::string unreadableLine = "quarne: " + std::string(unreadableMessage) + "\n";
// The line fails in the first repaint, after the window has opened.
const std::string failingAtTheWindow = "1,,2\n";

enum class Run { withoutDisplay, underPrivateXServer };

struct StreamsCase {
  const char* label;
  Run run;
  InputStream input;
  OutputStream output;
  OutputStream error;
  std::string expectedOutput;  // what the test can read of standard output
  std::string expectedError;
};

void PrintTo(const StreamsCase& c, std::ostream* out) { *out << c.label; }

class FailureWithStreams : public testing::TestWithParam<StreamsCase> {};

TEST_P(FailureWithStreams, EndsInTimeWithStatusOneAndItsFailureLine) {
  const StreamsCase& c = GetParam();
  std::optional<PrivateXServer> server;
  if (c.run == Run::underPrivateXServer) {
    server.emplace();
  }
  RunningProgram program({.path = quarneProgramPath(),
                          .standardInput = c.input,
                          .environment = server ? server->programEnvironment()
                                                : EnvironmentChanges{{"DISPLAY", std::nullopt}},
                          .standardOutput = c.output,
                          .standardError = c.error});

  EXPECT_EQ(program.waitForExit(exitTimeout), exitedWith(1));
  EXPECT_EQ(program.standardOutput(), c.expectedOutput);
  EXPECT_EQ(program.standardError(), c.expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, FailureWithStreams,
    testing::Values(
        StreamsCase{"StandardInputClosed", Run::withoutDisplay, ClosedStream{}, CapturedInFile{}, CapturedInFile{},
                    prompt, endOfInputLine},
        StreamsCase{"StandardOutputClosed", Run::underPrivateXServer, failingAtTheWindow, ClosedStream{},
                    CapturedInFile{}, "", unreadableLine},
        // Nothing but the exit status shows that the failure line went nowhere
        // else, such as into the X connection.
        StreamsCase{"StandardErrorClosed", Run::underPrivateXServer, failingAtTheWindow, CapturedInFile{},
                    ClosedStream{}, prompt, ""},
        // The prompt, flushed into a pipe without a reader, must neither kill
        // the program with SIGPIPE nor keep the failure line from coming.
        StreamsCase{"BrokenStandardOutputAtStart", Run::withoutDisplay, "", BrokenPipe{}, CapturedInFile{}, "",
                    endOfInputLine},
        StreamsCase{"BrokenStandardOutputAtTheWindow", Run::underPrivateXServer, failingAtTheWindow, BrokenPipe{},
                    CapturedInFile{}, "", unreadableLine},
        // The buffered prompt is flushed before the failure line is written.
        StreamsCase{"OneStreamForBothAtStart", Run::withoutDisplay, "", CapturedInPipe{}, SameAsStandardOutput{},
                    prompt + endOfInputLine, ""},
        StreamsCase{"OneStreamForBothAtTheWindow", Run::underPrivateXServer, failingAtTheWindow, CapturedInPipe{},
                    SameAsStandardOutput{}, prompt + unreadableLine, ""}),
    [](const testing::TestParamInfo<StreamsCase>& info) { return std::string(info.param.label); });

// A run without failure ends when GLUT ends it, as on a close request from
// the window manager, with status 0; the prompt still buffered comes out on
// the way, or, into a pipe without a reader, is lost without killing the
// program.
struct ClosingCase {
  const char* label;
  OutputStream output;
  std::string expectedOutput;
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.label; }

class ClosedWindow : public testing::TestWithParam<ClosingCase> {};

TEST_P(ClosedWindow, EndsTheRunWithStatusZero) {
  const ClosingCase& c = GetParam();
  PrivateXServer server;
  RunningProgram program({.path = quarneProgramPath(),
                          .standardInput = "0,0,1\n",
                          .environment = server.programEnvironment(),
                          .standardOutput = c.output});
  const std::optional<WindowState> window = server.waitForWindow("Julia", 800, 800, windowTimeout);
  ASSERT_TRUE(window) << "no window \"Julia\"; standard error:\n" << program.standardError();

  server.closeWindow(*window);

  EXPECT_EQ(program.waitForExit(exitTimeout), exitedWith(0));
  EXPECT_EQ(program.standardOutput(), c.expectedOutput);
  EXPECT_EQ(program.standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(StartUp, ClosedWindow,
                         testing::Values(ClosingCase{"StandardOutputToAFile", CapturedInFile{}, prompt},
                                         ClosingCase{"BrokenStandardOutput", BrokenPipe{}, ""}),
                         [](const testing::TestParamInfo<ClosingCase>& info) {
                           return std::string(info.param.label);
                         });

// A first line that never ends: a pipe that a thread keeps filling with '1'
// bytes until nobody reads it any longer. Its read end stays open until
// destruction, so a program given it must have ended by then.
class EndlessLine {
 public:
  EndlessLine() : writer_([this] { fill(); }) {}
  ~EndlessLine() { pipe_.readEnd.close(); }
  EndlessLine(const EndlessLine&) = delete;
  EndlessLine& operator=(const EndlessLine&) = delete;

  int readEnd() const { return pipe_.readEnd.get(); }

 private:
  // A write without a reader then fails with EPIPE: the signal it raises
  // stays blocked in this thread and goes with it.
  void fill() const {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    const std::string ones(blockSize, '1');
    while (write(pipe_.writeEnd.get(), ones.data(), ones.size()) > 0 || errno == EINTR) {
    }
  }

  static constexpr std::size_t blockSize = std::size_t{64} << 10;

  Pipe pipe_;
  std::jthread writer_;
};

// Far more than the program needs to start, far less than the line would
// take.
constexpr std::size_t addressSpaceLimit = std::size_t{400} << 20;

TEST(OutOfMemory, WhileReadingTheLineIsAFailureLine) {
#ifdef QUARNE_SANITIZE_BUILD
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit allows";
#endif
  EndlessLine line;
  RunningProgram program({.path = quarneProgramPath(),
                          .standardInput = SharedDescriptor{line.readEnd()},
                          .environment = {{"DISPLAY", std::nullopt}},
                          .addressSpaceLimit = addressSpaceLimit});

  EXPECT_EQ(program.waitForExit(exitTimeout), exitedWith(1));
  EXPECT_EQ(program.standardOutput(), prompt);
  EXPECT_EQ(program.standardError(), "quarne: out of memory\n");
}

}  // namespace
