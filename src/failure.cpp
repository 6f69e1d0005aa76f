/*
 * Keeps the program's base name and writes a failure as one prefixed line on standard error, then
 * exits with status 1. Before setProgramName runs, the prefix is empty.
 */
#include "failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {
std::string storedProgramName;
}

void setProgramName(const char* argv0) {
  const std::string_view path = argv0 != nullptr ? argv0 : "";
  // Either slash ends a directory part; a null argv0 leaves an empty name.
  const auto lastSeparator = path.find_last_of("/\\");
  storedProgramName = lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
}

const char* programName() { return storedProgramName.c_str(); }

void reportFailure(std::string_view message) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::fprintf(stderr, "%s: %.*s\n", programName(), static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::exit(1);
}

void reportCaughtFailure() {
  try {
    // Rethrowing lets the clauses test the exception's type; bad_alloc comes first because it is
    // also a std::exception.
    throw;
  } catch (const std::bad_alloc&) {
    reportFailure("out of memory");
  } catch (const std::exception& failure) {
    reportFailure(failure.what());
  }
}
