// The real program with empty standard input: the prompt, then the failure
// line, before anything of GLUT runs. DISPLAY is unset throughout, so a GLUT
// call made first would end the run with GLUT's own message instead.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program_run.hpp"

namespace {

constexpr auto exitTimeout = std::chrono::seconds(60);

enum class Started { directly, throughLink };

struct EmptyInputCase {
  const char* label;
  Started started;
  std::optional<std::string> argv0;  // the path started when not given
  std::vector<std::string> arguments;
  OutputStream standardOutput;
  std::string expectedName;
};

void PrintTo(const EmptyInputCase& c, std::ostream* out) { *out << c.label; }

class EmptyInput : public testing::TestWithParam<EmptyInputCase> {};

TEST_P(EmptyInput, PromptThenOneFailureLineAndStatusOne) {
  const EmptyInputCase& c = GetParam();
  TemporaryDirectory directory;
  std::string path = quarneProgramPath();
  if (c.started == Started::throughLink) {
    const std::filesystem::path link = directory.path() / "julia-viewer";
    std::filesystem::create_symlink(path, link);
    path = link.string();
  }

  RunningProgram program({.path = path,
                          .argv0 = c.argv0,
                          .arguments = c.arguments,
                          .standardInput = "",
                          .environment = {{"DISPLAY", std::nullopt}},
                          .standardOutput = c.standardOutput});

  EXPECT_EQ(program.waitForExit(exitTimeout), exitedWith(1));
  EXPECT_EQ(program.standardOutput(), "Input Polynominal\n");
  EXPECT_EQ(program.standardError(), c.expectedName + ": stdin: read line: end of file\n");
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, EmptyInput,
    testing::Values(
        // quarneProgramPath() is an absolute path: its directories are dropped.
        EmptyInputCase{"PathWithDirectoriesToAFile", Started::directly, std::nullopt, {}, CapturedInFile{}, "quarne"},
        EmptyInputCase{"PathWithDirectoriesToAPipe", Started::directly, std::nullopt, {}, CapturedInPipe{}, "quarne"},
        EmptyInputCase{"LinkWithAnotherName", Started::throughLink, std::nullopt, {}, CapturedInFile{}, "julia-viewer"},
        // Only the text after the last slash or backslash is kept, extension
        // included; nothing else of argv[0] is changed.
        EmptyInputCase{"BackslashesAndAnExtension", Started::directly, "C:\\tools/bin\\quarne.exe", {},
                       CapturedInFile{}, "quarne.exe"},
        EmptyInputCase{"BareName", Started::directly, "quarne", {}, CapturedInPipe{}, "quarne"},
        // GLUT would act on -display at initialisation; nothing of it runs.
        EmptyInputCase{"GlutOptionsAndUnknownArguments",
                       Started::directly,
                       std::nullopt,
                       {"-display", ":4242", "--no-such-option", "x"},
                       CapturedInFile{},
                       "quarne"}),
    [](const testing::TestParamInfo<EmptyInputCase>& info) { return std::string(info.param.label); });

}  // namespace
