/*
 * Tests the custom font commands against a temporary app data folder. The name check and the
 * family name derivation are tested as pure functions. Import, listing, reading and deletion are
 * tested through an AppState whose data path lies inside a TempFolder. The fixture's source helper
 * writes candidate files under a src folder outside the data folder, and listed flattens
 * list_custom_fonts into "file|family" strings so a whole listing compares in one check. Error
 * checks compare whole message strings, so a change to any command's wording must be matched here.
 */
#include "commands/font_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app_state.h"
#include "storage_fixtures.h"

namespace tallowind::commands {
namespace {

namespace fs = std::filesystem;
using tallowind::testing::TempFolder;

// Binary mode writes embedded NULs and high bytes unchanged, and the stream closes when out leaves
// scope, before any later read of the file.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Reads every byte with no newline translation, so the result compares exactly with what
// write_file or a command stored.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An accepted name must come back unchanged, so the check never normalises case or spacing; a
// refused name is an empty optional.
TEST(FontFileName, CheckTable) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The extension match ignores case (.TTF, .Woff2) and only the last dot counts, so a.b.ttf
  // passes while x.ttf.bak fails. Separators of either kind, a drive-style colon, a doubled dot
  // and an embedded NUL are all refused. The std::string(ptr, 6) form keeps the NUL inside the
  // string instead of ending it there.
  const Case cases[] = {
      {"a.ttf", true},
      {"My_Font-Bold.TTF", true},
      {"x.Woff2", true},
      {"x.otf", true},
      {"x.woff", true},
      {"a.b.ttf", true},
      {"with space.ttf", true},
      {"", false},
      {"x", false},
      {"x.txt", false},
      {"x.ttf.bak", false},
      {".ttf", false},  // a leading dot starts no extension
      {".", false},
      {"..", false},
      {"a..b.ttf", false},
      {"../x.ttf", false},
      {"x/y.ttf", false},
      {"/x.ttf", false},
      {"x\\y.ttf", false},
      {"C:x.ttf", false},
      {std::string("x\0.ttf", 6), false},
      {std::string("x.ttf\0", 6), false},
  };
  for (const Case& c : cases) {
    const auto checked = is_valid_font_file_name(c.name);
    EXPECT_EQ(checked.has_value(), c.valid) << c.name;
    if (checked) {
      EXPECT_EQ(*checked, c.name);
    }
  }
}

// Each '-' and '_' becomes one space (a--b gives two spaces), only the last extension is dropped,
// and outer spaces are kept. A bare .ttf has no extension to drop and stays whole, and a name of
// raw high bytes falls back to Custom Font.
TEST(FontFileName, FamilyNameTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"My_Font-Bold.ttf", "My Font Bold"},
      {"Merri-weather_Bold.TTF", "Merri weather Bold"},
      {"a--b.otf", "a  b"},
      {"a.b.ttf", "a.b"},
      {" Lead .ttf", " Lead "},
      {".ttf", ".ttf"},
      {"\xff\xfe.ttf", "Custom Font"},
  };
  for (const auto& [file, family] : cases) EXPECT_EQ(font_family_name(file), family) << file;
}

class FontCommands : public ::testing::Test {
 protected:
  fs::path fonts() const { return tmp.path() / "data" / "fonts"; }
  // A source file; by default it begins like an OpenType font, as import_font wants.
  fs::path source(const std::string& name, const std::string& bytes = "OTTO font bytes") {
    fs::create_directories(tmp.path() / "src");
    const fs::path p = tmp.path() / "src" / name;
    write_file(p, bytes);
    return p;
  }
  // A failed listing is recorded as a test failure and yields an empty vector, so a caller
  // comparing with an empty list still sees the error text.
  std::vector<std::string> listed() {
    auto list = list_custom_fonts(state);
    EXPECT_TRUE(list.ok()) << list.error();
    std::vector<std::string> out;
    if (list.ok()) {
      for (const auto& f : list.value()) out.push_back(f.file_name + "|" + f.family_name);
    }
    return out;
  }

  // tmp is declared before state so it is constructed first and state's initialiser can take its
  // path; reversing the two would hand state a folder not yet built.
  TempFolder tmp;
  app::AppState state{app::app_config(), tmp.path() / "data"};
};

// One name through its whole life: import returns the same family name the listing shows, and the
// stored bytes read back verbatim. The wOFF prefix is only there to pass import's check on the
// file's first bytes.
TEST_F(FontCommands, ImportListReadDelete) {
  const fs::path src = source("Merri-weather_Bold.TTF", "wOFFfirst");
  EXPECT_EQ(import_font(state, src.string()).value(), "Merri weather Bold");
  EXPECT_EQ(listed(), std::vector<std::string>{"Merri-weather_Bold.TTF|Merri weather Bold"});
  EXPECT_EQ(get_custom_font_data(state, "Merri-weather_Bold.TTF").value(), "wOFFfirst");

  // Importing the same name again replaces the stored file.
  write_file(src, "wOFFsecond");
  // ASSERT stops the test if the second import fails, since the reads below would otherwise see
  // the first content and mislead.
  ASSERT_TRUE(import_font(state, src.string()).ok());
  EXPECT_EQ(listed().size(), 1u);
  EXPECT_EQ(get_custom_font_data(state, "Merri-weather_Bold.TTF").value(), "wOFFsecond");

  EXPECT_TRUE(delete_custom_font(state, "Merri-weather_Bold.TTF").ok());
  EXPECT_TRUE(listed().empty());
  // Deletion is idempotent: a second delete of a gone name succeeds, while reading that name
  // reports not found.
  EXPECT_TRUE(delete_custom_font(state, "Merri-weather_Bold.TTF").ok()) << "a missing name is not an error";
  EXPECT_EQ(get_custom_font_data(state, "Merri-weather_Bold.TTF").error(), "Font file not found");
}

