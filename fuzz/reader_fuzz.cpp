// Reads arbitrary bytes as an input line: reading must never crash, fail only
// with the one message of an unreadable text, and give the same bits when the
// same line is read again.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.hpp"
#include "reader.hpp"

namespace {

using CoefficientBits = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The coefficients' bit patterns, or nothing when the line does not read.
std::optional<CoefficientBits> readBits(std::string_view line) {
  try {
    CoefficientBits bits;
    for (const Complex value : coefficients(line)) {
      bits.emplace_back(std::bit_cast<std::uint32_t>(value.re), std::bit_cast<std::uint32_t>(value.im));
    }
    return bits;
  } catch (const Failure& failure) {
    if (failure.what() != unreadableMessage) {
      std::abort();
    }
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (readBits(line) != readBits(line)) {
    std::abort();
  }
  return 0;
}
