/*
 * Imports a Scrivener project folder by locating its .scrivx file, reading it under a size cap,
 * and streaming its XML through libxml's text reader into a Walk. The Walk sorts binder items into
 * a manuscript tree, character sheets, place sheets and front matter. It fetches each item's text
 * and synopsis through the two ScrivenerDocuments callbacks, which resolve files under Files and
 * charge one read budget shared with the project file. The call chain is parse_scrivener_project,
 * then parse_scrivx, then walk_scrivx, which feeds Walk::start, end and text in document order and
 * finally calls finish. Sheets are cut into sections by fixed headings, and the to_json overloads
 * turn the records into JSON with a fixed key order.
 */
#include "transfer/scrivener_reader.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "common/text.h"
#include "common/utf8.h"
#include "transfer/rtf_text.h"

namespace tallowind::transfer {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// An absent value becomes JSON null rather than a missing key, so every record always carries the
// same keys.
ordered_json optional_json(const std::optional<std::string>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// Empty text counts as absent, so an empty document or synopsis is reported as null rather than
// "".
std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Only the ASCII letters A to Z are folded; other bytes, including those of multi-byte UTF-8
// characters, are left as they are.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Splits on '\n' and drops one '\r' before it, so CRLF text works; a final newline adds no empty
// line. For example "a\nb\n" gives {"a","b"}, while "" gives {""}.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

// A text without the separator gives one part, the whole text. For example "34 • Lisbon" split at
// "•" gives {"34 ", " Lisbon"}, which callers then trim.
std::vector<std::string_view> split_at(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

// The earliest position at which any heading followed by a colon occurs.
std::optional<std::size_t> earliest_marker(std::string_view text, const std::vector<std::string>& headings) {
  std::optional<std::size_t> earliest;
  for (const auto& heading : headings) {
    // Only the first occurrence of each heading is looked at, matching split_sheet_sections.
    const auto at = text.find(heading + ":");
    if (at != std::string_view::npos && (!earliest || at < *earliest)) earliest = at;
  }
  return earliest;
}

// A missing heading gives nullopt; since split_sheet_sections stores only non-empty bodies, an
// empty section is also nullopt.
std::optional<std::string> section(const std::map<std::string, std::string>& sections, const std::string& heading) {
  const auto found = sections.find(heading);
  if (found == sections.end()) return std::nullopt;
  return found->second;
}

const std::vector<std::string>& character_headings() {
  // The order of these lists does not decide how sections are cut, because split_sheet_sections
  // sorts the markers by position in the text.
  static const std::vector<std::string> headings = {"Role in Story", "Goal",       "Physical Description",
                                                    "Personality",   "Occupation", "Habits/Mannerisms",
                                                    "Background",    "Internal Conflicts", "External Conflicts",
                                                    "Notes"};
  return headings;
}

const std::vector<std::string>& place_headings() {
  static const std::vector<std::string> headings = {"Role in Story", "Related Characters", "Season",
                                                    "Unique Features", "Description",      "Sights",
                                                    "Sounds",        "Smell",              "Notes"};
  return headings;
}

// Whether `path` lies inside `root` (both made canonical).
bool inside(const fs::path& root, const fs::path& path) {
  // canonical fails on a path that does not exist, so a missing root or path counts as outside.
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path real = fs::canonical(path, ec);
  if (ec) return false;
  // The comparison is made component by component, so "/a/bc" is not inside "/a/b" even though it
  // begins with the same characters.
  auto r = real_root.begin();
  auto p = real.begin();
  for (; r != real_root.end(); ++r, ++p) {
    if (p == real.end() || *r != *p) return false;
  }
  return true;
}

// ---- The walk ------------------------------------------------------------------------------------

enum class BinderSection { Unclassified, ManuscriptItems, CharacterSheets, PlaceSheets, FrontMatter, Skipped };

// Collects a BinderItem's ID, Type, title and icon between its start tag and either its first
// Children element (the item is a folder) or its end tag (the item is a leaf). Type defaults to
// "Text" when the attribute is absent.
struct PendingItem {
  std::string id;
  std::string title;
  std::string type = "Text";
  std::optional<std::string> icon;
};

// One open Children element. A Children element without a pending item is a plain frame: it has no
// kind of its own and closes without taking anything off the item stack.
struct Frame {
  // Empty for a plain frame; parent_kind skips such frames.
  std::optional<BinderSection> kind;
  // True when this frame pushed a manuscript folder onto items_, which must be popped and attached
  // when the frame closes.
  bool holds_item = false;
};

// An event-driven state machine fed by walk_scrivx. Open Children elements form frames_, and open
// manuscript folders form items_, whose top receives finished children. The Walk holds docs_ by
// reference, so the documents object must outlive it.
class Walk {
 public:
  Walk(std::string title, std::optional<std::string> template_id, const ScrivenerDocuments& docs)
      : docs_(docs), template_id_(std::move(template_id)) {
    project_.title = std::move(title);
  }

  void start(std::string_view name, xmlTextReaderPtr reader) {
    // Only elements inside Binder are acted on; everything outside it is ignored until the Binder
    // element opens.
    if (name == "Binder") {
      in_binder_ = true;
      return;
    }
    if (!in_binder_) return;
    if (name == "BinderItem") {
      // depth_ counts nested BinderItems; depth 1 is a top-level binder entry.
      ++depth_;
      pending_ = PendingItem{};
      // Both ID and UUID fill the id, and the later attribute wins. MoveToElement then returns the
      // reader to the element so that the next read continues into its children.
      while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        const auto* attr = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
        const auto* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
        if (attr == nullptr || value == nullptr) continue;
        const std::string_view a(attr);
        if (a == "ID" || a == "UUID") pending_->id = value;
        if (a == "Type") pending_->type = value;
      }
      xmlTextReaderMoveToElement(reader);
    } else if (name == "Title" && pending_) {
      in_title_ = true;
    } else if (name == "IconFileName" && pending_) {
      in_icon_ = true;
    } else if (name == "Children") {
      open_children();
    }
  }

  void end(std::string_view name) {
    if (name == "Binder") {
      in_binder_ = false;
      return;
    }
    if (!in_binder_) return;
    if (name == "Title") {
      in_title_ = false;
    } else if (name == "IconFileName") {
      in_icon_ = false;
    } else if (name == "Children") {
      close_children();
    } else if (name == "BinderItem") {
      // pending_ is still set only when no Children element consumed it, so the item ends as a
      // leaf. A folder was already handled in open_children.
      if (pending_) leaf(*pending_);
      pending_.reset();
      in_title_ = in_icon_ = false;
      // Guards against an unmatched end tag driving the counter below zero.
      if (depth_ > 0) --depth_;
    }
  }

  void text(std::string_view value) {
    if (!in_binder_ || !pending_) return;
    if (in_title_) {
      // Appended rather than assigned, because the reader can deliver one title as several text
      // nodes.
      pending_->title += value;
    } else if (in_icon_) {
      pending_->icon = std::string(value);
    }
  }

  // Fails only when nothing at all was gathered. Front matter texts are joined with a blank line
  // between them.
  Result<ScrivenerProject> finish() {
    if (project_.items.empty() && project_.characters.empty() && project_.places.empty()) {
      return fail("Could not find any importable content in this Scrivener project");
    }
    if (!front_matter_.empty()) {
      std::string joined;
      for (const auto& text : front_matter_) {
        if (!joined.empty()) joined += "\n\n";
        joined += text;
      }
      project_.front_matter = std::move(joined);
    }
    return std::move(project_);
  }

 private:
  std::optional<BinderSection> parent_kind() const {
    // The innermost frame that has a kind wins, and plain frames are skipped. The kind returned
    // may be Unclassified.
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (it->kind) return it->kind;
    }
    return std::nullopt;
  }

  // Called only for items that open Children. Inside a classified section an item inherits the
  // parent's kind, except that a DraftFolder is always manuscript. At the top, the checks run in
  // order: type, template id, icon name, lower-cased title, then plain Folder. For example, a
  // top-level "Folder" titled "Settings" without an icon becomes PlaceSheets, while one titled
  // "Part One" becomes ManuscriptItems.
  BinderSection classify(const PendingItem& item) const {
    const auto parent = parent_kind();
    if (parent && *parent != BinderSection::Unclassified) {
      return item.type == "DraftFolder" ? BinderSection::ManuscriptItems : *parent;
    }
    if (item.type == "ResearchFolder") return BinderSection::Skipped;
    if (item.type == "DraftFolder") return BinderSection::ManuscriptItems;
    if (item.type == "TrashFolder") return BinderSection::Skipped;
    if (template_id_ && item.id == *template_id_) return BinderSection::Skipped;
    if (item.icon) {
      if (contains(*item.icon, "Characters")) return BinderSection::CharacterSheets;
      if (contains(*item.icon, "Locations") || contains(*item.icon, "Map")) return BinderSection::PlaceSheets;
      if (contains(*item.icon, "Front Matter")) return BinderSection::FrontMatter;
      if (contains(*item.icon, "Notes")) return BinderSection::Skipped;
    }
    const std::string lower = ascii_lower(item.title);
    if (lower == "notes" || lower == "trash" || lower == "research" || lower == "template sheets") {
      return BinderSection::Skipped;
    }
    if (lower == "places" || lower == "settings" || lower == "locations") return BinderSection::PlaceSheets;
    if (lower == "characters") return BinderSection::CharacterSheets;
    if (lower == "front matter") return BinderSection::FrontMatter;
    if (item.type == "Folder") return BinderSection::ManuscriptItems;
    return BinderSection::Unclassified;
  }

  ScrivenerItem make_item(const PendingItem& pending) {
    ScrivenerItem item;
    item.uuid = pending.id;
    item.title = trim_unicode_whitespace(pending.title);
    item.item_type = pending.type;
    // Content and synopsis go through the docs_ callbacks, which may charge the read budget and
    // return nothing once it is spent.
    item.content = docs_.text(pending.id);
    item.synopsis = docs_.synopsis(pending.id);
    // A folder is numbered when its Children opens, before its children, so sort_order follows
    // document pre-order across the whole binder.
    item.sort_order = next_sort_++;
    return item;
  }

  // ManuscriptItems, Skipped and Unclassified add nothing here. Front matter keeps only non-empty
  // texts.
  void add_sheet(BinderSection kind, const PendingItem& item) {
    if (kind == BinderSection::CharacterSheets) {
      project_.characters.push_back(
          parse_character_sheet(item.title, docs_.text(item.id).value_or(""), docs_.synopsis(item.id)));
    } else if (kind == BinderSection::PlaceSheets) {
      project_.places.push_back(parse_place_sheet(item.title, docs_.text(item.id).value_or("")));
    } else if (kind == BinderSection::FrontMatter) {
      auto text = docs_.text(item.id);
      if (text && !text->empty()) front_matter_.push_back(std::move(*text));
    }
  }

  void attach(ScrivenerItem item) {
    // With no open manuscript folder, the item goes to the project's top level.
    if (items_.empty()) {
      project_.items.push_back(std::move(item));
    } else {
      items_.back().children.push_back(std::move(item));
    }
  }

  void open_children() {
    if (!pending_) {
      frames_.push_back(Frame{});
      return;
    }
    // Moving the item out of pending_ keeps the BinderItem's end tag from also treating it as a
    // leaf.
    const PendingItem item = std::move(*pending_);
    pending_.reset();
    in_title_ = in_icon_ = false;
    const BinderSection kind = classify(item);
    // root_kind_ is the kind that leaves outside any classified frame take. It follows the most
    // recently opened top-level folder, or any folder while it is still Unclassified.
    if (depth_ == 1 || root_kind_ == BinderSection::Unclassified) root_kind_ = kind;
    Frame frame{kind, false};
    // The DraftFolder itself becomes no item, so its children attach at the top level. Every other
    // manuscript folder becomes an item that holds its children.
    if (kind == BinderSection::ManuscriptItems) {
      if (item.type != "DraftFolder") {
        items_.push_back(make_item(item));
        frame.holds_item = true;
      }
    } else if (item.type != "Folder") {
      add_sheet(kind, item);
    }
    // A frame is pushed even for Skipped items, so that their descendants inherit Skipped and are
    // dropped.
    frames_.push_back(frame);
  }

  void close_children() {
    // A stray closing Children with no open frame is ignored.
    if (frames_.empty()) return;
    const Frame frame = frames_.back();
    frames_.pop_back();
    // The folder is attached only once its Children closes, so it is complete when it joins its
    // parent folder or the top level.
    if (frame.holds_item && !items_.empty()) {
      ScrivenerItem done = std::move(items_.back());
      items_.pop_back();
      attach(std::move(done));
    }
  }

  void leaf(const PendingItem& item) {
    // Without any frame that has a kind, as for a top-level leaf, root_kind_ decides.
    const BinderSection kind = parent_kind().value_or(root_kind_);
    if (kind == BinderSection::ManuscriptItems) {
      attach(make_item(item));
    } else {
      add_sheet(kind, item);
    }
  }

  const ScrivenerDocuments& docs_;
  std::optional<std::string> template_id_;
  ScrivenerProject project_;
  std::vector<std::string> front_matter_;
  bool in_binder_ = false;
  bool in_title_ = false;
  bool in_icon_ = false;
  std::size_t depth_ = 0;
  std::optional<PendingItem> pending_;
  std::vector<Frame> frames_;
  std::vector<ScrivenerItem> items_;
  BinderSection root_kind_ = BinderSection::Unclassified;
  std::int32_t next_sort_ = 0;
};

// A plain substring search over the raw XML, done before the walk so that classify can skip the
// template folder wherever it stands. Only the first tag counts, entities in it are not decoded,
// and a missing or unclosed tag gives nullopt.
std::optional<std::string> template_folder_id(std::string_view xml) {
  constexpr std::string_view open = "<TemplateFolderUUID>";
  constexpr std::string_view close = "</TemplateFolderUUID>";
  const auto start = xml.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const auto from = start + open.size();
  const auto end = xml.find(close, from);
  if (end == std::string_view::npos) return std::nullopt;
  return trim_unicode_whitespace(xml.substr(from, end - from));
}

struct ReaderErrors {
  // Holds only the first error reported; later ones are dropped.
  std::string first;
};

// What is wrong with the project file, in our words: the reader's own texts are written for
// programmers ("... use XML_PARSE_HUGE option"). Its text follows ours only where we have no
// words of our own for the fault.
std::string describe_xml_error(const xmlError& error) {
  // The library's message is made valid UTF-8 and trimmed before it is shown or inspected.
  std::string library = trim_unicode_whitespace(to_valid_utf8(error.message != nullptr ? error.message : ""));
  const std::string where = "the project file is not valid at line " + std::to_string(error.line);
  switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
      return "the project file is empty";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
      if (error.str1 != nullptr) {
        return where + ": it uses the entity &" + text_prefix(to_valid_utf8(error.str1), 64) + "; which it never declares";
      }
      return where + ": it uses an entity which it never declares";
    case XML_ERR_INVALID_CHAR:
      return where + ": it holds a character that XML does not allow";
    case XML_ERR_INTERNAL_ERROR:
      // The rfind call with position 0 tests whether the message begins with this text.
      if (library.rfind("Excessive depth", 0) == 0) return where + ": its elements are nested more than 256 deep";
      break;
    default:
      break;
  }
  if (library.empty()) return where;
  return where + " (" + text_prefix(library, 200) + ")";
}

