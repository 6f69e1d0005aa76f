/*
 * Starts a program in a child process with the standard streams, argv, environment and
 * address-space limit a test chose, then lets the test wait for it, stop it and read its output.
 * The constructor turns each stream choice into a descriptor: a file in a private temporary
 * directory, a pipe, or one the test passes in. It builds every string and pointer array before
 * fork, so the child only duplicates descriptors, sets limits and execs. If exec fails, the child
 * sends its errno back through a close-on-exec pipe. Waiting polls wait4 without blocking and
 * drains the non-blocking capture pipes on each round.
 */
#include "program_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

// The time between non-blocking checks while waiting; it bounds how late an ending or new output
// is noticed.
constexpr auto pollInterval = std::chrono::milliseconds(5);
constexpr int standardStreamCount = 3;
// Marks a stream that the child closes instead of receiving a dup2 onto it.
constexpr int closedSource = -1;
// The status of a child that could not become the program, as a shell's.
constexpr int notExecutedStatus = 127;

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

// The default argument reads errno at the call; the child's reported error is passed in explicitly
// instead.
[[noreturn]] void throwSystemError(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps the bytes unchanged; the stream is closed at return, before the file is
  // reopened for the child.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

Descriptor openFile(const std::filesystem::path& path, int flags) {
  // O_CLOEXEC keeps this descriptor out of any exec'd program; the child gets its own copy through
  // dup2. The 0600 mode matters only when O_CREAT creates the file.
  const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (descriptor == -1) {
    throwSystemError("open " + path.string());
  }
  return Descriptor(descriptor);
}

// Drops every current variable whose name is a key in changes, then appends those that have a
// value. For example, {DISPLAY: ":5", HOME: nullopt} removes any existing DISPLAY and HOME and
// adds "DISPLAY=:5".
std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    // The name is the text before the first '=', or the whole entry if it has none.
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

// The pointers point into the strings in texts and are null-terminated, as execve expects; texts
// must stay unchanged and alive until the exec.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Where execvp would find the program, worked out before fork: after it,
// the child may only make async-signal-safe calls.
std::string executablePath(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return name;
  }
  const char* searchPath = std::getenv("PATH");
  std::string_view directories = searchPath != nullptr ? searchPath : "/usr/bin:/bin";
  for (;;) {
    const std::string_view directory = directories.substr(0, directories.find(':'));
    // An empty entry, as in "a::b" or a leading ':', stands for the current directory.
    const std::string candidate = (directory.empty() ? std::string(".") : std::string(directory)) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    // No ':' was left, so this was the last entry.
    if (directory.size() == directories.size()) {
      return name;  // execve fails with ENOENT, reported like any other failure
    }
    directories.remove_prefix(directory.size() + 1);
  }
}

struct ChildSetup {
  std::array<int, standardStreamCount> sources;
  std::optional<std::size_t> addressSpaceLimit;
};

// Runs in the child between fork and exec: async-signal-safe calls only.
// Every source was opened to close on exec; dup2 gives the copy on the
// stream's number without that flag.
[[noreturn]] void becomeProgram(const char* executable, char* const* argv, char* const* environment,
                                const ChildSetup& setup, int errorReport) {
  // Once a step fails, short-circuiting skips the later ones, so errno still holds that step's
  // error.
  bool ready = true;
  for (int stream = 0; stream < standardStreamCount; ++stream) {
    if (setup.sources[stream] != closedSource) {
      ready = ready && dup2(setup.sources[stream], stream) == stream;
    }
  }
  // Every dup2 happens before any close, so a source numbered 0 to 2 is copied before it may be
  // closed. For example, stream 1 closed while stream 2 shares descriptor 1.
  for (int stream = 0; stream < standardStreamCount; ++stream) {
    if (setup.sources[stream] == closedSource) {
      close(stream);
    }
  }
  if (setup.addressSpaceLimit) {
    // The soft and hard limits are equal, so the program cannot raise its own limit.
    const rlimit limit{*setup.addressSpaceLimit, *setup.addressSpaceLimit};
    ready = ready && setrlimit(RLIMIT_AS, &limit) == 0;
  }
  // A signal this process ignores stays ignored across exec, so the default action is restored
  // explicitly.
  ready = ready && signal(SIGPIPE, SIG_DFL) != SIG_ERR;
  if (ready) {
    execve(executable, argv, environment);
  }
  const int error = errno;
  static_cast<void>(write(errorReport, &error, sizeof error));
  // _exit skips atexit handlers and stdio flushing of the state copied from the test process.
  _exit(notExecutedStatus);
}

