#pragma once
// Reading a Scrivener project folder for the import: the manuscript as a tree of items with their
// plain text and synopses, the character and place sheets, and the front matter. Nothing in the
// folder is changed and nothing is written anywhere.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

// The most that reading one project takes from its files, the project file and every document and
// synopsis together: a binder of many items pointing at one large document must not be read for
// minutes. A project that needs more is refused whole rather than imported with text missing.
inline constexpr std::uint64_t kScrivenerProjectReadLimit = 268'435'456;

// What is left of one project's reading budget; every read of one call draws on the same budget.
class ScrivenerReadBudget {
 public:
  explicit ScrivenerReadBudget(std::uint64_t bytes = kScrivenerProjectReadLimit) : left_(bytes) {}
  // How many bytes the next file may give: the per-file limit, or one more than is left (so that a
  // file which would overdraw the budget shows it).
  std::size_t next_read_limit() const;
  // Takes `bytes` read; false (and the budget spent for good) when they were more than was left.
  bool take(std::size_t bytes);
  bool exceeded() const { return exceeded_; }

 private:
  std::uint64_t left_;
  bool exceeded_ = false;
};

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

// The documents of the project folder `folder` (its "Files" folder, both layouts), read within
// `budget` when one is given.
ScrivenerDocuments folder_documents(const std::filesystem::path& folder,
                                    std::shared_ptr<ScrivenerReadBudget> budget = nullptr);

// parse_scrivener_project: finds the first ".scrivx" file of the folder and reads the project.
Result<ScrivenerProject> parse_scrivener_project(const std::string& folder_path);

// Reads the project file (at most kScrivenerReadLimit bytes, UTF-8) and walks it. The project
// file must be a regular file inside `folder` (a link is followed only when it stays inside), and
// the whole reading stays within `read_limit` bytes (the default is the program's; tests shrink it).
Result<ScrivenerProject> parse_scrivx(const std::filesystem::path& scrivx_path, const std::filesystem::path& folder,
                                      std::uint64_t read_limit = kScrivenerProjectReadLimit);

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

// The first `limit` bytes of a regular file (a pipe or a device is never opened for reading, so it
// cannot hold the call up); nothing when it cannot be opened or read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path,
                                           std::size_t limit = kScrivenerReadLimit);

// The trimmed synopsis of a document; nothing when missing, unreadable, empty or past the budget.
std::optional<std::string> read_synopsis(const std::filesystem::path& docs_folder, const std::string& id,
                                         ScrivenerReadBudget* budget = nullptr);

// The plain text of a document; nothing when missing, unreadable, empty or past the budget.
std::optional<std::string> rtf_to_text(const std::filesystem::path& docs_folder, const std::string& id,
                                       ScrivenerReadBudget* budget = nullptr);

// Each heading found as "Heading:" (first occurrence) with the trimmed text up to the next found
// heading; empty sections are left out.
std::map<std::string, std::string> split_sheet_sections(std::string_view text,
                                                        const std::vector<std::string>& headings);

// A character or place sheet from the sheet's plain text (empty when there is none).
ScrivenerCharacter parse_character_sheet(std::string_view title, std::string_view text,
                                         std::optional<std::string> synopsis);
ScrivenerPlace parse_place_sheet(std::string_view title, std::string_view text);

}  // namespace tallowind::transfer