void record_error(void* data, xmlErrorPtr error) {
  auto* errors = static_cast<ReaderErrors*>(data);
  // Warnings, which rank below XML_ERR_ERROR, are ignored, and once an error is stored it is never
  // replaced.
  if (error == nullptr || error->level < XML_ERR_ERROR || !errors->first.empty()) return;
  errors->first = describe_xml_error(*error);
}

std::string system_error_text(int code) { return std::strerror(code); }

// Opens a file for reading only when it is a regular file. Opened without waiting, so that a pipe
// without a writer answers at once instead of holding the call up; reads of a regular file are
// never short for it. -1 with errno set otherwise (EINVAL for a pipe, device or socket).
int open_regular(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor from leaking into child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // st is zero-filled, so when fstat itself fails S_ISDIR is false and the call reports EINVAL.
    const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

// Reads at most `limit` bytes from `fd`, closing it; nothing on a read error (errno set).
std::optional<std::string> read_at_most(int fd, std::size_t limit) {
  std::string data;
  // A 64 KiB buffer on the stack; each read asks for no more than what remains of the limit.
  char buffer[65536];
  while (data.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - data.size());
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      // A read interrupted by a signal is retried rather than treated as failure.
      if (errno == EINTR) continue;
      // errno is saved across close so that the caller sees the read's error, not one from close.
      const int code = errno;
      ::close(fd);
      errno = code;
      return std::nullopt;
    }
    // End of file ends the loop before the limit; the descriptor is closed on every path.
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return data;
}

