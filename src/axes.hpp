#pragma once

#include <vector>

// One run of an axis: first, second, then each value the nearest binary32 to
// twice the last minus the one before, while the values stay on the near side
// of limit + half a step.
std::vector<float> axisRun(float first, float second, float limit);

// The grid coordinates, 1,001 each: 500 rising from 0.002, the same 500
// negated, then +0.0. Built once, on first use.
const std::vector<float>& xCoords();
const std::vector<float>& yCoords();
