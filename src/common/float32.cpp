#include "common/float32.h"

#include <cmath>
#include <limits>

namespace tallowind {

float narrow_to_f32(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  // Halfway between the largest float and 2^128: from here on, rounding goes to infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  // Between the largest float and the threshold the nearest float is the largest one; a cast of
  // a value outside the float range would be undefined.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace tallowind
