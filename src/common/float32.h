#pragma once
// 32-bit floats: narrowing from a double without undefined behaviour, and their shortest text.

#include <nlohmann/json.hpp>

namespace tallowind {

// The nearest float; beyond the float range the result is an infinity, as the conversion rules
// of IEEE 754 give (a plain cast would be undefined there).
float narrow_to_f32(double value);

// The float as a JSON number in its shortest round-trip form (0.7f gives 0.7, 1.0f gives 1.0);
// a non-finite value gives null.
nlohmann::ordered_json f32_to_json(float value);

}  // namespace tallowind
