// The real program's memory for a long line that fails at its first piece:
// fifty million commas cost the line itself and little more, not memory for
// every piece before the first is read.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "program_run.hpp"
#include "reader.hpp"
#include "x_server.hpp"

namespace {

constexpr auto exitTimeout = std::chrono::seconds(120);
constexpr std::size_t commaCount = 50'000'000;

// The peak resident size of a run whose line fails in the first repaint.
std::size_t peakResidentBytesFailingWith(PrivateXServer& server, const std::string& line) {
  RunningProgram program(
      {.path = quarneProgramPath(), .standardInput = line + "\n", .environment = server.programEnvironment()});
  EXPECT_EQ(program.waitForExit(exitTimeout), exitedWith(1));
  EXPECT_EQ(program.standardError(), "quarne: " + std::string(unreadableMessage) + "\n");
  return program.peakResidentBytes();
}

TEST(LineMemory, FiftyMillionCommasCostAtMostTwiceTheLine) {
#ifdef QUARNE_SANITIZE_BUILD
  GTEST_SKIP() << "the sanitizers keep freed memory resident for a while";
#endif
  PrivateXServer server;
  const std::size_t shortLinePeak = peakResidentBytesFailingWith(server, "1,,2");
  const std::size_t commasPeak = peakResidentBytesFailingWith(server, std::string(commaCount, ','));
  EXPECT_LE(commasPeak, shortLinePeak + 2 * commaCount)
      << "a short line peaks at " << shortLinePeak << " bytes, the commas at " << commasPeak;
}

}  // namespace
