// The real program takes its first line and nothing after it: whatever reads
// standard input after the program finds the rest just after the first line
// feed. DISPLAY is unset, so each run ends where GLUT fails to open a
// display, after the line has been read.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "program_run.hpp"

namespace {

constexpr auto exitTimeout = std::chrono::seconds(60);
// Past the 64 KiB that the program looks at in one step.
constexpr std::size_t longLineLength = 100'000;
// Room in a pipe for the longest case, written before the program starts.
constexpr int pipeCapacity = 1 << 20;

// The kinds of standard input that the program reads each in its own way.
enum class Medium { pipe, regularFile, streamSocket };

void PrintTo(Medium medium, std::ostream* out) {
  *out << (medium == Medium::pipe ? "Pipe" : medium == Medium::regularFile ? "RegularFile" : "StreamSocket");
}

// A descriptor whose input is bytes, then its end: the test's side of the
// program's standard input.
Descriptor inputHolding(Medium medium, const std::string& bytes, const TemporaryDirectory& directory) {
  switch (medium) {
    case Medium::pipe: {
      Pipe pipe;
      fcntl(pipe.writeEnd.get(), F_SETPIPE_SZ, pipeCapacity);
      writeAll(pipe.writeEnd.get(), bytes);
      return std::move(pipe.readEnd);
    }
    case Medium::regularFile: {
      const std::filesystem::path path = directory.path() / "input";
      {
        const Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        writeAll(file.get(), bytes);
      }
      return Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    case Medium::streamSocket: {
      int ends[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
      }
      const Descriptor writer(ends[1]);
      writeAll(writer.get(), bytes);
      return Descriptor(ends[0]);
    }
  }
  throw std::invalid_argument("no such medium");
}

struct InputCase {
  const char* label;
  std::string input;
  std::string rest;  // what the program leaves unread
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.label; }

class LeftInput : public testing::TestWithParam<std::tuple<Medium, InputCase>> {};

// The rest is read from the descriptor that the program shared, so for a
// file it starts at the offset the program left.
TEST_P(LeftInput, StartsJustAfterTheFirstLineFeed) {
  const auto& [medium, c] = GetParam();
  TemporaryDirectory directory;
  const Descriptor input = inputHolding(medium, c.input, directory);
  ASSERT_NE(input.get(), -1);

  RunningProgram program({.path = quarneProgramPath(),
                          .standardInput = SharedDescriptor{input.get()},
                          .environment = {{"DISPLAY", std::nullopt}}});

  ASSERT_NE(program.waitForExit(exitTimeout), std::nullopt) << "standard error:\n" << program.standardError();
  EXPECT_EQ(restOf(input.get()), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, LeftInput,
    testing::Combine(testing::Values(Medium::pipe, Medium::regularFile, Medium::streamSocket),
                     testing::Values(InputCase{"LineFeed", "1,,2\nSECOND\n", "SECOND\n"},
                                     InputCase{"CarriageReturnLineFeed", "1,,2\r\nSECOND\r\n", "SECOND\r\n"},
                                     InputCase{"EmptyFirstLine", "\n\nTHIRD", "\nTHIRD"},
                                     InputCase{"NoLineEnd", "1,,2", ""},
                                     InputCase{"LongLine", std::string(longLineLength, '1') + "\nSECOND\n",
                                               "SECOND\n"})),
    [](const testing::TestParamInfo<LeftInput::ParamType>& info) {
      return testing::PrintToString(std::get<Medium>(info.param)) + std::get<InputCase>(info.param).label;
    });

}  // namespace