// A document or synopsis file, read within the budget when there is one.
std::optional<std::string> read_document_bytes(const fs::path& path, ScrivenerReadBudget* budget) {
  // Without a budget the file is read with read_file_bytes' default limit.
  if (budget == nullptr) return read_file_bytes(path);
  if (budget->exceeded()) return std::nullopt;
  // The limit lets one byte beyond the remaining budget be read, so an oversized file makes take
  // fail instead of passing truncated.
  auto bytes = read_file_bytes(path, budget->next_read_limit());
  if (!bytes || !budget->take(bytes->size())) return std::nullopt;
  return bytes;
}

constexpr std::string_view kProjectTooLarge =
    "This Scrivener project is too large to import: its documents together are larger than 256 MB.";

}  // namespace

// ---- Records -------------------------------------------------------------------------------------

ordered_json to_json(const ScrivenerItem& item) {
  ordered_json children = ordered_json::array();
  for (const auto& child : item.children) children.push_back(to_json(child));
  return ordered_json{{"uuid", item.uuid},
                      {"title", item.title},
                      {"itemType", item.item_type},
                      {"content", optional_json(item.content)},
                      {"synopsis", optional_json(item.synopsis)},
                      {"children", std::move(children)},
                      {"sortOrder", item.sort_order}};
}

