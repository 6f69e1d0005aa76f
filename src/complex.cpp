#include "complex.hpp"

float modulus(Complex) { return 0.0f; }
