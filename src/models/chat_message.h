#pragma once
// Input records of the chat messages table.

#include <optional>
#include <string>

namespace tallowind::models {

// A new message of a project's conversation.
struct CreateChatMessage {
  std::string project_id;
  std::string role;
  std::string content;
  std::optional<std::string> model_used;
};

}  // namespace tallowind::models
