#pragma once
// Input records of the AI generation log table.

#include <cstdint>
#include <optional>
#include <string>

namespace tallowind::models {

// A new log entry of one AI generation.
struct CreateAiGenerationLog {
  std::optional<std::string> project_id;
  std::string action_type;
  std::string model_used;
  std::optional<std::string> provider;
  std::optional<std::int32_t> token_count;
  std::optional<std::string> prompt_summary;
};

}  // namespace tallowind::models
