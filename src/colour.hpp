#pragma once

#include "colored_point.hpp"

// n mod maxIter as the floor modulo: 0 ... 39 for every n.
int colorIndex(int n);

// The colour of an escape count: black for colorIndex 0, then ten classes
// from blue through magenta to yellow-green.
Color3 colorD(int n);
