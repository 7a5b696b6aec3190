/*
 * Stores a project's chat messages. They are listed oldest first, created under a new UUID and
 * then read back by id, or cleared all at once for a project. from_row reads the six columns
 * straight from the statement, and both SELECT strings list them in the order it expects.
 */
#include "models/chat_message.h"

#include "common/uuid.h"
#include "db/row_reader.h"
#include "db/statement.h"

namespace tallowind::models {

namespace {

constexpr std::string_view kSelectByProject =
    "SELECT id, project_id, role, content, model_used, created_at FROM chat_messages WHERE project_id = ?1 "
    "ORDER BY created_at ASC";
constexpr std::string_view kSelectById =
    "SELECT id, project_id, role, content, model_used, created_at FROM chat_messages WHERE id = ?1";
constexpr std::string_view kInsert =
    "INSERT INTO chat_messages (id, project_id, role, content, model_used) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view kDelete = "DELETE FROM chat_messages WHERE project_id = ?1";

// The columns are read straight from the statement with no error collection, so the list lambda
// wraps each result as a success.
ChatMessage from_row(const db::Statement& row) {
  ChatMessage m;
  m.id = row.column_text(0);
  m.project_id = row.column_text(1);
  m.role = row.column_text(2);
  m.content = row.column_text(3);
  m.model_used = row.column_optional_text(4);
  m.created_at = row.column_text(5);
  return m;
}

}  // namespace

void write_json(JsonWriter& out, const ChatMessage& m) {
  out.begin_object();
  out.field("id", m.id);
  out.field("projectId", m.project_id);
  out.field("role", m.role);
  out.field("content", m.content);
  out.field("modelUsed", m.model_used);
  out.field("createdAt", m.created_at);
  out.end_object();
}

Result<std::vector<ChatMessage>> chat_messages_list(sqlite3* db, const std::string& project_id) {
  return db::query_all<ChatMessage>(
      db, kSelectByProject, [](const db::Statement& row) -> Result<ChatMessage> { return from_row(row); }, project_id);
}

Result<ChatMessage> chat_message_create(sqlite3* db, const CreateChatMessage& input) {
  auto new_id = new_uuid_v4();
  if (!new_id) return fail(new_id.error());
  // The id is kept in a local because it is bound both to the insert and to the read-back.
  const std::string id = std::move(new_id).value();
  {
    auto insert = db::Statement::prepare(db, kInsert);
    if (!insert) return fail(insert.error());
    auto& s = insert.value();
    s.bind_text(1, id);
    s.bind_text(2, input.project_id);
    s.bind_text(3, input.role);
    s.bind_text(4, input.content);
    // A message with no model is stored with model_used as NULL, which reads back as an empty
    // optional.
    if (input.model_used) {
      s.bind_text(5, *input.model_used);
    } else {
      s.bind_null(5);
    }
    if (auto done = s.run(); !done) return fail(done.error());
  }
  auto read = db::Statement::prepare(db, kSelectById);
  if (!read) return fail(read.error());
  read.value().bind_text(1, id);
  // The read must step onto a row before from_row touches the columns; if there is no row, the
  // error returns first.
  if (auto row = db::step_one_row(read.value()); !row) return fail(row.error());
  return from_row(read.value());
}

// Every message of the project is removed in one statement; a project with no messages deletes
// nothing.
Status chat_messages_clear(sqlite3* db, const std::string& project_id) { return db::run(db, kDelete, project_id); }

}  // namespace tallowind::models
