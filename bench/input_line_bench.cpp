// The first line of standard input, 10,000,000 bytes and its line feed, read
// from a regular file and from a pipe that a writer thread fills as a shell
// pipeline would. A pipe costs more system calls, since its bytes are looked
// at before they are consumed.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "input_line.hpp"

namespace {

constexpr std::size_t lineLength = 10'000'000;
constexpr std::size_t writeSize = std::size_t{64} << 10;

const std::string& input() {
  static const std::string text = std::string(lineLength, '1') + "\nthe next line\n";
  return text;
}

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor, bytes.data(), std::min(bytes.size(), writeSize));
    if (count <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void checkLength(benchmark::State& state, const std::string& line) {
  if (line.size() != lineLength) {
    state.SkipWithError("the line read is not the line written");
  }
}

void fromFile(benchmark::State& state) {
  char path[] = "/tmp/quarne-input-line-XXXXXX";
  const int file = mkstemp(path);
  writeAll(file, input());
  for (auto _ : state) {
    lseek(file, 0, SEEK_SET);
    checkLength(state, readFirstLine(file, "file"));
  }
  close(file);
  unlink(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lineLength));
}

void fromPipe(benchmark::State& state) {
  for (auto _ : state) {
    int ends[2];
    if (pipe(ends) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    std::thread writer([&] {
      writeAll(ends[1], input());
      close(ends[1]);
    });
    checkLength(state, readFirstLine(ends[0], "pipe"));
    // The writer still has the next line to hand over.
    char rest[64];
    while (read(ends[0], rest, sizeof rest) > 0) {
    }
    writer.join();
    close(ends[0]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lineLength));
}

}  // namespace

BENCHMARK(fromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(fromPipe)->Unit(benchmark::kMillisecond)->UseRealTime();