ordered_json to_json(const ScrivenerCharacter& c) {
  return ordered_json{{"name", c.name},
                      {"synopsis", optional_json(c.synopsis)},
                      {"role", optional_json(c.role)},
                      {"goal", optional_json(c.goal)},
                      {"physicalDescription", optional_json(c.physical_description)},
                      {"personality", optional_json(c.personality)},
                      {"occupation", optional_json(c.occupation)},
                      {"habits", optional_json(c.habits)},
                      {"background", optional_json(c.background)},
                      {"internalConflicts", optional_json(c.internal_conflicts)},
                      {"externalConflicts", optional_json(c.external_conflicts)},
                      {"notes", optional_json(c.notes)},
                      {"age", optional_json(c.age)},
                      {"location", optional_json(c.location)}};
}

ordered_json to_json(const ScrivenerPlace& p) {
  return ordered_json{{"name", p.name},
                      {"fullName", optional_json(p.full_name)},
                      {"location", optional_json(p.location)},
                      {"roleInStory", optional_json(p.role_in_story)},
                      {"relatedCharacters", optional_json(p.related_characters)},
                      {"season", optional_json(p.season)},
                      {"uniqueFeatures", optional_json(p.unique_features)},
                      {"description", optional_json(p.description)},
                      {"sights", optional_json(p.sights)},
                      {"sounds", optional_json(p.sounds)},
                      {"smell", optional_json(p.smell)},
                      {"notes", optional_json(p.notes)}};
}

