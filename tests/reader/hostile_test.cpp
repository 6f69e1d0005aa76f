#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bits.hpp"
#include "failure.hpp"
#include "reader.hpp"

namespace {

// Lines built to exhaust a reader: deep nesting, giant literals, a great many
// pieces, bytes that are not text. Each either reads correctly or fails with
// the one message; none may crash.

// The sanitizer build reads shorter giants, to run in seconds there too.
#ifndef GIANT_LENGTH
#define GIANT_LENGTH 50'000'000
#endif

constexpr std::size_t deepNesting = 1'000'000;
constexpr std::size_t giantLiteral = GIANT_LENGTH;
constexpr std::size_t manyPieces = 1'000'000;

constexpr std::uint32_t one = 0x3F800000u;
constexpr std::uint32_t two = 0x40000000u;

ComplexBits readLine(const std::string& line) {
  const std::vector<Complex> values = coefficients(line);
  EXPECT_EQ(values.size(), 1u);
  return bitsOf(values.front());
}

bool failsToRead(const std::string& line) {
  try {
    coefficients(line);
  } catch (const Failure& failure) {
    return failure.what() == unreadableMessage;
  }
  return false;
}

std::string repeated(std::string_view text, std::size_t count) {
  std::string line;
  line.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) {
    line += text;
  }
  return line;
}

TEST(HostileLines, DeepParenthesesCostNoStack) {
  const std::string open(deepNesting, '(');
  const std::string close(deepNesting, ')');
  EXPECT_EQ(readLine(open + "1" + close), (ComplexBits{{one}, {positiveZero}}));
  EXPECT_EQ(readLine(open + "1:+2" + close), (ComplexBits{{one}, {two}}));
  EXPECT_EQ(readLine(open + "1" + close + ":+" + open + "2" + close), (ComplexBits{{one}, {two}}));
  EXPECT_TRUE(failsToRead(open + "1" + close.substr(1)));
  EXPECT_TRUE(failsToRead(open + "1" + close + ")"));
  EXPECT_TRUE(failsToRead(open + close));
}

TEST(HostileLines, GiantLiteralsReadInFull) {
  const std::string zeros(giantLiteral, '0');
  // Without an exponent, the digits as they stand: far beyond the range.
  EXPECT_EQ(readLine("1" + zeros), (ComplexBits{{positiveInfinity}, {positiveZero}}));
  EXPECT_EQ(readLine("0." + zeros + "1"), (ComplexBits{{positiveZero}, {positiveZero}}));
  // A last digit far behind a tie still decides it.
  EXPECT_EQ(readLine("1.000000059604644775390625" + zeros), (ComplexBits{{one}, {positiveZero}}));
  EXPECT_EQ(readLine("1.000000059604644775390625" + zeros + "1"), (ComplexBits{{0x3F800001u}, {positiveZero}}));
  // The exponent brings a giant literal back into range.
  EXPECT_EQ(readLine("1" + zeros + "e-" + std::to_string(giantLiteral)), (ComplexBits{{one}, {positiveZero}}));
  EXPECT_EQ(readLine("0." + zeros + "1e" + std::to_string(giantLiteral + 1)), (ComplexBits{{one}, {positiveZero}}));
  // Exponents of giant length.
  EXPECT_EQ(readLine("1e" + zeros + "1"), (ComplexBits{{0x41200000u}, {positiveZero}}));
  EXPECT_EQ(readLine("1e" + std::string(giantLiteral, '9')), (ComplexBits{{positiveInfinity}, {positiveZero}}));
  EXPECT_EQ(readLine("1e-" + std::string(giantLiteral, '9')), (ComplexBits{{positiveZero}, {positiveZero}}));
  // Giant integers in the other radixes.
  EXPECT_EQ(readLine("0x" + zeros + "1"), (ComplexBits{{one}, {positiveZero}}));
  EXPECT_EQ(readLine("0x1" + zeros), (ComplexBits{{positiveInfinity}, {positiveZero}}));
  EXPECT_EQ(readLine("0o1" + zeros), (ComplexBits{{positiveInfinity}, {positiveZero}}));
  // A giant literal that ends in something that does not read.
  EXPECT_TRUE(failsToRead("1" + zeros + "."));
  EXPECT_TRUE(failsToRead("1" + zeros + "e"));
}

TEST(HostileLines, GiantRunsOfOtherTokensFail) {
  EXPECT_TRUE(failsToRead(std::string(giantLiteral, 'x')));
  EXPECT_TRUE(failsToRead(std::string(giantLiteral, '-') + "1"));
  EXPECT_TRUE(failsToRead(std::string(giantLiteral, ' ')));
  EXPECT_EQ(readLine(repeated("\u3000", giantLiteral / 3) + "1"), (ComplexBits{{one}, {positiveZero}}));
}

TEST(HostileLines, AMillionPiecesReadInOrder) {
  const std::string line = "0.5:+ -0" + repeated(",0.5", manyPieces - 1);
  const std::vector<Complex> values = coefficients(line);
  ASSERT_EQ(values.size(), manyPieces);
  EXPECT_EQ(bitsOf(values.front()), (ComplexBits{{0x3F000000u}, {negativeZero}}));
  EXPECT_EQ(bitsOf(values.back()), (ComplexBits{{0x3F000000u}, {positiveZero}}));
  EXPECT_TRUE(failsToRead(line + ","));
  EXPECT_TRUE(failsToRead(std::string(manyPieces, ',')));
}

TEST(HostileLines, BytesThatAreNotTextFail) {
  const std::vector<std::string> notText = {
      std::string(1, '\0'),        std::string("1\0", 2), std::string("\0" "1", 2), std::string(manyPieces, '\0'),
      "\x80" "1",                  "1\xFF",               "\xC2",                    "\xE3\x80",
      "\xC0\xA0" "1",              "\xE0\x80\xA0" "1",    "\xED\xA0\x80" "1",        "\xF4\x90\x80\x80" "1",
      "\xE3\x80\x80\x80" "1",      "1\xF0\x9F\x98\x80",   "\xC3\xA9",
  };
  for (const std::string& bytes : notText) {
    EXPECT_TRUE(failsToRead(bytes)) << ::testing::PrintToString(bytes);
    EXPECT_TRUE(failsToRead(repeated("1,", manyPieces / 10) + bytes)) << ::testing::PrintToString(bytes);
  }
}

// Random lines over the characters that matter to the grammar, and some that
// do not: whatever they are, reading them twice gives the same bits or fails
// twice with the one message.
TEST(HostileLines, RandomLinesReadOrFailTheSameEachTime) {
  constexpr std::string_view alphabet = "0123456789.eExXoO+-:() ,\t_aINfinityNa'\xC2\xA0\xE3\x80\x80\xFF";
  std::mt19937_64 engine(7);
  std::uniform_int_distribution<std::size_t> character(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (std::size_t n = length(engine); n > 0; --n) {
      line += alphabet[character(engine)];
    }
    std::vector<ComplexBits> first;
    try {
      for (const Complex value : coefficients(line)) {
        first.push_back(bitsOf(value));
      }
    } catch (const Failure& failure) {
      ASSERT_EQ(failure.what(), unreadableMessage) << line;
      ASSERT_TRUE(failsToRead(line)) << line;
      continue;
    }
    std::vector<ComplexBits> second;
    for (const Complex value : coefficients(line)) {
      second.push_back(bitsOf(value));
    }
    ASSERT_EQ(first, second) << line;
  }
}

}  // namespace
