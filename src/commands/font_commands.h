#pragma once
// Custom font files: the writer's own fonts for the editor, kept unchanged in the "fonts" folder of
// the data folder. The folder is the store: a font's file name is its identity and its family
// name is derived from the file name each time it is listed. These commands never touch the
// database and run on the worker pool.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/font_file_name.h"
#include "common/json_writer.h"
#include "common/result.h"

namespace tallowind::app {
struct AppState;
}

namespace tallowind::commands {

inline constexpr std::string_view kFontsFolderName = "fonts";
// The largest font file that is served, in bytes (32 MiB).
inline constexpr std::size_t kMaxFontBytes = 33'554'432;

// One entry of the font list.
struct CustomFont {
  std::string file_name;
  std::string family_name;
};

// The fonts folder, created with any missing parents when it does not exist.
Result<std::filesystem::path> fonts_dir(const app::AppState& state);

// The file-name rule of the fonts folder (common/font_file_name.h).
using tallowind::is_valid_font_file_name;

// The display name of a font file: its stem with every "-" and "_" made a space.
std::string font_family_name(std::string_view file_name);

// import_font: copies the file at `source_path` into the fonts folder under its own name,
// replacing a stored file of that name, and answers its family name. Only a regular file of at
// most kMaxFontBytes whose name passes is_valid_font_file_name and whose first bytes are a
// TrueType, OpenType, WOFF, WOFF2 or collection signature is taken.
Result<std::string> import_font(const app::AppState& state, const std::string& source_path);

// list_custom_fonts: the fonts in the folder, sorted by family name (byte order, stable).
Result<std::vector<CustomFont>> list_custom_fonts(const app::AppState& state);

// get_custom_font_data: the bytes of one font, at most kMaxFontBytes.
Result<std::string> get_custom_font_data(const app::AppState& state, const std::string& file_name);

// delete_custom_font: removes one font; a name that is not in the folder is not an error.
Status delete_custom_font(const app::AppState& state, const std::string& file_name);

// One entry as JSON: fileName, then familyName.
void write_json(JsonWriter& out, const CustomFont& font);

}  // namespace tallowind::commands