ordered_json to_json(const ScrivenerProject& project) {
  ordered_json items = ordered_json::array();
  for (const auto& item : project.items) items.push_back(to_json(item));
  ordered_json characters = ordered_json::array();
  for (const auto& c : project.characters) characters.push_back(to_json(c));
  ordered_json places = ordered_json::array();
  for (const auto& p : project.places) places.push_back(to_json(p));
  return ordered_json{{"title", project.title},
                      {"items", std::move(items)},
                      {"characters", std::move(characters)},
                      {"places", std::move(places)},
                      {"frontMatter", optional_json(project.front_matter)}};
}

// ---- Files ---------------------------------------------------------------------------------------

bool is_safe_document_id(std::string_view id) {
  // Allows 1 to 64 characters, each an ASCII letter, digit or '-'. Ids such as "..", "a/b" or ""
  // are rejected, so an id can never step out of its folder in a path.
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::optional<fs::path> resolve_document_file(const fs::path& docs_folder, const std::string& id, bool synopsis) {
  // The identifier is checked before it becomes part of any path.
  if (!is_safe_document_id(id)) return std::nullopt;
  // The two layouts are tried in order: Files/Data/<id>/content.rtf (or synopsis.txt), then
  // Files/Docs/<id>.rtf (or <id>_synopsis.txt).
  const fs::path candidates[] = {
      docs_folder / "Data" / id / (synopsis ? "synopsis.txt" : "content.rtf"),
      docs_folder / "Docs" / (id + (synopsis ? "_synopsis.txt" : ".rtf")),
  };
  // docs_folder is <project>/Files, so its parent is the chosen project folder.
  const fs::path project_folder = docs_folder.parent_path();
  for (const auto& candidate : candidates) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a regular file passes here; inside then checks
    // where it really leads.
    if (!fs::is_regular_file(candidate, ec)) continue;
    // A link that leads out of the chosen folder is not followed.
    if (!inside(project_folder, candidate)) continue;
    return candidate;
  }
  return std::nullopt;
}

