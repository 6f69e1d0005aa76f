#include "reader.hpp"

#include <array>
#include <limits>

#include "failure.hpp"
#include "literal.hpp"

namespace {

[[noreturn]] void failToRead() { throw Failure(std::string(unreadableMessage)); }

constexpr std::string_view imaginaryZero = ":+0.0";
constexpr std::string_view complexSeparator = ":+";
constexpr std::string_view negativeSign = "-";
constexpr std::string_view infinityName = "Infinity";
constexpr std::string_view nanName = "NaN";

// The line is UTF-8. A valid encoding is unique, so a whitespace character is
// recognised by its bytes; every other character beyond ASCII, and every byte
// sequence that is not UTF-8, begins no token and leaves the piece unread.
constexpr std::array<std::string_view, 17> wideWhitespace = {
    "\u00A0", "\u1680", "\u180E", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
};

// The bytes of the whitespace character at the start of `text`, 0 if none.
std::size_t whitespaceLength(std::string_view text) {
  const char first = text.front();
  if ((first >= '\t' && first <= '\r') || first == ' ') {
    return 1;
  }
  if (static_cast<unsigned char>(first) < 0x80) {
    return 0;
  }
  for (const std::string_view space : wideWhitespace) {
    if (text.starts_with(space)) {
      return space.size();
    }
  }
  return 0;
}

// Character classes, as function objects so that the runs over them inline.
constexpr auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
constexpr auto isOctalDigit = [](char c) { return c >= '0' && c <= '7'; };
constexpr auto isHexDigit = [](char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
constexpr auto isLetter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
constexpr auto beginsIdentifier = [](char c) { return isLetter(c) || c == '_'; };
constexpr auto continuesIdentifier = [](char c) { return beginsIdentifier(c) || isDigit(c) || c == '\''; };
constexpr auto isPoint = [](char c) { return c == '.'; };
constexpr auto isExponentMark = [](char c) { return (c | 0x20) == 'e'; };
constexpr auto isExponentSign = [](char c) { return c == '+' || c == '-'; };

// The twenty characters of which symbol runs are made, as a table by byte.
constexpr std::array<bool, 256> symbolTable = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("!@#$%&*+./<=>?\\^|:-~")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();
constexpr auto isSymbol = [](char c) { return symbolTable[static_cast<unsigned char>(c)]; };

enum class TokenKind { number, identifier, symbols, open, close, end };

struct Token {
  TokenKind kind;
  std::string_view text;
  float number = 0.0f;  // the value of a number literal
};

// The tokens of a completed piece, one at a time, whitespace skipped.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : rest_(text) {}

  Token next() {
    skipWhitespace();
    if (rest_.empty()) {
      return {TokenKind::end, {}};
    }
    const char first = rest_.front();
    if (isDigit(first)) {
      return number();
    }
    if (beginsIdentifier(first)) {
      return {TokenKind::identifier, take(1 + runLength(1, continuesIdentifier))};
    }
    if (isSymbol(first)) {
      return {TokenKind::symbols, take(runLength(0, isSymbol))};
    }
    if (first == '(') {
      return {TokenKind::open, take(1)};
    }
    if (first == ')') {
      return {TokenKind::close, take(1)};
    }
    failToRead();
  }

 private:
  void skipWhitespace() {
    while (!rest_.empty()) {
      const std::size_t length = whitespaceLength(rest_);
      if (length == 0) {
        return;
      }
      rest_.remove_prefix(length);
    }
  }

  template <class Belongs>
  bool at(std::size_t offset, Belongs belongs) const {
    return offset < rest_.size() && belongs(rest_[offset]);
  }

  // The number of characters from `offset` on that belong.
  template <class Belongs>
  std::size_t runLength(std::size_t offset, Belongs belongs) const {
    std::size_t end = offset;
    while (at(end, belongs)) {
      ++end;
    }
    return end - offset;
  }

  std::string_view take(std::size_t length) {
    const std::string_view taken = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return taken;
  }

  // Hexadecimal and octal are tried first; "0x" without a hexadecimal digit
  // is the literal 0 followed by an identifier.
  Token number() {
    if (rest_.size() >= 2 && rest_[0] == '0') {
      const char prefix = static_cast<char>(rest_[1] | 0x20);
      if (prefix == 'x' && at(2, isHexDigit)) {
        return radixNumber(isHexDigit, 4);
      }
      if (prefix == 'o' && at(2, isOctalDigit)) {
        return radixNumber(isOctalDigit, 3);
      }
    }
    return decimalNumber();
  }

  template <class IsRadixDigit>
  Token radixNumber(IsRadixDigit isRadixDigit, int bitsPerDigit) {
    constexpr std::size_t prefixLength = 2;
    const std::string_view text = take(prefixLength + runLength(prefixLength, isRadixDigit));
    return {TokenKind::number, text, integerValue(text.substr(prefixLength), bitsPerDigit)};
  }

  // Digits, then a point only if a digit follows it, then "e" or "E" only if
  // a complete exponent follows; anything short of that begins the next token.
  Token decimalNumber() {
    DecimalLiteral literal;
    const std::size_t integerLength = runLength(0, isDigit);
    literal.integerDigits = rest_.substr(0, integerLength);
    std::size_t length = integerLength;
    if (at(length, isPoint) && at(length + 1, isDigit)) {
      const std::size_t fractionLength = runLength(length + 1, isDigit);
      literal.fractionDigits = rest_.substr(length + 1, fractionLength);
      length += 1 + fractionLength;
    }
    if (at(length, isExponentMark)) {
      const bool hasSign = at(length + 1, isExponentSign);
      const std::size_t digitsStart = length + 1 + (hasSign ? 1 : 0);
      if (at(digitsStart, isDigit)) {
        const std::size_t exponentLength = runLength(digitsStart, isDigit);
        literal.negativeExponent = hasSign && rest_[length + 1] == '-';
        literal.exponentDigits = rest_.substr(digitsStart, exponentLength);
        length = digitsStart + exponentLength;
      }
    }
    literal.text = take(length);
    return {TokenKind::number, literal.text, decimalValue(literal)};
  }

  std::string_view rest_;
};

// The grammar over the tokens, with one token of look-ahead. Parentheses only
// ever stand as a run of openings before a signed value and a run of closings
// after it, so their depth costs a count, not a level of recursion.
class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(text), lookahead_(tokens_.next()) {}

