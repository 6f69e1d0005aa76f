#pragma once

#include <string_view>

// The number literals of a coefficient text and their binary32 values, each
// the value nearest to the literal's exact value, ties to even, subnormals
// kept, rounded once.

// A decimal literal as written: digits, an optional fraction, an optional
// exponent. The views point into `text`.
struct DecimalLiteral {
  std::string_view text;
  std::string_view integerDigits;   // one or more
  std::string_view fractionDigits;  // empty without a fraction
  std::string_view exponentDigits;  // empty without an exponent
  bool negativeExponent = false;
};

// +infinity from 2^128·(1 - 2^-25) up, +0.0 up to 2^-150.
float decimalValue(const DecimalLiteral& literal);

// A hexadecimal (4 bits per digit) or octal (3 bits per digit) integer of any
// length, digits only, most significant first.
float integerValue(std::string_view digits, int bitsPerDigit);
