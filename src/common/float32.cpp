#include "common/float32.h"

#include <charconv>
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

nlohmann::ordered_json f32_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return nullptr;
  double shortest_double = 0;
  std::from_chars(buffer, end, shortest_double);
  return shortest_double;
}

}  // namespace tallowind