// The program's ending, once it has ended, with its peak resident size in
// kilobytes put into peakKilobytes.
std::optional<Ending> endingOf(pid_t pid, int options, long& peakKilobytes) {
  int status = 0;
  rusage usage{};
  // With WNOHANG, wait4 returns 0 while the program runs. Only a reaped child updates
  // peakKilobytes, from ru_maxrss.
  if (wait4(pid, &status, options, &usage) != pid) {
    return std::nullopt;
  }
  peakKilobytes = usage.ru_maxrss;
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

std::string restOf(int descriptor) {
  std::string rest;
  char buffer[4096];
  for (;;) {
    // EINTR retries the read. End of input, EAGAIN from an empty non-blocking descriptor, or any
    // other error returns what has been collected so far.
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count > 0) {
      rest.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      return rest;
    }
  }
}

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor, bytes.data(), bytes.size());
    if (count == -1 && errno != EINTR) {
      throwSystemError("write");
    }
    // A write interrupted by EINTR returns -1, which is clamped to 0 so the loop retries with the
    // same bytes.
    bytes.remove_prefix(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  }
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarne-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the directory readable only by its owner.
  if (mkdtemp(pattern.data()) == nullptr) {
    throwSystemError("mkdtemp " + pattern);
  }
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // Errors are ignored because a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this check, a self-move would close the very descriptor it keeps.
  if (this != &other) {
    close();
    number_ = std::exchange(other.number_, -1);
  }
  return *this;
}

void Descriptor::close() {
  if (number_ != -1) {
    ::close(number_);
    // Resetting to -1 stops a second close, or the destructor, from closing a number that may have
    // been reused.
    number_ = -1;
  }
}

Pipe::Pipe() {
  int ends[2];
  // Both ends get close-on-exec atomically, leaving no window in which a concurrent fork could
  // inherit them.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throwSystemError("pipe2");
  }
  readEnd = Descriptor(ends[0]);
  writeEnd = Descriptor(ends[1]);
}

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
  // For example, {true, 0} prints "exit status 0" and {false, 9} prints "signal 9".
  return out << (ending.exited ? "exit status " : "signal ") << ending.status;
}

RunningProgram::RunningProgram(const ProgramStart& start)
    : output_{.file = files_.path() / "stdout"}, error_{.file = files_.path() / "stderr"} {
  // Holds the descriptors opened only for the child; they stay open across fork and are closed
  // afterwards.
  std::vector<Descriptor> forProgram;
  ChildSetup setup{{}, start.addressSpaceLimit};
  setup.sources[STDIN_FILENO] = inputSource(start.standardInput, forProgram);
  if (std::holds_alternative<SameAsStandardOutput>(start.standardOutput)) {
    // Standard output receives closedSource as its "standard output source", so this choice would
    // silently close it if it were not rejected here.
    throw std::invalid_argument("standard output cannot be the same as itself");
  }
  setup.sources[STDOUT_FILENO] = outputSource(start.standardOutput, output_, closedSource, forProgram);
  setup.sources[STDERR_FILENO] =
      outputSource(start.standardError, error_, setup.sources[STDOUT_FILENO], forProgram);

  const std::string executable = executablePath(start.path);
  std::vector<std::string> argv{start.argv0.value_or(start.path)};
  argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
  std::vector<std::string> environment = environmentWith(start.environment);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> environmentPointers = pointersTo(environment);

  // The child writes errno here if it cannot become the program; exec closes
  // it, which the read below sees as the end of input.
  Pipe errorReport;
  pid_ = fork();
  if (pid_ == -1) {
    throwSystemError("fork");
  }
  if (pid_ == 0) {
    becomeProgram(executable.c_str(), argvPointers.data(), environmentPointers.data(), setup,
                  errorReport.writeEnd.get());
  }
  // Closing the parent's write ends, here and in forProgram, leaves the child as their only
  // holder. Otherwise this read would never see end of input, and a captured pipe would never
  // report the program's end of output.
  errorReport.writeEnd.close();
  forProgram.clear();
  int childError = 0;
  ssize_t count;
  while ((count = read(errorReport.readEnd.get(), &childError, sizeof childError)) == -1 && errno == EINTR) {
  }
  // Exec did not happen. Reaping the child, which exited with status 127, before throwing leaves
  // no zombie.
  if (count > 0) {
    ending_ = endingOf(pid_, 0, peakResidentKilobytes_);
    throwSystemError("start " + start.path, childError);
  }
}

