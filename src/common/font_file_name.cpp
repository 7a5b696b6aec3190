#include "common/font_file_name.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/text.h"

namespace tallowind {

namespace {

constexpr std::string_view kAccepted[] = {"ttf", "otf", "woff", "woff2"};

// The part after the last "." (a leading dot alone does not start one) in lower case; empty when
// there is none or it is not valid text.
std::string lower_extension(std::string_view name) {
  std::string ext = std::filesystem::path(std::string(name)).extension().native();
  if (!ext.empty()) ext.erase(0, 1);
  if (to_valid_utf8(ext) != ext) return {};
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

std::optional<std::string> is_valid_font_file_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // A NUL would cut the name short where it becomes a path.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return std::nullopt;
  if (name.find("..") != std::string_view::npos) return std::nullopt;
  // With no separator left, the only names that are not one plain component are "." and "..".
  if (name == ".") return std::nullopt;
  const std::string ext = lower_extension(name);
  if (std::find(std::begin(kAccepted), std::end(kAccepted), ext) == std::end(kAccepted)) return std::nullopt;
  return std::string(name);
}

}  // namespace tallowind
