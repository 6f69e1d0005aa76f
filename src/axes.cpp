/*
 * Builds the grid coordinates once per axis. axisList joins a rising run from 0.002, the same run
 * negated and a trailing +0.0. axisRun steps each run by linear extrapolation in float.
 */
#include "axes.hpp"

namespace {

constexpr float firstValue = 0.002f;  // 0x3B03126F
constexpr float secondValue = 0.004f; // 0x3B83126F
constexpr float limitValue = 1.0f;

std::vector<float> axisList() {
  std::vector<float> list = axisRun(firstValue, secondValue, limitValue);
  const std::vector<float> falling = axisRun(-firstValue, -secondValue, -limitValue);
  list.insert(list.end(), falling.begin(), falling.end());
  list.push_back(0.0f);
  return list;
}

}  // namespace

std::vector<float> axisRun(float first, float second, float limit) {
  const float halfStep = (second - first) / 2.0f;
  // Half a step past limit, about 1.001 for the rising run, so a value that rounds just above 1.0
  // is still kept.
  const float bound = limit + halfStep;
  const bool rising = second >= first;
  const auto passes = [&](float value) { return rising ? value <= bound : value >= bound; };

  std::vector<float> run;
  float previous = first;
  float current = second;
  if (!passes(previous)) {
    return run;
  }
  run.push_back(previous);
  while (passes(current)) {
    run.push_back(current);
    // Doubling is exact short of overflow, so only the subtraction rounds each new value.
    const float doubled = current + current;
    const float next = doubled - previous;
    previous = current;
    current = next;
  }
  return run;
}

const std::vector<float>& xCoords() {
  static const std::vector<float> coords = axisList();
  return coords;
}

const std::vector<float>& yCoords() {
  static const std::vector<float> coords = axisList();
  return coords;
}
