#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "complex.hpp"

// The one message of a piece of the input line that does not read. It names
// neither the piece nor its position.
inline constexpr std::string_view unreadableMessage = "failed to parse a text as a value";

// The pieces of the line between its commas, one at a time and in line
// order, none trimmed or dropped: a line with k commas has k + 1 pieces, any
// of them possibly empty. Nothing is copied, and nothing is kept but the rest
// of the line.
class Pieces {
 public:
  explicit Pieces(std::string_view line) : rest_(line) {}

  // The next piece; nullopt after the last.
  std::optional<std::string_view> next();

 private:
  std::string_view rest_;
  bool finished_ = false;
};

// A piece without a colon gets ":+0.0" appended, making its imaginary part +0.0.
std::string withImagPart(std::string_view piece);

// The value of a text that is one real part or imaginary part as a whole,
// whitespace around it allowed; throws Failure(unreadableMessage).
float parseComponent(std::string_view text);

// The complex value of a completed piece: real part, ":+", imaginary part;
// throws Failure(unreadableMessage).
Complex parseCoefficient(std::string_view completedPiece);

// c0 ... cn, one per piece, in line order; throws Failure(unreadableMessage)
// at the first piece that does not read, having read none after it.
std::vector<Complex> coefficients(std::string_view line);