  // The number of "(" or of ")" that stand next in a row.
  std::size_t openings() { return countRun(TokenKind::open); }
  std::size_t closings() { return countRun(TokenKind::close); }

  // An optional "-", then a number literal, "Infinity" or "NaN".
  float signedValue() {
    const bool negative = lookahead_.kind == TokenKind::symbols && lookahead_.text == negativeSign;
    if (negative) {
      advance();
    }
    float value = 0.0f;
    if (lookahead_.kind == TokenKind::number) {
      value = lookahead_.number;
    } else if (lookahead_.kind == TokenKind::identifier && lookahead_.text == infinityName) {
      value = std::numeric_limits<float>::infinity();
    } else if (lookahead_.kind == TokenKind::identifier && lookahead_.text == nanName) {
      value = std::numeric_limits<float>::quiet_NaN();
    } else {
      failToRead();
    }
    advance();
    return negative ? -value : value;
  }

  void expectSymbols(std::string_view symbols) {
    if (lookahead_.kind != TokenKind::symbols || lookahead_.text != symbols) {
      failToRead();
    }
    advance();
  }

  void expectEnd() const {
    if (lookahead_.kind != TokenKind::end) {
      failToRead();
    }
  }

 private:
  void advance() { lookahead_ = tokens_.next(); }

  std::size_t countRun(TokenKind kind) {
    std::size_t count = 0;
    for (; lookahead_.kind == kind; advance()) {
      ++count;
    }
    return count;
  }

  Tokenizer tokens_;
  Token lookahead_;
};

void expectCount(std::size_t actual, std::size_t expected) {
  if (actual != expected) {
    failToRead();
  }
}

}  // namespace

std::optional<std::string_view> Pieces::next() {
  if (finished_) {
    return std::nullopt;
  }
  const std::size_t comma = rest_.find(',');
  const std::string_view piece = rest_.substr(0, comma);
  finished_ = comma == std::string_view::npos;
  rest_.remove_prefix(finished_ ? rest_.size() : comma + 1);
  return piece;
}

std::string withImagPart(std::string_view piece) {
  if (piece.find(':') != std::string_view::npos) {
    return std::string(piece);
  }
  std::string completed;
  completed.reserve(piece.size() + imaginaryZero.size());
  completed.append(piece).append(imaginaryZero);
  return completed;
}

float parseComponent(std::string_view text) {
  Parser parser(text);
  const std::size_t depth = parser.openings();
  const float value = parser.signedValue();
  expectCount(parser.closings(), depth);
  parser.expectEnd();
  return value;
}

// A complex value is a real and an imaginary component, each possibly in
// parentheses, the pair possibly in further parentheses. The openings before
// the real part that its closings do not match enclose the whole pair, and
// must all be closed after the imaginary part.
Complex parseCoefficient(std::string_view completedPiece) {
  Parser parser(completedPiece);
  const std::size_t outerAndRealDepth = parser.openings();
  const float re = parser.signedValue();
  const std::size_t realDepth = parser.closings();
  if (realDepth > outerAndRealDepth) {
    failToRead();
  }
  const std::size_t outerDepth = outerAndRealDepth - realDepth;
  parser.expectSymbols(complexSeparator);
  const std::size_t imaginaryDepth = parser.openings();
  const float im = parser.signedValue();
  expectCount(parser.closings(), imaginaryDepth + outerDepth);
  parser.expectEnd();
  return {re, im};
}

// The values grow with the pieces read: a line that fails early costs no
// memory for the pieces after it.
std::vector<Complex> coefficients(std::string_view line) {
  std::vector<Complex> values;
  Pieces pieces(line);
  while (const std::optional<std::string_view> piece = pieces.next()) {
    values.push_back(parseCoefficient(withImagPart(*piece)));
  }
  return values;
}
