#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Running a program as a test would from a shell: chosen standard streams,
// argv[0], arguments, environment and address-space limit, with its output
// captured.

// The quarne program built with the tests.
std::string quarneProgramPath();

// All the bytes of a file; empty when it cannot be read.
std::string fileContents(const std::filesystem::path& path);

// Everything that can be read from a descriptor now: up to its end of input,
// or, from a non-blocking one, what it holds.
std::string restOf(int descriptor);

// Writes all of bytes to a blocking descriptor; throws std::system_error when
// a write fails.
void writeAll(int descriptor, std::string_view bytes);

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

// An open descriptor, closed on destruction unless closed before.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  ~Descriptor() { close(); }
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;

  int get() const { return number_; }
  void close();

 private:
  int number_ = -1;
};

// A fresh pipe; both ends close on exec.
struct Pipe {
  Pipe();

  Descriptor readEnd;
  Descriptor writeEnd;
};

// Changes to this process's environment: a value sets the variable, nullopt
// removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// How the program is given one of its standard streams.
//
// Closed at start, as a shell's <&- or >&- leaves it.
struct ClosedStream {};
// One of the test's own descriptors. The program's stream and the test's
// descriptor share one open file description, so the test sees how far the
// program read a file, or what it left in a pipe. The test keeps and closes
// its descriptor; it should close on exec, or other programs inherit it.
struct SharedDescriptor {
  int descriptor;
};
// Output kept in a regular file, read with standardOutput() or standardError().
struct CapturedInFile {};
// Output into a pipe that waitForExit reads while it waits.
struct CapturedInPipe {};
// A pipe whose reader has gone before the program starts, as `| head -c0`
// leaves it: every write fails, or raises SIGPIPE.
struct BrokenPipe {};
// Standard error only: the same open file description as standard output, as
// 2>&1 makes it. standardOutput() then holds both, interleaved as written.
struct SameAsStandardOutput {};

// Standard input: a regular file holding these bytes, then end of file; or
// one of the above.
using InputStream = std::variant<std::string, SharedDescriptor, ClosedStream>;
using OutputStream =
    std::variant<CapturedInFile, CapturedInPipe, BrokenPipe, ClosedStream, SharedDescriptor, SameAsStandardOutput>;

struct ProgramStart {
  std::string path;                         // the executable; a bare name is looked up in PATH
  std::optional<std::string> argv0 = {};    // argv[0]; the path when not given
  std::vector<std::string> arguments = {};  // after argv[0]
  InputStream standardInput = std::string();
  EnvironmentChanges environment = {};
  OutputStream standardOutput = CapturedInFile{};
  OutputStream standardError = CapturedInFile{};
  // The program's RLIMIT_AS, soft and hard; the test's own when not given.
  std::optional<std::size_t> addressSpaceLimit = {};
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
  // The program starts with SIGPIPE's default action, as from a shell,
  // whatever this process does with it.
  explicit RunningProgram(const ProgramStart& start);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Waits at most timeout for the program to end; nullopt if it still runs.
  std::optional<Ending> waitForExit(std::chrono::milliseconds timeout);

  // Asks the program to end (SIGTERM), and kills it if it has not within
  // timeout.
  void terminate(std::chrono::milliseconds timeout);

  // The largest resident size the program had, in bytes; 0 before it ended.
  std::size_t peakResidentBytes() const { return static_cast<std::size_t>(peakResidentKilobytes_) * 1024; }

  // Everything captured so far; empty for a stream not captured. A pipe is
  // read while waitForExit waits.
  std::string standardOutput() const;
  std::string standardError() const;

 private:
  // One output stream as the test reads it: from a pipe, or else from the
  // file of that name, if the program was given one.
  struct Capture {
    std::filesystem::path file;
    Descriptor pipe = {};
    std::string piped = {};

    std::string contents() const;
    void readPipe();
  };

  // The descriptor that becomes the program's stream, or -1 for a closed
  // one. What is opened for the program alone goes into forProgram, to be
  // closed here once the program has its own copy.
  int inputSource(const InputStream& stream, std::vector<Descriptor>& forProgram) const;
  static int outputSource(const OutputStream& stream, Capture& capture, int standardOutputSource,
                          std::vector<Descriptor>& forProgram);
  void readPipes();

  TemporaryDirectory files_;
  pid_t pid_ = -1;
  std::optional<Ending> ending_;
  long peakResidentKilobytes_ = 0;
  Capture output_;
  Capture error_;
};
