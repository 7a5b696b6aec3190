#include "commands/font_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "app/app_state.h"
#include "common/text.h"

namespace tallowind::commands {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAccepted[] = {"ttf", "otf", "woff", "woff2"};
constexpr std::string_view kNoExtensionText =
    "Unsupported font format: the file name has no extension. Supported: .ttf, .otf, .woff2, .woff";
constexpr std::string_view kNotRegularFileText = "Font source is not a regular file";
constexpr std::string_view kNotAFontText = "File is not a TrueType, OpenType, WOFF or WOFF2 font";
// The first four bytes of every font kind the editor can load: TrueType (the version number
// 1.0, or 'true' on older Mac fonts), OpenType with CFF outlines, WOFF, WOFF2 and a collection.
// A file renamed to .ttf would otherwise be stored and chosen, and the editor would fall back to
// another face without a word.
constexpr std::string_view kFontSignatures[] = {std::string_view("\0\1\0\0", 4), "true", "OTTO", "wOFF", "wOF2",
                                                "ttcf"};
// An unknown extension is quoted up to this many characters.
constexpr std::size_t kQuotedExtensionChars = 20;

bool is_valid_text(std::string_view s) { return to_valid_utf8(s) == s; }

std::string ascii_lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The extension of a file name as lower-case text: the part after the last "." (a leading dot
// alone does not start one); empty when there is none or it is not valid text.
std::string lower_extension(const fs::path& name) {
  std::string ext = name.extension().native();
  if (!ext.empty()) ext.erase(0, 1);
  if (!is_valid_text(ext)) return {};
  return ascii_lower(std::move(ext));
}

bool accepted_extension(std::string_view ext) {
  return std::find(std::begin(kAccepted), std::end(kAccepted), ext) != std::end(kAccepted);
}

// Whether the file begins like a font; a file that cannot be read does not.
bool begins_like_a_font(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  if (!in.read(head, sizeof head)) return false;
  const std::string_view first(head, sizeof head);
  return std::find(std::begin(kFontSignatures), std::end(kFontSignatures), first) != std::end(kFontSignatures);
}

std::string errno_text(int err) { return std::system_category().message(err); }

// A name in the fonts folder that the listing never shows (its extension is not a font's).
std::string temporary_name() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string name = ".import-";
  for (int i = 0; i < 4; ++i) {
    auto v = random();
    for (int k = 0; k < 8; ++k, v >>= 4) name.push_back(kHex[v & 0xF]);
  }
  return name + ".tmp";
}

}  // namespace

Result<fs::path> fonts_dir(const app::AppState& state) {
  if (!state.data_dir) return fail("Failed to resolve app data dir: " + state.data_dir.error());
  fs::path dir = state.data_dir.value() / kFontsFolderName;
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    ec.clear();
    fs::create_directories(dir, ec);
    if (ec) return fail("Failed to create fonts dir: " + ec.message());
  }
  return dir;
}

std::string font_family_name(std::string_view file_name) {
  std::string stem = fs::path(std::string(file_name)).stem().native();
  if (stem.empty() || !is_valid_text(stem)) return "Custom Font";
  std::replace(stem.begin(), stem.end(), '-', ' ');
  std::replace(stem.begin(), stem.end(), '_', ' ');
  return stem;
}

