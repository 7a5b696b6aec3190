// What import_font takes in: only a regular file with a name every font command accepts, no
// larger than the read limit, that begins like a font; each refusal says what is wrong and stores
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <vector>

#include "app/app_config.h"
#include "app/app_state.h"
#include "commands/font_commands.h"
#include "storage_fixtures.h"

namespace tallowind::commands {
namespace {

namespace fs = std::filesystem;
using tallowind::testing::TempFolder;

// Sources live under src, outside the data folder, so stored() sees only what import_font put in
// the fonts folder.
class FontImportChecks : public ::testing::Test {
 protected:
  // Each source starts with wOF2, an accepted font start. resize_file then cuts it or pads it with
  // zeros to size; the default 10 bytes keeps the first four, so only the name, the file type or
  // the size can cause a refusal.
  fs::path source(const std::string& name, std::uintmax_t size = 10) {
    fs::create_directories(tmp.path() / "src");
    const fs::path p = tmp.path() / "src" / name;
    // The temporary stream closes at the end of this statement, so resize_file sees the written
    // bytes.
    std::ofstream(p, std::ios::binary) << "wOF2 font bytes";
    fs::resize_file(p, size);
    return p;
  }
  // Everything in the fonts folder, hidden files included.
  std::vector<std::string> stored() {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload gives an empty list when the fonts folder was never made, instead of
    // throwing, so a refusal made before the folder exists still reads as nothing stored.
    for (const auto& e : fs::directory_iterator(tmp.path() / "data" / kFontsFolderName, ec)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  TempFolder tmp;
  app::AppState state{app::app_config(), tmp.path() / "data"};
};

TEST_F(FontImportChecks, RefusalsSayWhatIsWrongAndStoreNothing) {
  fs::create_directories(tmp.path() / "src" / "Folder.ttf");
  // mkfifo makes a named pipe: it exists and has a font name but is not a regular file.
  ASSERT_EQ(mkfifo((tmp.path() / "src" / "Pipe.ttf").c_str(), 0600), 0);
  struct Case {
    const char* name;
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {"two dots in the name", source("My..Font.ttf"), "Not a font file name"},
      {"colon in the name", source("colon:name.ttf"), "Not a font file name"},
      {"backslash in the name", source("back\\slash.ttf"), "Not a font file name"},
      {"no extension", source("Font"), "Unsupported font format: the file name has no extension. Supported: .ttf, "
                                       ".otf, .woff2, .woff"},
      {"name ending in a dot", source("Font."), "Unsupported font format: the file name has no extension. "
                                                "Supported: .ttf, .otf, .woff2, .woff"},
      {"long unknown extension quoted short", source("Font." + std::string(200, 'x')),
       "Unsupported font format '." + std::string(20, 'x') + "\xE2\x80\xA6'. Supported: .ttf, .otf, .woff2, .woff"},
      {"a folder", tmp.path() / "src" / "Folder.ttf", "Font source is not a regular file"},
      {"a pipe", tmp.path() / "src" / "Pipe.ttf", "Font source is not a regular file"},
      {"over the read limit", source("Big.ttf", kMaxFontBytes + 1), "Font file is too large"},
      {"40 MB", source("Huge.woff2", 40'000'000), "Font file is too large"},
  };
  for (const Case& c : cases) {
    const auto result = import_font(state, c.path.string());
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    // Checking after every case ties any leftover file to the case that left it.
    EXPECT_TRUE(stored().empty()) << c.name;
  }
}

TEST_F(FontImportChecks, OnlyAFileThatBeginsLikeAFontIsTaken) {
  struct Case {
    const char* name;
    std::string bytes;
    bool taken;
  };
  // Literals not wrapped in std::string(ptr, n) end at their first NUL, so "OTTO\0\x0b" stores
  // only OTTO and "true\0\x0c" only true; these are still taken, so the first four bytes decide.
  // The refused cases are empty, cut short, in the wrong case, shifted by a space, or in another
  // format.
  const Case cases[] = {
      {"TrueType.ttf", std::string("\0\1\0\0\0\x10\0\x80", 8), true},
      {"OldMacTrueType.ttf", "true\0\x0c", true},
      {"OpenTypeCff.otf", "OTTO\0\x0b", true},
      {"Web.woff", "wOFF\0\1\0\0", true},
      {"Web2.woff2", "wOF2OTTO", true},
      {"Collection.ttf", "ttcf\0\1\0\0", true},
      {"broken.ttf", "A text file renamed to look like a font.\n", false},
      {"Empty.ttf", "", false},
      {"Short.otf", "OTT", false},
      {"LowerCase.otf", "otto\0\x0b", false},
      {"NotAtTheStart.otf", " OTTO", false},
      {"TrueTypeCutShort.ttf", std::string("\0\1\0", 3), false},
      {"Image.woff", "\x89PNG\r\n\x1a\n", false},
      {"Archive.woff2", "PK\x03\x04", false},
  };
  std::vector<std::string> taken;
  for (const Case& c : cases) {
    const fs::path path = tmp.path() / "src" / c.name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << c.bytes;
    const auto result = import_font(state, path.string());
    EXPECT_EQ(result.ok(), c.taken) << c.name;
    if (c.taken) taken.push_back(c.name);
    if (!result.ok()) EXPECT_EQ(result.error(), "File is not a TrueType, OpenType, WOFF or WOFF2 font") << c.name;
  }
  // Both lists are sorted because the directory's order is not fixed; the stored names must equal
  // exactly the taken files.
  auto names = stored();
  std::sort(names.begin(), names.end());
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(names, taken) << "refused files leave nothing behind";
}

// The limit is inclusive on import as on read: zero padding after the wOF2 start gives a file of
// exactly kMaxFontBytes.
TEST_F(FontImportChecks, AFileExactlyAtTheLimitIsTakenAndServed) {
  ASSERT_TRUE(import_font(state, source("Exact.ttf", kMaxFontBytes).string()).ok());
  EXPECT_EQ(get_custom_font_data(state, "Exact.ttf").value().size(), kMaxFontBytes);
}

// A folder named Taken.ttf that holds a child cannot be replaced. The refusal starts with the copy
// prefix and the folder stays the only entry, so the temporary copy was removed after the failure.
TEST_F(FontImportChecks, AFailedRenameLeavesNoTemporaryFile) {
  // A folder of the same name in the fonts folder cannot be replaced by the copy.
  fs::create_directories(tmp.path() / "data" / kFontsFolderName / "Taken.ttf" / "inside");
  const auto result = import_font(state, source("Taken.ttf").string());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("Failed to copy font: ", 0), 0u) << result.error();
  EXPECT_EQ(stored(), std::vector<std::string>{"Taken.ttf"});
}

}  // namespace
}  // namespace tallowind::commands
