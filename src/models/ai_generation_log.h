#pragma once
// The AI generation log: one row per recorded generation, listed newest first per project.

#include <cstdint>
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

// A new log entry of one AI generation.
struct CreateAiGenerationLog {
  std::optional<std::string> project_id;
  std::string action_type;
  std::string model_used;
  std::optional<std::string> provider;
  std::optional<std::int32_t> token_count;
  std::optional<std::string> prompt_summary;
};

// One stored log entry.
struct AiGenerationLog {
  std::string id;
  std::optional<std::string> project_id;
  std::string action_type;
  std::string model_used;
  std::string provider;
  std::optional<std::int32_t> token_count;
  std::optional<std::string> prompt_summary;
  std::string created_at;
};

// {id, projectId, actionType, modelUsed, provider, tokenCount, promptSummary, createdAt}.
void write_json(JsonWriter& out, const AiGenerationLog& log);

// Stores an entry under a new id ("ollama" when no provider is given) and answers the row as
// stored. An action type outside the six codes or an unknown project fails with the database's text.
Result<AiGenerationLog> ai_log_create(sqlite3* db, const CreateAiGenerationLog& input);

// The project's entries, newest first; entries without a project are never listed.
Result<std::vector<AiGenerationLog>> ai_logs_list(sqlite3* db, const std::string& project_id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateAiGenerationLog> {
  static constexpr std::string_view name = "CreateAiGenerationLog";
  static constexpr auto fields =
      std::make_tuple(field("projectId", &models::CreateAiGenerationLog::project_id),
                      field("actionType", &models::CreateAiGenerationLog::action_type),
                      field("modelUsed", &models::CreateAiGenerationLog::model_used),
                      field("provider", &models::CreateAiGenerationLog::provider),
                      field("tokenCount", &models::CreateAiGenerationLog::token_count),
                      field("promptSummary", &models::CreateAiGenerationLog::prompt_summary));
};

}  // namespace tallowind