int RunningProgram::inputSource(const InputStream& stream, std::vector<Descriptor>& forProgram) const {
  return std::visit(Overloaded{[&](const std::string& contents) {
                                 const std::filesystem::path path = files_.path() / "stdin";
                                 writeFile(path, contents);
                                 // forProgram owns the opened file until after fork; only its
                                 // number is returned.
                                 return forProgram.emplace_back(openFile(path, O_RDONLY)).get();
                               },
                               [](SharedDescriptor shared) { return shared.descriptor; },
                               [](ClosedStream) { return closedSource; }},
                    stream);
}

int RunningProgram::outputSource(const OutputStream& stream, Capture& capture, int standardOutputSource,
                                 std::vector<Descriptor>& forProgram) {
  return std::visit(
      Overloaded{[&](CapturedInFile) {
                   // The file is created or truncated, so each run starts from an empty capture.
                   return forProgram.emplace_back(openFile(capture.file, O_WRONLY | O_CREAT | O_TRUNC)).get();
                 },
                 [&](CapturedInPipe) {
                   Pipe pipe;
                   // Only the test's end: the program writes as to any pipe.
                   fcntl(pipe.readEnd.get(), F_SETFL, O_NONBLOCK);
                   capture.pipe = std::move(pipe.readEnd);
                   return forProgram.emplace_back(std::move(pipe.writeEnd)).get();
                 },
                 [&](BrokenPipe) {
                   Pipe pipe;
                   // With no reader left, the program's writes fail with EPIPE or raise SIGPIPE.
                   pipe.readEnd.close();
                   return forProgram.emplace_back(std::move(pipe.writeEnd)).get();
                 },
                 [](ClosedStream) { return closedSource; },
                 [](SharedDescriptor shared) { return shared.descriptor; },
                 [&](SameAsStandardOutput) { return standardOutputSource; }},
      stream);
}

RunningProgram::~RunningProgram() {
  // Only a program not yet reaped is killed, and the blocking wait that follows leaves no zombie.
  if (pid_ > 0 && !ending_) {
    kill(pid_, SIGKILL);
    endingOf(pid_, 0, peakResidentKilobytes_);
  }
}

std::optional<Ending> RunningProgram::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The pipes are drained on every round so that a program writing more than a pipe holds does
    // not block forever.
    readPipes();
    if (!ending_) {
      // Once the program is reaped, wait4 is not called again; its pid may have been reused.
      ending_ = endingOf(pid_, WNOHANG, peakResidentKilobytes_);
    }
    if (ending_ || std::chrono::steady_clock::now() >= deadline) {
      // This last read picks up output written just before the program ended. A zero timeout still
      // checks once.
      readPipes();
      return ending_;
    }
    std::this_thread::sleep_for(pollInterval);
  }
}

void RunningProgram::terminate(std::chrono::milliseconds timeout) {
  if (!ending_) {
    kill(pid_, SIGTERM);
  }
  // SIGKILL and a blocking wait follow only when the program outlasts the timeout.
  if (!waitForExit(timeout)) {
    kill(pid_, SIGKILL);
    ending_ = endingOf(pid_, 0, peakResidentKilobytes_);
  }
}

void RunningProgram::readPipes() {
  output_.readPipe();
  error_.readPipe();
}

void RunningProgram::Capture::readPipe() {
  if (pipe.get() != -1) {
    piped += restOf(pipe.get());
  }
}

// A stream that was not captured has no file, so fileContents returns empty.
std::string RunningProgram::Capture::contents() const { return pipe.get() != -1 ? piped : fileContents(file); }

std::string RunningProgram::standardOutput() const { return output_.contents(); }

std::string RunningProgram::standardError() const { return error_.contents(); }
