// The first line of a descriptor's input, from every kind of source the
// program can be handed, and what the source still holds afterwards: the
// next reader must find every byte after the first line feed.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "failure.hpp"
#include "input_line.hpp"
#include "program_run.hpp"

namespace {

constexpr int terminalTimeoutMilliseconds = 10'000;

// Everything left to read, up to the end of input, even where the
// descriptor does not block.
std::string restUpToTheEnd(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return restOf(descriptor);
}

// The line read, or the failure's text.
std::string lineOrFailure(int descriptor) {
  try {
    return "line \"" + readFirstLine(descriptor, "in") + "\"";
  } catch (const Failure& failure) {
    return failure.what();
  }
}

enum class Source { file, pipe, nonBlockingPipe, streamSocket };

// The source's reading end, holding input and then its end. Pipes and
// sockets are filled by a writer thread while the line is read, as a
// program at the other end would, so a long input arrives in parts.
class Input {
 public:
  Input(Source source, const std::string& input) {
    int ends[2];
    switch (source) {
      case Source::file: {
        char path[] = "/tmp/quarne-input-line-test-XXXXXX";
        descriptor_ = mkstemp(path);
        unlink(path);
        writeAll(descriptor_, input);
        lseek(descriptor_, 0, SEEK_SET);
        return;
      }
      case Source::pipe:
      case Source::nonBlockingPipe:
        EXPECT_EQ(pipe(ends), 0);
        if (source == Source::nonBlockingPipe) {
          fcntl(ends[0], F_SETFL, O_NONBLOCK);
        }
        break;
      case Source::streamSocket:
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        break;
    }
    descriptor_ = ends[0];
    writer_ = std::thread([input, end = ends[1]] {
      writeAll(end, input);
      close(end);
    });
  }
  ~Input() {
    restUpToTheEnd(descriptor_);  // lets the writer finish
    if (writer_.joinable()) {
      writer_.join();
    }
    close(descriptor_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
  std::thread writer_;
};

struct LineCase {
  const char* label;
  std::string input;
  std::string expected;  // lineOrFailure's text
};

std::string line(std::string_view text) { return "line \"" + std::string(text) + "\""; }

// Longer than a block read at once and than a pipe holds, with a rest as long.
const std::string longLine = std::string(300'000, '1');
const std::string longRest = std::string(100'000, '2') + "\n";

const LineCase lineCases[] = {
    {"LineFeed", "0,0,1\n1,,2\n", line("0,0,1")},
    {"CarriageReturnLineFeed", "0,0,1\r\n1,,2\r\n", line("0,0,1")},
    {"LoneCarriageReturn", "0\r,0,1\n1,,2\n", line("0\r,0,1")},
    {"CarriageReturnAtTheEndOfInput", "0,0,1\r", line("0,0,1\r")},
    {"NoLineEnd", "0,0,1", line("0,0,1")},
    {"EmptyLine", "\n0,0,1\n", line("")},
    {"EmptyLineWithCarriageReturn", "\r\n0,0,1\n", line("")},
    {"NulBytes", std::string("0\0,1\n\0", 6), line(std::string("0\0,1", 4))},
    {"LongLineAndRest", longLine + "\n" + longRest, line(longLine)},
    {"LongLineWithoutLineEnd", longLine, line(longLine)},
    {"EndOfInput", "", "in: read line: end of file"},
};

std::string restAfterLine(const std::string& input) {
  const std::size_t lineFeed = input.find('\n');
  return lineFeed == std::string::npos ? "" : input.substr(lineFeed + 1);
}

struct SourceCase {
  Source source;
  LineCase line;
};

std::string sourceName(Source source) {
  switch (source) {
    case Source::file:
      return "File";
    case Source::pipe:
      return "Pipe";
    case Source::nonBlockingPipe:
      return "NonBlockingPipe";
    case Source::streamSocket:
      return "StreamSocket";
  }
  return "";
}

void PrintTo(const SourceCase& c, std::ostream* out) { *out << sourceName(c.source) << "/" << c.line.label; }

class FirstLine : public testing::TestWithParam<SourceCase> {};

TEST_P(FirstLine, IsReadAndEveryByteAfterItIsLeft) {
  const auto& [source, c] = GetParam();
  const Input input(source, c.input);
  EXPECT_EQ(lineOrFailure(input.descriptor()), c.expected);
  EXPECT_EQ(restUpToTheEnd(input.descriptor()), restAfterLine(c.input));
}

std::vector<SourceCase> everySourceAndLine() {
  std::vector<SourceCase> cases;
  for (const Source source : {Source::file, Source::pipe, Source::nonBlockingPipe, Source::streamSocket}) {
    for (const LineCase& c : lineCases) {
      cases.push_back({source, c});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, FirstLine, testing::ValuesIn(everySourceAndLine()),
                         [](const testing::TestParamInfo<SourceCase>& info) {
                           return sourceName(info.param.source) + "_" + info.param.line.label;
                         });

// A terminal hands over what was typed. In canonical mode a read gives one
// line at most; in raw mode the line is read a byte at a time, so what was
// typed after it stays for the next reader either way.
class Terminal : public testing::TestWithParam<bool> {};

TEST_P(Terminal, GivesTheTypedLineAndLeavesTheNext) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_NE(controller, -1);
  ASSERT_EQ(grantpt(controller), 0);
  ASSERT_EQ(unlockpt(controller), 0);
  const int terminal = open(ptsname(controller), O_RDWR | O_NOCTTY);
  ASSERT_NE(terminal, -1);
  termios mode{};
  tcgetattr(terminal, &mode);
  if (!GetParam()) {
    cfmakeraw(&mode);
  }
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(terminal, TCSANOW, &mode);

  const std::string typed = "-0.8:+0.156,0,1\n1,,2\n";
  writeAll(controller, typed);
  EXPECT_EQ(lineOrFailure(terminal), line("-0.8:+0.156,0,1"));

  std::string rest(restAfterLine(typed).size(), '\0');
  pollfd input{terminal, POLLIN, 0};
  ASSERT_EQ(poll(&input, 1, terminalTimeoutMilliseconds), 1) << "nothing left after the line";
  EXPECT_EQ(read(terminal, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  EXPECT_EQ(rest, restAfterLine(typed));
  close(terminal);
  close(controller);
}

INSTANTIATE_TEST_SUITE_P(Modes, Terminal, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Canonical" : "Raw");
});

// A read that fails is reported with its reason, not taken for the end of
// input or for a line.
TEST(FirstLine, ReadErrorIsReportedWithItsReason) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(lineOrFailure(directory), "in: read line: Is a directory");
  close(directory);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_EQ(lineOrFailure(ends[0]), "in: read line: Bad file descriptor");
  close(ends[1]);
}

}  // namespace
