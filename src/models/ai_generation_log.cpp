/*
 * Stores and reads AI generation log rows. ai_log_create inserts under a new UUID, then reads the
 * row back by id, so its answer holds values the table supplies, such as created_at. ai_logs_list
 * maps each of a project's rows through the same from_row. write_json serializes an entry with
 * camelCase keys.
 */
#include "models/ai_generation_log.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "common/uuid.h"
#include "db/row_reader.h"
#include "db/statement.h"

namespace tallowind::models {

namespace {

constexpr std::string_view kInsert =
    "INSERT INTO ai_generation_log (id, project_id, action_type, model_used, provider, token_count, "
    "prompt_summary) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr std::string_view kSelectById =
    "SELECT id, project_id, action_type, model_used, provider, token_count, prompt_summary, created_at FROM "
    "ai_generation_log WHERE id = ?1";
constexpr std::string_view kSelectByProject =
    "SELECT id, project_id, action_type, model_used, provider, token_count, prompt_summary, created_at FROM "
    "ai_generation_log WHERE project_id = ?1 ORDER BY created_at DESC";

// Reads columns by position, so the order must match both SELECT lists. Only token_count is
// type-checked; the text columns are read as they come.
Result<AiGenerationLog> from_row(const db::Statement& row) {
  AiGenerationLog log;
  log.id = row.column_text(0);
  log.project_id = row.column_optional_text(1);
  log.action_type = row.column_text(2);
  log.model_used = row.column_text(3);
  log.provider = row.column_text(4);
  log.prompt_summary = row.column_optional_text(6);
  log.created_at = row.column_text(7);
  // token_count must be NULL or an integer within 32 bits. A REAL such as 12.5, or an integer such
  // as 5000000000, fails with this fixed message. The int64 read before the check is used only
  // once the type is INTEGER.
  if (row.column_type(5) != SQLITE_NULL) {
    const std::int64_t count = row.column_int64(5);
    if (row.column_type(5) != SQLITE_INTEGER || count < std::numeric_limits<std::int32_t>::min() ||
        count > std::numeric_limits<std::int32_t>::max()) {
      return fail("Invalid column type at index: 5, name: token_count");
    }
    log.token_count = static_cast<std::int32_t>(count);
  }
  return log;
}

}  // namespace

void write_json(JsonWriter& out, const AiGenerationLog& l) {
  out.begin_object();
  out.field("id", l.id);
  out.field("projectId", l.project_id);
  out.field("actionType", l.action_type);
  out.field("modelUsed", l.model_used);
  out.field("provider", l.provider);
  out.field("tokenCount", l.token_count);
  out.field("promptSummary", l.prompt_summary);
  out.field("createdAt", l.created_at);
  out.end_object();
}

Result<AiGenerationLog> ai_log_create(sqlite3* db, const CreateAiGenerationLog& input) {
  auto new_id = new_uuid_v4();
  if (!new_id) return fail(new_id.error());
  const std::string id = std::move(new_id).value();
  {
    auto insert = db::Statement::prepare(db, kInsert);
    if (!insert) return fail(insert.error());
    auto& s = insert.value();
    s.bind_text(1, id);
    s.bind_optional_text(2, input.project_id);
    s.bind_text(3, input.action_type);
    s.bind_text(4, input.model_used);
    s.bind_text(5, input.provider.value_or("ollama"));
    // A missing count is bound as NULL, which from_row reads back as no count.
    if (input.token_count) {
      s.bind_int(6, *input.token_count);
    } else {
      s.bind_null(6);
    }
    s.bind_optional_text(7, input.prompt_summary);
    if (auto done = s.run(); !done) return fail(done.error());
  }
  // created_at is not among the inserted columns, so the read-back is how its stored value reaches
  // the caller.
  auto read = db::Statement::prepare(db, kSelectById);
  if (!read) return fail(read.error());
  read.value().bind_text(1, id);
  // If the new row cannot be found, the error is kNoRows.
  if (auto row = db::step_one_row(read.value()); !row) return fail(row.error());
  return from_row(read.value());
}

// One row failing in from_row fails the whole list. A project with no entries gives an empty list.
Result<std::vector<AiGenerationLog>> ai_logs_list(sqlite3* db, const std::string& project_id) {
  return db::query_all<AiGenerationLog>(db, kSelectByProject, from_row, project_id);
}

}  // namespace tallowind::models
