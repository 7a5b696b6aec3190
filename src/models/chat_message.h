#pragma once
// The chat messages table: a project's conversation with the model, oldest first.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/json_writer.h"
#include "common/record_descriptor.h"
#include "common/result.h"

struct sqlite3;

namespace tallowind::models {

// A new message of a project's conversation.
struct CreateChatMessage {
  std::string project_id;
  std::string role;
  std::string content;
  std::optional<std::string> model_used;
};

// One stored message.
struct ChatMessage {
  std::string id;
  std::string project_id;
  std::string role;
  std::string content;
  std::optional<std::string> model_used;
  std::string created_at;
};

// {id, projectId, role, content, modelUsed, createdAt}, null for no model.
void write_json(JsonWriter& out, const ChatMessage& message);

// The project's messages, oldest first; empty for a project without any (or no such project).
Result<std::vector<ChatMessage>> chat_messages_list(sqlite3* db, const std::string& project_id);

// Stores a message under a new id and answers the row as stored. A role outside user, assistant
// and system or an unknown project fails with the database's text and stores nothing.
Result<ChatMessage> chat_message_create(sqlite3* db, const CreateChatMessage& input);

// Deletes every message of the project.
Status chat_messages_clear(sqlite3* db, const std::string& project_id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateChatMessage> {
  static constexpr std::string_view name = "CreateChatMessage";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateChatMessage::project_id),
                                                 field("role", &models::CreateChatMessage::role),
                                                 field("content", &models::CreateChatMessage::content),
                                                 field("modelUsed", &models::CreateChatMessage::model_used));
};

}  // namespace tallowind
