#pragma once
// The chat message and AI log commands: each takes the database lock for its whole body, so an
// insert and its read-back see no other writer between them.

#include <string>
#include <vector>

#include "common/result.h"
#include "models/ai_generation_log.h"
#include "models/chat_message.h"

namespace tallowind::db {
class DbState;
}

namespace tallowind::commands {

// list_chat_messages: the project's messages, oldest first.
Result<std::vector<models::ChatMessage>> list_chat_messages(db::DbState& db, const std::string& project_id);

// create_chat_message: stores the message and answers it as stored.
Result<models::ChatMessage> create_chat_message(db::DbState& db, const models::CreateChatMessage& input);

// clear_chat_messages: removes the project's messages.
Status clear_chat_messages(db::DbState& db, const std::string& project_id);

// create_ai_log: stores the entry and answers it as stored.
Result<models::AiGenerationLog> create_ai_log(db::DbState& db, const models::CreateAiGenerationLog& input);

// list_ai_logs: the project's entries, newest first.
Result<std::vector<models::AiGenerationLog>> list_ai_logs(db::DbState& db, const std::string& project_id);

}  // namespace tallowind::commands