// The source path here is the stored file itself, so a copy onto itself must not truncate it; the
// bytes survive and the family name still comes back.
TEST_F(FontCommands, ImportingTheStoredFileItselfKeepsIt) {
  ASSERT_TRUE(import_font(state, source("Keep.otf", "OTTOprecious").string()).ok());
  EXPECT_EQ(import_font(state, (fonts() / "Keep.otf").string()).value(), "Keep");
  EXPECT_EQ(read_file(fonts() / "Keep.otf"), "OTTOprecious");
}

// The order of checks shows in the table: the empty path fails as missing although it has no
// extension, so existence is checked first. The src folder exists and has no extension, so it
// fails on the extension before any file type check.
TEST_F(FontCommands, ImportErrorsTable) {
  source("notes.txt");
  source(".ttf");
  source("Font.ttf");
  struct Case {
    std::string path;
    std::string error;
  };
  const std::string src = (tmp.path() / "src").string();
  const Case cases[] = {
      {src + "/missing.ttf", "Font file does not exist"},
      {"", "Font file does not exist"},
      {src + "/notes.txt", "Unsupported font format '.txt'. Supported: .ttf, .otf, .woff2, .woff"},
      {src + "/.ttf", "Unsupported font format: the file name has no extension. Supported: .ttf, .otf, .woff2, .woff"},
      {src, "Unsupported font format: the file name has no extension. Supported: .ttf, .otf, .woff2, .woff"},
      // A NUL would cut the path short at the system call and name another file.
      {src + "/Font.ttf" + std::string(1, '\0') + ".ttf", "Font file does not exist"},
  };
  // listed afterwards confirms that no refusal stored anything.
  for (const Case& c : cases) EXPECT_EQ(import_font(state, c.path).error(), c.error) << c.path;
  EXPECT_TRUE(listed().empty());
}

// Dir.ttf is stored first so the refused import has an old font to harm; afterwards the folder
// must hold exactly that file, with no temporary copy beside it.
TEST_F(FontCommands, ImportFailureLeavesNoTemporaryFileAndKeepsTheOldFont) {
  ASSERT_TRUE(import_font(state, source("Dir.ttf", "trueold").string()).ok());
  // A folder with a font's name is no font.
  fs::create_directories(tmp.path() / "other" / "Dir.ttf");
  const auto result = import_font(state, (tmp.path() / "other" / "Dir.ttf").string());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Font source is not a regular file");
  EXPECT_EQ(read_file(fonts() / "Dir.ttf"), "trueold");
  std::vector<std::string> names;
  // A raw directory_iterator is used because listed would hide a leftover temporary whose name is
  // no font name.
  for (const auto& e : fs::directory_iterator(fonts())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Dir.ttf"});
}

// The fonts folder gets every kind of entry the listing must judge: fonts, a wrong extension, a
// hidden temporary, a folder named like a font, a refused name, a symlink and a dangling symlink.
// Only regular files with accepted names survive, links followed and contents unchecked, sorted by
// family name bytes. Uppercase Linked and Zeta therefore sort before lowercase alpha and notes.
TEST_F(FontCommands, ListingFiltersAndSortsByFamilyBytes) {
  EXPECT_TRUE(listed().empty()) << "a missing folder is created and lists nothing";
  EXPECT_TRUE(fs::is_directory(fonts()));
  write_file(fonts() / "alpha.ttf", "a");
  write_file(fonts() / "Zeta.woff2", "z");
  write_file(fonts() / "notes.ttf", "plain text is listed like any font");
  write_file(fonts() / "readme.txt", "");
  write_file(fonts() / ".import-1234.tmp", "");
  fs::create_directories(fonts() / "x.ttf");
  // A name the commands refuse: never imported, and never listed when it is there all the same.
  EXPECT_EQ(import_font(state, source("a..b.ttf").string()).error(), "Not a font file name");
  write_file(fonts() / "a..b.ttf", "planted");
  fs::create_symlink(fonts() / "alpha.ttf", fonts() / "Linked.otf");
  // Broken.otf points at a file that never exists; it is dropped and the listing as a whole still
  // succeeds.
  fs::create_symlink(fonts() / "gone.ttf", fonts() / "Broken.otf");
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"Linked.otf|Linked", "Zeta.woff2|Zeta", "alpha.ttf|alpha", "notes.ttf|notes"}));
  EXPECT_EQ(get_custom_font_data(state, "a..b.ttf").error(), "Not a font file name");
  EXPECT_EQ(delete_custom_font(state, "a..b.ttf").error(), "Not a font file name");
  EXPECT_TRUE(fs::exists(fonts() / "a..b.ttf"));

  // Equal family names keep the order the folder gives.
  TempFolder other;
  // Two files with the same family name: the sort must keep enumeration order, which the test
  // reads from the file system rather than assumes.
  app::AppState second{app::app_config(), other.path()};
  fs::create_directories(other.path() / "fonts");
  write_file(other.path() / "fonts" / "My-Font.ttf", "");
  write_file(other.path() / "fonts" / "My_Font.otf", "");
  std::vector<std::string> enumerated;
  for (const auto& e : fs::directory_iterator(other.path() / "fonts")) enumerated.push_back(e.path().filename());
  auto list = list_custom_fonts(second);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list.value().size(), 2u);
  EXPECT_EQ(list.value()[0].file_name, enumerated[0]);
  EXPECT_EQ(list.value()[0].family_name, "My Font");
  EXPECT_EQ(list.value()[1].family_name, "My Font");
  // to_json writes fileName before familyName in each object and keeps the listing's order.
  EXPECT_EQ(to_json(list.value()).dump(), R"([{"fileName":")" + enumerated[0] +
                                              R"(","familyName":"My Font"},{"fileName":")" + enumerated[1] +
                                              R"(","familyName":"My Font"}])");
}