// While at least kScrivenerReadLimit is left, the per-file cap applies. Otherwise the limit is
// left_+1: with left_ = 10 a 20-byte file reads 11 bytes, take(11) exceeds 10, and the budget is
// marked exceeded.
std::size_t ScrivenerReadBudget::next_read_limit() const {
  if (exceeded_) return 0;
  return left_ >= kScrivenerReadLimit ? kScrivenerReadLimit : static_cast<std::size_t>(left_ + 1);
}

bool ScrivenerReadBudget::take(std::size_t bytes) {
  // Exceeding is sticky: left_ drops to 0 and every later take fails.
  if (exceeded_ || bytes > left_) {
    exceeded_ = true;
    left_ = 0;
    return false;
  }
  left_ -= bytes;
  return true;
}

std::optional<std::string> read_file_bytes(const fs::path& path, std::size_t limit) {
  const int fd = open_regular(path);
  if (fd < 0) return std::nullopt;
  return read_at_most(fd, limit);
}

std::optional<std::string> read_synopsis(const fs::path& docs_folder, const std::string& id,
                                         ScrivenerReadBudget* budget) {
  const auto path = resolve_document_file(docs_folder, id, true);
  if (!path) return std::nullopt;
  const auto bytes = read_document_bytes(*path, budget);
  if (!bytes) return std::nullopt;
  // Bytes are decoded as UTF-8, else as Windows-1252, then trimmed. A missing file, failed read,
  // spent budget or empty text all give nullopt without any error.
  return non_empty(trim_unicode_whitespace(decode_text_bytes(*bytes)));
}

std::optional<std::string> rtf_to_text(const fs::path& docs_folder, const std::string& id,
                                       ScrivenerReadBudget* budget) {
  const auto path = resolve_document_file(docs_folder, id, false);
  if (!path) return std::nullopt;
  const auto bytes = read_document_bytes(*path, budget);
  if (!bytes) return std::nullopt;
  // rtf_bytes_to_text never fails, so only a missing file, failed read, spent budget or empty
  // result gives nullopt.
  return non_empty(rtf_bytes_to_text(*bytes));
}

ScrivenerDocuments folder_documents(const fs::path& folder, std::shared_ptr<ScrivenerReadBudget> budget) {
  const fs::path docs = folder / "Files";
  // Each callback holds its own copy of the path and of the shared_ptr, so the budget lives as
  // long as the callbacks. A null budget means unlimited reads.
  return ScrivenerDocuments{[docs, budget](const std::string& id) { return rtf_to_text(docs, id, budget.get()); },
                            [docs, budget](const std::string& id) { return read_synopsis(docs, id, budget.get()); }};
}

// ---- Sheets --------------------------------------------------------------------------------------

std::map<std::string, std::string> split_sheet_sections(std::string_view text,
                                                        const std::vector<std::string>& headings) {
  // at is where the heading starts and body is just past its colon. heading points into the static
  // heading lists, so it stays valid.
  struct Marker {
    std::size_t at;
    std::size_t body;
    const std::string* heading;
  };
  std::vector<Marker> markers;
  for (const auto& heading : headings) {
    const auto at = text.find(heading + ":");
    if (at != std::string_view::npos) markers.push_back({at, at + heading.size() + 1, &heading});
  }
  // stable_sort keeps the list order for headings found at the same position.
  std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.at < b.at; });
  std::map<std::string, std::string> sections;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    // Each body runs to the next heading's start. For example "Goal: win\nNotes: none" gives Goal
    // "win" and Notes "none".
    const std::size_t end = i + 1 < markers.size() ? markers[i + 1].at : text.size();
    // Two headings found at one place (one ending the other) leave the earlier one empty.
    const std::size_t from = std::min(markers[i].body, end);
    std::string body = trim_unicode_whitespace(text.substr(from, end - from));
    // Empty bodies are not stored, so section() reports them as absent.
    if (!body.empty()) sections.emplace(*markers[i].heading, std::move(body));
  }
  return sections;
}

