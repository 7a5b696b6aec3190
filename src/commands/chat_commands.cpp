/*
 * Each command borrows a connection from the database state through with_connection and forwards
 * to the matching models function, returning its Result or Status unchanged. The lambdas capture
 * their arguments by reference, which holds only while with_connection runs them before it
 * returns.
 */
#include "commands/chat_commands.h"

#include "db/database.h"

namespace tallowind::commands {

Result<std::vector<models::ChatMessage>> list_chat_messages(db::DbState& db, const std::string& project_id) {
  return db.with_connection([&](sqlite3* conn) { return models::chat_messages_list(conn, project_id); });
}

Result<models::ChatMessage> create_chat_message(db::DbState& db, const models::CreateChatMessage& input) {
  return db.with_connection([&](sqlite3* conn) { return models::chat_message_create(conn, input); });
}

Status clear_chat_messages(db::DbState& db, const std::string& project_id) {
  return db.with_connection([&](sqlite3* conn) { return models::chat_messages_clear(conn, project_id); });
}

// The AI generation logs take the same path as the chat messages, through the same connection
// state.
Result<models::AiGenerationLog> create_ai_log(db::DbState& db, const models::CreateAiGenerationLog& input) {
  return db.with_connection([&](sqlite3* conn) { return models::ai_log_create(conn, input); });
}

Result<std::vector<models::AiGenerationLog>> list_ai_logs(db::DbState& db, const std::string& project_id) {
  return db.with_connection([&](sqlite3* conn) { return models::ai_logs_list(conn, project_id); });
}

}  // namespace tallowind::commands
