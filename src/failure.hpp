#pragma once

#include <stdexcept>
#include <string_view>

// A failure that ends the run: thrown where it arises, reported once by
// reportFailure.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Remembers argv[0] without its directory part, the prefix of the failure line.
void setProgramName(const char* argv0);
const char* programName();

// Flushes standard output, then standard error, writes "<program name>: <message>"
// as one line on standard error and exits with status 1.
[[noreturn]] void reportFailure(std::string_view message);

// reportFailure for the exception being handled: its own text, or "out of
// memory" when an allocation failed. Call it only from a catch block.
[[noreturn]] void reportCaughtFailure();
