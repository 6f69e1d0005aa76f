#include "colour.hpp"

#include <algorithm>
#include <array>

#include "escape.hpp"

namespace {

constexpr float low = 0.3f;      // 0x3E99999A
constexpr float middle = 0.6f;   // 0x3F19999A
constexpr float high = 0.8f;     // 0x3F4CCCCD

struct ColorClass {
  int largestIndex;
  Color3 color;
};

// Searched in order: the first class whose largest index is not below the
// colour index holds it.
constexpr std::array<ColorClass, 11> colorClasses{{
    {0, {0.0f, 0.0f, 0.0f}},
    {4, {0.0f, 0.0f, low}},
    {8, {0.0f, 0.0f, middle}},
    {12, {0.0f, 0.0f, 1.0f}},
    {16, {low, 0.0f, 1.0f}},
    {20, {middle, 0.0f, 1.0f}},
    {24, {1.0f, 0.0f, 1.0f}},
    {28, {1.0f, low, middle}},
    {32, {1.0f, middle, low}},
    {36, {1.0f, 1.0f, 0.0f}},
    {39, {high, 1.0f, 0.0f}},
}};

}  // namespace

int colorIndex(int n) {
  const int remainder = n % maxIter;
  return remainder < 0 ? remainder + maxIter : remainder;
}

Color3 colorD(int n) {
  const int index = colorIndex(n);
  // The last class ends at 39, the largest index, so the search always finds one.
  return std::ranges::find_if(colorClasses, [index](const ColorClass& colorClass) {
           return index <= colorClass.largestIndex;
         })->color;
}
