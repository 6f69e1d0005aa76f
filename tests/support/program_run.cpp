#include "program_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(5);

[[noreturn]] void throwSystemError(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    if (!changes.contains(variable.substr(0, variable.find('=')))) {
      result.push_back(variable);
    }
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      result.push_back(name + "=" + *value);
    }
  }
  return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

std::optional<Ending> endingOf(pid_t pid, int options) {
  int status = 0;
  if (waitpid(pid, &status, options) != pid) {
    return std::nullopt;
  }
  if (WIFEXITED(status)) {
    return Ending{true, WEXITSTATUS(status)};
  }
  return Ending{false, WTERMSIG(status)};
}

}  // namespace

std::string quarneProgramPath() { return QUARNE_PROGRAM; }

std::string fileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarne-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throwSystemError("mkdtemp " + pattern);
  }
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
  return out << (ending.exited ? "exit status " : "signal ") << ending.status;
}

RunningProgram::RunningProgram(const ProgramStart& start) {
  const std::string inputPath = files_.path() / "stdin";
  const std::string outputPath = files_.path() / "stdout";
  const std::string errorPath = files_.path() / "stderr";
  writeFile(inputPath, start.standardInput);

  std::vector<std::string> argv{start.argv0.value_or(start.path)};
  argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
  std::vector<std::string> environment = environmentWith(start.environment);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> environmentPointers = pointersTo(environment);

  int pipeEnds[2] = {-1, -1};
  if (start.standardOutputToPipe && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throwSystemError("pipe2");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
  if (start.standardOutputToPipe) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  const int error = posix_spawnp(&pid_, start.path.c_str(), &actions, nullptr, argvPointers.data(),
                                environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (start.standardOutputToPipe) {
    close(pipeEnds[1]);
  }
  if (error != 0) {
    if (start.standardOutputToPipe) {
      close(pipeEnds[0]);
    }
    pid_ = -1;
    throwSystemError("posix_spawn " + start.path, error);
  }
  outputPipe_ = pipeEnds[0];
}

RunningProgram::~RunningProgram() {
  if (pid_ != -1 && !ending_) {
    kill(pid_, SIGKILL);
    endingOf(pid_, 0);
  }
  if (outputPipe_ != -1) {
    close(outputPipe_);
  }
}

std::optional<Ending> RunningProgram::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    readPipe();
    if (!ending_) {
      ending_ = endingOf(pid_, WNOHANG);
    }
    if (ending_ || std::chrono::steady_clock::now() >= deadline) {
      readPipe();
      return ending_;
    }
    std::this_thread::sleep_for(pollInterval);
  }
}

void RunningProgram::terminate(std::chrono::milliseconds timeout) {
  if (!ending_) {
    kill(pid_, SIGTERM);
  }
  if (!waitForExit(timeout)) {
    kill(pid_, SIGKILL);
    ending_ = endingOf(pid_, 0);
  }
}

void RunningProgram::readPipe() {
  if (outputPipe_ == -1) {
    return;
  }
  char buffer[4096];
  ssize_t count;
  while ((count = read(outputPipe_, buffer, sizeof buffer)) > 0) {
    pipedOutput_.append(buffer, static_cast<std::size_t>(count));
  }
}

std::string RunningProgram::standardOutput() const {
  return outputPipe_ != -1 ? pipedOutput_ : fileContents(files_.path() / "stdout");
}

std::string RunningProgram::standardError() const { return fileContents(files_.path() / "stderr"); }