// resize_file grows the files without writing their contents. The limit is inclusive: exactly
// kMaxFontBytes is served, and one byte more is refused.
TEST_F(FontCommands, ReadLimitIsExactly32MiB) {
  fs::create_directories(fonts());
  {
    // Each temporary stream creates an empty file and closes it at the end of its statement,
    // before resize_file runs.
    std::ofstream(fonts() / "Exact.ttf");
    std::ofstream(fonts() / "Over.ttf");
  }
  fs::resize_file(fonts() / "Exact.ttf", kMaxFontBytes);
  fs::resize_file(fonts() / "Over.ttf", kMaxFontBytes + 1);
  auto exact = get_custom_font_data(state, "Exact.ttf");
  ASSERT_TRUE(exact.ok()) << exact.error();
  EXPECT_EQ(exact.value().size(), kMaxFontBytes);
  EXPECT_EQ(get_custom_font_data(state, "Over.ttf").error(), "Font file is too large");
}

// Each bad name gets the same refusal from read and delete, and secret.ttf one level above the
// fonts folder must survive the ../ attempt. Folder.ttf passes the name check, so it reaches the
// file system and the system's message is passed on.
TEST_F(FontCommands, NameAndFolderErrorsTable) {
  fs::create_directories(fonts() / "Folder.ttf");
  write_file(fonts() / "Folder.ttf" / "inside", "");
  write_file(tmp.path() / "data" / "secret.ttf", "outside the fonts folder");
  struct Case {
    std::string name;
    std::string read_error;
    std::string delete_error;
  };
  const Case cases[] = {
      {"../secret.ttf", "Not a font file name", "Not a font file name"},
      {"x/y.ttf", "Not a font file name", "Not a font file name"},
      {"C:x.ttf", "Not a font file name", "Not a font file name"},
      {std::string("secret\0.ttf", 11), "Not a font file name", "Not a font file name"},
      {"notes.txt", "Not a font file name", "Not a font file name"},
      {"Folder.ttf", "Failed to read font: Is a directory", "Failed to delete font: Is a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_custom_font_data(state, c.name).error(), c.read_error) << c.name;
    EXPECT_EQ(delete_custom_font(state, c.name).error(), c.delete_error) << c.name;
  }
  EXPECT_TRUE(fs::exists(tmp.path() / "data" / "secret.ttf"));

  // The folder cannot be had: every command says so before looking at its argument.
  app::AppState unknown{app::app_config(), fail("unknown path")};
  // The resolve failure comes before the argument is judged, so ../bad gets the same message as
  // the listing.
  EXPECT_EQ(list_custom_fonts(unknown).error(), "Failed to resolve app data dir: unknown path");
  EXPECT_EQ(get_custom_font_data(unknown, "../bad").error(), "Failed to resolve app data dir: unknown path");
  write_file(tmp.path() / "file", "");
  // The data path here is a plain file, so creating the fonts folder under it fails. Delete and
  // import both create the folder first and report that failure with the system's not_a_directory
  // message.
  app::AppState blocked{app::app_config(), tmp.path() / "file"};
  EXPECT_EQ(delete_custom_font(blocked, "a.ttf").error(),
            "Failed to create fonts dir: " + std::make_error_code(std::errc::not_a_directory).message());
  EXPECT_EQ(import_font(blocked, source("Ok.ttf").string()).error(),
            "Failed to create fonts dir: " + std::make_error_code(std::errc::not_a_directory).message());
}

}  // namespace
}  // namespace tallowind::commands
