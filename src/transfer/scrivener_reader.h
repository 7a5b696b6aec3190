#pragma once
// Reading a Scrivener project folder for the import: the manuscript as a tree of items with their
// plain text and synopses, the character and place sheets, and the front matter. Nothing in the
// folder is changed and nothing is written anywhere.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tallowind::transfer {

// The largest part of a file that is read: the project file is refused beyond it, a document is
// converted only this far.
inline constexpr std::size_t kScrivenerReadLimit = 67'108'864;

struct ScrivenerItem {
  std::string uuid;
  std::string title;
  std::string item_type = "Text";
  std::optional<std::string> content;
  std::optional<std::string> synopsis;
  std::vector<ScrivenerItem> children;
  std::int32_t sort_order = 0;
};

struct ScrivenerCharacter {
  std::string name;
  std::optional<std::string> synopsis, role, goal, physical_description, personality, occupation, habits, background,
      internal_conflicts, external_conflicts, notes, age, location;
};

struct ScrivenerPlace {
  std::string name;
  std::optional<std::string> full_name, location, role_in_story, related_characters, season, unique_features,
      description, sights, sounds, smell, notes;
};

struct ScrivenerProject {
  std::string title;
  std::vector<ScrivenerItem> items;
  std::vector<ScrivenerCharacter> characters;
  std::vector<ScrivenerPlace> places;
  std::optional<std::string> front_matter;
};

nlohmann::ordered_json to_json(const ScrivenerItem& item);
nlohmann::ordered_json to_json(const ScrivenerCharacter& character);
nlohmann::ordered_json to_json(const ScrivenerPlace& place);
nlohmann::ordered_json to_json(const ScrivenerProject& project);

// Where the walk gets a document's plain text and synopsis by its identifier; both give nothing
// for an unknown or unreadable document.
struct ScrivenerDocuments {
  std::function<std::optional<std::string>(const std::string& id)> text;
  std::function<std::optional<std::string>(const std::string& id)> synopsis;
};

// The documents of the project folder `folder` (its "Files" folder, both layouts).
ScrivenerDocuments folder_documents(const std::filesystem::path& folder);

// parse_scrivener_project: finds the first ".scrivx" file of the folder and reads the project.
Result<ScrivenerProject> parse_scrivener_project(const std::string& folder_path);

// Reads the project file (at most kScrivenerReadLimit bytes, UTF-8) and walks it.
Result<ScrivenerProject> parse_scrivx(const std::filesystem::path& scrivx_path, const std::filesystem::path& folder);

// The walk over the text of a project file, with the title already chosen. The XML reader loads
// nothing from outside the text: no network, no DTD, no entity expansion.
Result<ScrivenerProject> walk_scrivx(std::string_view xml_text, std::string title, const ScrivenerDocuments& docs);

// A document identifier from which a path may be built: 1 to 64 ASCII letters, digits and "-".
bool is_safe_document_id(std::string_view id);

// The path of a document's text file ("content.rtf" / "<id>.rtf") or synopsis file
// ("synopsis.txt" / "<id>_synopsis.txt"), newer layout first; nothing for an unsafe identifier or
// when neither is a regular file inside the documents folder.
std::optional<std::filesystem::path> resolve_document_file(const std::filesystem::path& docs_folder,
                                                           const std::string& id, bool synopsis);

// The first kScrivenerReadLimit bytes of a file; nothing when it cannot be opened or read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// The trimmed synopsis of a document; nothing when missing, unreadable or empty.
std::optional<std::string> read_synopsis(const std::filesystem::path& docs_folder, const std::string& id);

// The plain text of a document; nothing when missing, unreadable or empty.
std::optional<std::string> rtf_to_text(const std::filesystem::path& docs_folder, const std::string& id);

// Each heading found as "Heading:" (first occurrence) with the trimmed text up to the next found
// heading; empty sections are left out.
std::map<std::string, std::string> split_sheet_sections(std::string_view text,
                                                        const std::vector<std::string>& headings);

// A character or place sheet from the sheet's plain text (empty when there is none).
ScrivenerCharacter parse_character_sheet(std::string_view title, std::string_view text,
                                         std::optional<std::string> synopsis);
ScrivenerPlace parse_place_sheet(std::string_view title, std::string_view text);

}  // namespace tallowind::transfer
