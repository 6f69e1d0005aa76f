#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Running a program as a test would from a shell: chosen standard input,
// argv[0], arguments and environment, with its output captured.

// The quarne program built with the tests.
std::string quarneProgramPath();

// All the bytes of a file; empty when it cannot be read.
std::string fileContents(const std::filesystem::path& path);

// A fresh directory under the system's temporary directory, removed with
// everything in it on destruction.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Changes to this process's environment: a value sets the variable, nullopt
// removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ProgramStart {
  std::string path;                         // the executable; a bare name is looked up in PATH
  std::optional<std::string> argv0 = {};    // argv[0]; the path when not given
  std::vector<std::string> arguments = {};  // after argv[0]
  std::string standardInput = {};           // all of it, then end of file
  EnvironmentChanges environment = {};
  // Standard output goes to a regular file unless this asks for a pipe.
  bool standardOutputToPipe = false;
};

// How a program ended: exit(status), or killed by a signal.
struct Ending {
  bool exited;
  int status;  // the exit status, or the signal number
  bool operator==(const Ending&) const = default;
};
inline Ending exitedWith(int status) { return {true, status}; }
std::ostream& operator<<(std::ostream& out, const Ending& ending);

// A started program. Destruction kills it if it still runs.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramStart& start);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Waits at most timeout for the program to end; nullopt if it still runs.
  std::optional<Ending> waitForExit(std::chrono::milliseconds timeout);

  // Asks the program to end (SIGTERM), and kills it if it has not within
  // timeout.
  void terminate(std::chrono::milliseconds timeout);

  // Everything written so far. A pipe is read while waitForExit waits.
  std::string standardOutput() const;
  std::string standardError() const;

 private:
  void readPipe();

  TemporaryDirectory files_;
  pid_t pid_ = -1;
  std::optional<Ending> ending_;
  int outputPipe_ = -1;
  std::string pipedOutput_;
};