ScrivenerCharacter parse_character_sheet(std::string_view title, std::string_view text,
                                         std::optional<std::string> synopsis) {
  const auto& headings = character_headings();
  const auto sections = split_sheet_sections(text, headings);
  ScrivenerCharacter c;
  c.name = trim_unicode_whitespace(title);
  c.synopsis = std::move(synopsis);
  c.role = section(sections, "Role in Story");
  c.goal = section(sections, "Goal");
  c.physical_description = section(sections, "Physical Description");
  c.personality = section(sections, "Personality");
  c.occupation = section(sections, "Occupation");
  c.habits = section(sections, "Habits/Mannerisms");
  c.background = section(sections, "Background");
  c.internal_conflicts = section(sections, "Internal Conflicts");
  c.external_conflicts = section(sections, "External Conflicts");
  c.notes = section(sections, "Notes");
  // The preamble is the text before the first heading; with no heading at all, age and location
  // stay unset.
  if (const auto marker = earliest_marker(text, headings)) {
    const auto lines = split_lines(text.substr(0, *marker));
    // The second line of the untrimmed preamble is read as "age • location". For example "Anna\n34
    // • Lisbon\nRole in Story: ..." gives age "34" and location "Lisbon". The placeholders "Age"
    // and "Location" are ignored, and parts after the second are unused.
    if (lines.size() >= 2 && contains(lines[1], "•")) {
      const auto parts = split_at(lines[1], "•");
      if (parts.size() >= 2) {
        std::string age = trim_unicode_whitespace(parts[0]);
        std::string location = trim_unicode_whitespace(parts[1]);
        if (!age.empty() && age != "Age") c.age = std::move(age);
        if (!location.empty() && location != "Location") c.location = std::move(location);
      }
    }
  }
  return c;
}

ScrivenerPlace parse_place_sheet(std::string_view title, std::string_view text) {
  const auto& headings = place_headings();
  const auto sections = split_sheet_sections(text, headings);
  ScrivenerPlace p;
  p.name = trim_unicode_whitespace(title);
  p.role_in_story = section(sections, "Role in Story");
  p.related_characters = section(sections, "Related Characters");
  p.season = section(sections, "Season");
  p.unique_features = section(sections, "Unique Features");
  p.description = section(sections, "Description");
  p.sights = section(sections, "Sights");
  p.sounds = section(sections, "Sounds");
  p.smell = section(sections, "Smell");
  p.notes = section(sections, "Notes");
  if (const auto marker = earliest_marker(text, headings)) {
    // Unlike the character sheet, the preamble is trimmed before splitting, so leading blank lines
    // do not shift the lines.
    const std::string preamble = trim_unicode_whitespace(text.substr(0, *marker));
    const auto lines = split_lines(preamble);
    // The first line is the full name unless it is a template placeholder. For example "Old
    // Mill\nNorth Valley\nDescription: ..." gives full_name "Old Mill" and location "North
    // Valley".
    if (!lines.empty() && !lines[0].empty() && lines[0] != "Setting Name" && lines[0] != "Character Name") {
      p.full_name = std::string(lines[0]);
    }
    if (lines.size() >= 2) {
      const std::string_view second = lines[1];
      // A second line that looks like the character template's "Age • Location" line is not taken
      // as a location.
      const bool template_line = contains(second, "•") && (contains(second, "Age") || contains(second, "Location"));
      if (!second.empty() && !template_line) p.location = std::string(second);
    }
  }
  return p;
}

// ---- The project file ----------------------------------------------------------------------------

