#pragma once
// 32-bit floats: narrowing from a double without undefined behaviour.

namespace tallowind {

// The nearest float; beyond the float range the result is an infinity, as the conversion rules
// of IEEE 754 give (a plain cast would be undefined there).
float narrow_to_f32(double value);

}  // namespace tallowind
