#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bits.hpp"
#include "reader.hpp"

namespace {

// A public corpus of decimal strings with their correctly rounded binary32
// patterns, one "F16 F32 F64 STRING" line each; tests run from the project's
// root.
const std::filesystem::path corpusDirectory = "../shared/testdata/parse-number-fxx";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, optionally a point and digits, optionally e or E, a sign and digits:
// the corpus also holds strings such as ".5" and "1.e2" that the line's
// grammar does not read.
bool isDecimalLiteral(std::string_view text) {
  const auto digitRun = [&text] {
    const auto end = std::find_if_not(text.begin(), text.end(), isDigit);
    const auto length = static_cast<std::size_t>(end - text.begin());
    text.remove_prefix(length);
    return length > 0;
  };
  if (!digitRun()) {
    return false;
  }
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    if (!digitRun()) {
      return false;
    }
  }
  if (text.starts_with('e') || text.starts_with('E')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) {
      text.remove_prefix(1);
    }
    if (!digitRun()) {
      return false;
    }
  }
  return text.empty();
}

TEST(DecimalCorpus, EveryLiteralReadsAsItsCorrectlyRoundedValue) {
  ASSERT_TRUE(std::filesystem::is_directory(corpusDirectory)) << std::filesystem::absolute(corpusDirectory);
  std::size_t literals = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDirectory)) {
    if (entry.path().extension() != ".txt") {
      continue;
    }
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string halfBits;
      std::string singleBits;
      std::string doubleBits;
      std::string text;
      fields >> halfBits >> singleBits >> doubleBits >> text;
      if (!isDecimalLiteral(text)) {
        continue;
      }
      ++literals;
      const auto expected = static_cast<std::uint32_t>(std::stoul(singleBits, nullptr, 16));
      EXPECT_EQ(bitsOf(parseCoefficient(withImagPart(text))), (ComplexBits{{expected}, {positiveZero}}))
          << entry.path().filename() << ": " << text;
    }
  }
  EXPECT_GT(literals, 0u);
}

}  // namespace