Result<std::string> import_font(const app::AppState& state, const std::string& source_path) {
  std::error_code ec;
  const fs::path source{std::string(source_path)};
  // A path holding NUL names no file the system can open.
  if (source_path.empty() || source_path.find('\0') != std::string::npos || !fs::exists(source, ec)) {
    return fail("Font file does not exist");
  }
  std::string raw_ext = source.extension().native();
  if (!raw_ext.empty()) raw_ext.erase(0, 1);
  if (raw_ext.empty()) return fail(std::string(kNoExtensionText));
  if (!accepted_extension(lower_extension(source))) {
    return fail("Unsupported font format '." + text_prefix(ascii_lower(raw_ext), kQuotedExtensionChars) +
                "'. Supported: .ttf, .otf, .woff2, .woff");
  }
  const std::string name = source.filename().native();
  if (name.empty() || !is_valid_text(name)) return fail("Invalid filename");
  // A name the other font commands refuse could be stored but never listed, read or removed.
  if (!is_valid_font_file_name(name)) return fail("Not a font file name");
  // A folder, a pipe or a device is no font (and reading a pipe could wait for ever).
  if (!fs::is_regular_file(source, ec)) return fail(std::string(kNotRegularFileText));
  // Nothing larger than the read limit is taken in: it could never be served.
  const std::uintmax_t size = fs::file_size(source, ec);
  if (ec) return fail("Failed to copy font: " + ec.message());
  if (size > kMaxFontBytes) return fail("Font file is too large");
  if (!begins_like_a_font(source)) return fail(std::string(kNotAFontText));

  auto dir = fonts_dir(state);
  if (!dir) return fail(dir.error());
  const fs::path target = dir.value() / name;

  // Importing the stored file itself keeps it as it is.
  if (fs::equivalent(source, target, ec)) return font_family_name(name);

  // Copy beside the target, then rename over it: a failed copy never leaves a cut-off font, and a
  // reader sees either the old file or the new one.
  const fs::path temp = dir.value() / temporary_name();
  ec.clear();
  fs::copy_file(source, temp, fs::copy_options::none, ec);
  // The source may have grown since it was measured.
  bool too_large = false;
  if (!ec) too_large = fs::file_size(temp, ec) > kMaxFontBytes;
  if (!ec && !too_large) fs::rename(temp, target, ec);
  if (ec || too_large) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    if (too_large) return fail("Font file is too large");
    return fail("Failed to copy font: " + ec.message());
  }
  return font_family_name(name);
}

Result<std::vector<CustomFont>> list_custom_fonts(const app::AppState& state) {
  auto dir = fonts_dir(state);
  if (!dir) return fail(dir.error());
  std::vector<CustomFont> fonts;
  std::error_code ec;
  for (fs::directory_iterator it(dir.value(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;  // follows links
    const fs::path name = it->path().filename();
    if (!accepted_extension(lower_extension(name))) continue;
    const std::string text = to_valid_utf8(name.native());
    if (!is_valid_font_file_name(text)) continue;
    fonts.push_back({text, font_family_name(text)});
  }
  if (ec) return fail(ec.message());
  std::stable_sort(fonts.begin(), fonts.end(),
                   [](const CustomFont& a, const CustomFont& b) { return a.family_name < b.family_name; });
  return fonts;
}

Result<std::string> get_custom_font_data(const app::AppState& state, const std::string& file_name) {
  auto dir = fonts_dir(state);
  if (!dir) return fail(dir.error());
  const auto name = is_valid_font_file_name(file_name);
  if (!name) return fail("Not a font file name");

  const fs::path path = dir.value() / *name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("Font file not found");
  std::string bytes;
  char buf[65536];
  int read_error = 0;
  // Never more than one byte past the limit.
  while (bytes.size() <= kMaxFontBytes) {
    const std::size_t want = std::min(sizeof buf, kMaxFontBytes + 1 - bytes.size());
    const ssize_t got = ::read(fd, buf, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      read_error = errno;
      break;
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (read_error != 0) return fail("Failed to read font: " + errno_text(read_error));
  if (bytes.size() > kMaxFontBytes) return fail("Font file is too large");
  return bytes;
}

Status delete_custom_font(const app::AppState& state, const std::string& file_name) {
  auto dir = fonts_dir(state);
  if (!dir) return fail(dir.error());
  const auto name = is_valid_font_file_name(file_name);
  if (!name) return fail("Not a font file name");
  const fs::path path = dir.value() / *name;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    if (::unlink(path.c_str()) != 0) return fail("Failed to delete font: " + errno_text(errno));
  }
  return {};
}

void write_json(JsonWriter& out, const CustomFont& font) {
  out.begin_object();
  out.field("fileName", font.file_name);
  out.field("familyName", font.family_name);
  out.end_object();
}

}  // namespace tallowind::commands
