#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bits.hpp"
#include "reader.hpp"

namespace {

// Random decimal literals of the line's grammar, each read by the reader and
// by the C library's strtof, which rounds correctly: their bits must agree.
class LiteralGenerator {
 public:
  std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text += static_cast<char>('0' + below(10));
    }
    return text;
  }

  // Integer digits, maybe a point and a fraction.
  std::string digitsAndFraction(std::size_t maxDigits) {
    std::string text = digits(1 + below(maxDigits));
    if (below(2) == 0) {
      text += '.';
      text += digits(1 + below(maxDigits));
    }
    return text;
  }

  // Digits and maybe a fraction, maybe an exponent with maybe a sign.
  std::string literal(std::size_t maxDigits, int maxExponent) {
    std::string text = digitsAndFraction(maxDigits);
    if (below(4) != 0) {
      text += below(2) == 0 ? 'e' : 'E';
      const int sign = static_cast<int>(below(3));
      text += sign == 0 ? "" : sign == 1 ? "+" : "-";
      text += std::to_string(below(static_cast<std::uint64_t>(maxExponent) + 1));
    }
    return text;
  }

  // The exact decimal value halfway between a binary32 value and the next one
  // up (2^128 above the largest finite one), a tie; in double, which holds
  // every such midpoint exactly, written out in full by printf. Then the tie
  // itself, or just above or below it.
  std::string nearTie(std::uint32_t bits) {
    constexpr std::uint32_t infinityBits = 0x7F800000u;
    const double low = std::bit_cast<float>(bits);
    const double high = bits + 1 == infinityBits ? std::ldexp(1.0, 128) : std::bit_cast<float>(bits + 1);
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, "%.1100e", low + (high - low) / 2);
    std::string text = buffer;
    const std::size_t exponent = text.find('e');
    std::string mantissa = text.substr(0, exponent);
    const std::string exponentPart = text.substr(exponent);
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    switch (below(4)) {
      case 0:
        break;  // the tie
      case 1:
        mantissa += digits(below(30)) + "1";  // just above
        break;
      case 2:
        mantissa.pop_back();  // just below: the last non-zero digit dropped...
        mantissa += std::string(below(30), '9');  // ...or lowered far down
        break;
      default:
        mantissa += std::string(below(40), '0');  // the tie with trailing zeros
        break;
    }
    if (mantissa.back() == '.') {
      mantissa += '0';
    }
    return mantissa + exponentPart;
  }

  std::uint64_t below(std::uint64_t bound) { return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(engine_); }

 private:
  std::mt19937_64 engine_{20240601};
};

::testing::AssertionResult readsLikeStrtof(const std::string& literal) {
  const std::uint32_t reader = bitsOf(parseComponent(literal)).pattern;
  const std::uint32_t library = bitsOf(std::strtof(literal.c_str(), nullptr)).pattern;
  if (reader == library) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << literal.substr(0, 200) << (literal.size() > 200 ? "..." : "") << ": reader 0x"
                                       << std::hex << reader << ", strtof 0x" << library;
}

constexpr int casesPerKind = 20000;

TEST(DecimalLiterals, ShortAndLongLiteralsReadLikeStrtof) {
  LiteralGenerator generate;
  for (int i = 0; i < casesPerKind; ++i) {
    ASSERT_TRUE(readsLikeStrtof(generate.literal(9, 50)));
    ASSERT_TRUE(readsLikeStrtof(generate.literal(60, 60)));
  }
  for (int i = 0; i < casesPerKind / 100; ++i) {
    ASSERT_TRUE(readsLikeStrtof(generate.literal(2000, 400)));
  }
}

TEST(DecimalLiterals, NearTiesReadLikeStrtof) {
  LiteralGenerator generate;
  constexpr std::uint32_t belowInfinity = 0x7F7FFFFFu;
  for (int i = 0; i < casesPerKind; ++i) {
    ASSERT_TRUE(readsLikeStrtof(generate.nearTie(static_cast<std::uint32_t>(generate.below(belowInfinity)))));
  }
}

// The largest finite values and the threshold of infinity (the midpoint above
// the largest finite value), the smallest subnormals and the threshold of zero.
TEST(DecimalLiterals, NearTheRangeLimitsReadLikeStrtof) {
  LiteralGenerator generate;
  constexpr std::uint32_t edges[] = {0x7F7FFFFDu, 0x7F7FFFFEu, 0x7F7FFFFFu, 0x00000000u,
                                     0x00000001u, 0x00000002u, 0x007FFFFFu, 0x00800000u};
  for (int i = 0; i < casesPerKind / 10; ++i) {
    for (const std::uint32_t edge : edges) {
      ASSERT_TRUE(readsLikeStrtof(generate.nearTie(edge)));
    }
  }
}

// Exponents far beyond the range, of many digits, with leading zeros, or
// offset by many leading or trailing zeros of the digits.
TEST(DecimalLiterals, HugeExponentsReadLikeStrtof) {
  LiteralGenerator generate;
  for (int i = 0; i < casesPerKind / 10; ++i) {
    const std::string sign = generate.below(2) == 0 ? "-" : "+";
    ASSERT_TRUE(readsLikeStrtof(generate.digitsAndFraction(20) + "e" + sign + generate.digits(1 + generate.below(40))));
    ASSERT_TRUE(readsLikeStrtof("1e" + sign + std::string(generate.below(50), '0') + std::to_string(generate.below(200))));
    const std::size_t zeros = generate.below(3000);
    const auto offset = static_cast<std::int64_t>(zeros) + static_cast<std::int64_t>(generate.below(120)) - 60;
    ASSERT_TRUE(readsLikeStrtof("0." + std::string(zeros, '0') + generate.digits(1 + generate.below(20)) + "e" +
                                std::to_string(offset)));
    ASSERT_TRUE(readsLikeStrtof(generate.digits(1 + generate.below(20)) + std::string(zeros, '0') + "e" +
                                std::to_string(-offset)));
  }
}

}  // namespace