Result<ScrivenerProject> walk_scrivx(std::string_view xml_text, std::string title, const ScrivenerDocuments& docs) {
  // The reader's global set-up is not safe to race: two projects may be read at once on the pool.
  static std::once_flag xml_ready;
  // xmlInitParser runs once per process, whichever thread reaches it first.
  std::call_once(xml_ready, [] { xmlInitParser(); });
  // The reader would call an empty text "extra content at the end".
  if (xml_text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return fail("XML parse error: the project file is empty");
  }
  // The template id is taken from the raw text before any reader exists, so it is known before the
  // first binder item.
  Walk walk(std::move(title), template_folder_id(xml_text), docs);
  // No network, no DTD loading or validation, no entity substitution: an entity declared in the
  // document is reported as a reference node and passed over, one that is not declared is an error.
  std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
      xmlReaderForMemory(xml_text.data(), static_cast<int>(xml_text.size()), nullptr, "UTF-8", XML_PARSE_NONET),
      &xmlFreeTextReader);
  // A null reader means libxml could not even set up the reading of the buffer.
  if (!reader) return fail("XML parse error: the project file could not be opened");
  ReaderErrors errors;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), &record_error, &errors);
  while (true) {
    // xmlTextReaderRead gives 1 for a node, 0 at the end of the document and a negative value on
    // error.
    const int step = xmlTextReaderRead(reader.get());
    if (step == 0) break;
    if (step < 0) {
      return fail("XML parse error: " +
                  (errors.first.empty() ? std::string("the project file is not valid XML") : errors.first));
    }
    const int type = xmlTextReaderNodeType(reader.get());
    if (type == XML_READER_TYPE_ELEMENT) {
      // The reader emits no end event for an empty element, so skipping its start keeps start and
      // end paired. A self-closing BinderItem or Children therefore leaves no trace.
      if (xmlTextReaderIsEmptyElement(reader.get()) == 1) continue;
      const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader.get()));
      if (name != nullptr) walk.start(name, reader.get());
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader.get()));
      if (name != nullptr) walk.end(name);
    } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_WHITESPACE ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
      const auto* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader.get()));
      if (value != nullptr) walk.text(value);
    }
  }
  // An error the reader recorded but read past still fails the whole import.
  if (!errors.first.empty()) return fail("XML parse error: " + errors.first);
  return walk.finish();
}

Result<ScrivenerProject> parse_scrivx(const fs::path& scrivx_path, const fs::path& folder, std::uint64_t read_limit) {
  // The project file is held to the chosen folder as the documents are: a link may not lead out.
  // A dangling link is left to the open below, which names the fault.
  std::error_code ec;
  // Only a link that resolves is checked here; a plain file, or a link that leads nowhere, goes on
  // to the open.
  if (fs::is_symlink(scrivx_path, ec) && fs::exists(scrivx_path, ec) && !inside(folder, scrivx_path)) {
    return fail("Cannot read .scrivx file: it is a link to a file outside the chosen folder");
  }
  const int fd = open_regular(scrivx_path);
  if (fd < 0) {
    const int code = errno;
    if (code == EINVAL) return fail("Cannot read .scrivx file: it is not an ordinary file");
    return fail("Cannot read .scrivx file: " + system_error_text(code));
  }
  // One byte past the cap is read so that a file exactly at the cap can be told apart from a
  // larger one.
  auto text = read_at_most(fd, kScrivenerReadLimit + 1);
  if (!text) return fail("Cannot read .scrivx file: " + system_error_text(errno));
  if (text->size() > kScrivenerReadLimit) return fail("Cannot read .scrivx file: file too large");
  // The XML is handed to the reader as UTF-8, so other encodings are refused here.
  if (utf8_error(*text)) return fail("Cannot read .scrivx file: it is not UTF-8 text");

  auto budget = std::make_shared<ScrivenerReadBudget>(read_limit);
  // The project file itself is charged to the budget first, leaving the rest for the documents.
  if (!budget->take(text->size())) return fail(std::string(kProjectTooLarge));
  std::string title = scrivx_path.stem().string();
  // The file name's stem becomes the title; an empty or non-UTF-8 stem gets the fixed fallback.
  if (title.empty() || utf8_error(title)) title = "Untitled Scrivener Project";
  auto project = walk_scrivx(*text, std::move(title), folder_documents(folder, budget));
  // Document reads past the budget only return nothing, so the walk may succeed; the spent budget
  // is what turns it into failure here.
  if (budget->exceeded()) return fail(std::string(kProjectTooLarge));
  return project;
}

Result<ScrivenerProject> parse_scrivener_project(const std::string& folder_path) {
  const fs::path folder(folder_path);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail("Not a directory: " + text_prefix(folder_path, 300));
  // The first .scrivx in the directory's iteration order is used, and that order is not specified.
  fs::directory_iterator it(folder, ec);
  if (ec) return fail("Cannot read folder: " + ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error while iterating ends the search, which then reports that no .scrivx file was found.
    if (ec) break;
    if (it->path().extension() == ".scrivx") return parse_scrivx(it->path(), folder);
  }
  return fail("No .scrivx file found in the selected folder");
}

}  // namespace tallowind::transfer
