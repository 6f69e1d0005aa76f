#include "literal.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

namespace {

constexpr float positiveInfinity = std::numeric_limits<float>::infinity();

// Bounds on the decimal position of a literal's leading digit beyond which its
// value is certainly out of range: from 10^131 up every value is infinite
// (the limit is about 3.4·10^38), below 10^-128 every value rounds to +0.0
// (the smallest subnormal is about 1.4·10^-45). The wide margins make the
// test exact without knowing the digits.
constexpr std::int64_t infiniteFromPosition = 131;
constexpr std::int64_t zeroBelowPosition = -128;

// An exponent of more significant digits than this is saturated: any such
// exponent puts every literal that fits in memory far out of range.
constexpr std::size_t exponentDigitLimit = 18;
constexpr std::int64_t saturatedExponent = 1'000'000'000'000'000'000;

std::size_t leadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.size() : first;
}

std::int64_t exponentValue(const DecimalLiteral& literal) {
  const std::string_view digits = literal.exponentDigits.substr(leadingZeros(literal.exponentDigits));
  std::int64_t magnitude = 0;
  if (digits.size() > exponentDigitLimit) {
    magnitude = saturatedExponent;
  } else {
    for (const char digit : digits) {
      magnitude = magnitude * 10 + (digit - '0');
    }
  }
  return literal.negativeExponent ? -magnitude : magnitude;
}

int digitValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  constexpr int letterBase = 10;
  return (digit | 0x20) - 'a' + letterBase;  // 'A' ... 'F' and 'a' ... 'f'
}

}  // namespace

float decimalValue(const DecimalLiteral& literal) {
  // The leading non-zero digit stands at 10^(position - 1).
  const std::size_t integerZeros = leadingZeros(literal.integerDigits);
  std::int64_t position = 0;
  if (integerZeros < literal.integerDigits.size()) {
    position = static_cast<std::int64_t>(literal.integerDigits.size() - integerZeros);
  } else {
    const std::size_t fractionZeros = leadingZeros(literal.fractionDigits);
    if (fractionZeros == literal.fractionDigits.size()) {
      return 0.0f;
    }
    position = -static_cast<std::int64_t>(fractionZeros);
  }
  position += exponentValue(literal);
  if (position > infiniteFromPosition) {
    return positiveInfinity;
  }
  if (position < zeroBelowPosition) {
    return 0.0f;
  }
  // The library rounds correctly, but leaves the value unset when it is out of
  // range; the position tells overflow from underflow.
  float value = 0.0f;
  const std::from_chars_result result =
      std::from_chars(literal.text.data(), literal.text.data() + literal.text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    return position > 0 ? positiveInfinity : 0.0f;
  }
  return value;
}

float integerValue(std::string_view digits, int bitsPerDigit) {
  constexpr int significandBits = 24;
  constexpr int keptBits = significandBits + 1;  // and the rounding bit
  constexpr int headCapacity = std::numeric_limits<std::uint64_t>::digits;
  constexpr std::uint64_t bitLengthOfInfinity = 129;  // 2^128 and above
  constexpr std::uint32_t exponentBias = 127;
  constexpr std::uint32_t fractionMask = 0x007FFFFFu;

  // The leading bits in `head`, the bits beyond it only counted and, for the
  // rounding, noted when not all zero.
  digits = digits.substr(leadingZeros(digits));
  std::uint64_t head = 0;
  std::uint64_t droppedBits = 0;
  bool sticky = false;
  for (const char digit : digits) {
    if (std::bit_width(head) + bitsPerDigit <= headCapacity) {
      head = (head << bitsPerDigit) | static_cast<std::uint64_t>(digitValue(digit));
    } else {
      droppedBits += static_cast<std::uint64_t>(bitsPerDigit);
      sticky = sticky || digit != '0';
    }
  }
  if (head == 0) {
    return 0.0f;
  }
  const int headBits = std::bit_width(head);
  if (headBits <= significandBits && droppedBits == 0) {
    return static_cast<float>(head);  // exact
  }

  std::uint64_t bitLength = static_cast<std::uint64_t>(headBits) + droppedBits;
  // Here head holds at least keptBits bits: it is only cut off once full.
  const int shift = headBits - keptBits;
  sticky = sticky || (head & ((std::uint64_t{1} << shift) - 1)) != 0;
  head >>= shift;
  const bool roundingBit = (head & 1u) != 0;
  std::uint64_t significand = head >> 1;
  if (roundingBit && (sticky || (significand & 1u) != 0)) {
    ++significand;
    if (std::bit_width(significand) > significandBits) {
      significand >>= 1;
      ++bitLength;
    }
  }
  if (bitLength >= bitLengthOfInfinity) {
    return positiveInfinity;
  }
  const auto exponentField = static_cast<std::uint32_t>(bitLength - 1) + exponentBias;
  return std::bit_cast<float>((exponentField << 23) | (static_cast<std::uint32_t>(significand) & fractionMask));
}
