#pragma once
// The file-name rule for the writer's custom fonts, shared by the font commands and by move files,
// which carry the fonts folder to another computer.

#include <optional>
#include <string>
#include <string_view>

namespace tallowind {

// The name when it may name a font in the fonts folder: one plain name without "/", "\", ":",
// "..", or NUL, ending in .ttf, .otf, .woff or .woff2 (any letter case); otherwise nothing.
std::optional<std::string> is_valid_font_file_name(std::string_view name);

}  // namespace tallowind
