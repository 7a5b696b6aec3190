#pragma once
// Input records of the character relationships table.

#include <optional>
#include <string>

namespace tallowind::models {

// A new relationship between two characters.
struct CreateCharacterRelationship {
  std::string project_id;
  std::string character_id_1;
  std::string character_id_2;
  std::string type;
  std::optional<std::string> description;
  std::optional<std::string> dynamics;
  std::optional<std::string> history;
};

// Changes to a relationship.
struct UpdateCharacterRelationship {
  std::optional<std::string> type;
  std::optional<std::string> description;
  std::optional<std::string> dynamics;
  std::optional<std::string> history;
};

}  // namespace tallowind::models
