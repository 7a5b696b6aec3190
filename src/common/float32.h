#pragma once
// 32-bit floats: narrowing from a double without undefined behaviour, and writing one as JSON.

#include <nlohmann/json.hpp>

namespace tallowind {

// The nearest float; beyond the float range the result is an infinity, as the conversion rules
// of IEEE 754 give (a plain cast would be undefined there).
float narrow_to_f32(double value);

// A 32-bit float written in its shortest form (0.7, not 0.699999988079071); not finite: null.
nlohmann::ordered_json f32_json(float value);

}  // namespace tallowind
