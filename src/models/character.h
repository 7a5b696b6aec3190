#pragma once
// Input records of the characters table.

#include <nlohmann/json.hpp>
#include <string>

namespace tallowind::models {

// A new character; `payload` is its whole JSON (null is a value too).
struct CreateCharacter {
  std::string project_id;
  nlohmann::json payload;
};

}  // namespace tallowind::models
