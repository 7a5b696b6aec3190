// The move file's formats: manifest reading and writing, result records, times and names, and
// open_move_file's check of a file someone chose.

#include <gtest/gtest.h>

#include <chrono>

#include "move_fixtures.h"
#include "transfer/move_file.h"
#include "transfer/move_format.h"

namespace tallowind::transfer {
namespace {

using testing::TempFolder;
using testing::TestEntry;

// Each case in MoveManifest.ReadingRules changes this compact record in one place, so a refusal
// can only come from that one change.
constexpr const char* kValid =
    R"({"formatVersion":1,"appVersion":"1.2.3","schemaVersion":23,"createdAt":"2026-01-02T03:04:05+00:00",)"
    R"("platform":"linux","projects":2,"chapters":5,"characters":1,"fonts":0,"databaseBytes":4096})";

// Only the first occurrence of `from` is replaced, and it must be present: if find returns npos,
// std::string::replace throws std::out_of_range.
std::string with(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(MoveManifest, WritesTheTenKeysInOrderIndentedInTheFileAndCompactInAnswers) {
  MoveManifest m = testing::test_manifest();
  m.fonts = 2;
  m.database_bytes = 4096;
  // to_json writes all ten keys in a fixed order, with no spaces. Fields that test_manifest does
  // not set still appear: chapters and characters as 0, and platform as "linux".
  EXPECT_EQ(to_json(m).dump(),
            R"({"formatVersion":1,"appVersion":"9.9.9","schemaVersion":23,"createdAt":"2026-01-02T03:04:05+00:00",)"
            R"("platform":"linux","projects":1,"chapters":0,"characters":0,"fonts":2,"databaseBytes":4096})");
  const std::string file = manifest_file_text(m);
  // rfind(prefix, 0) == 0 tests that the text starts with the prefix. The file form opens with a
  // brace, then puts each key on its own line, indented two spaces.
  EXPECT_EQ(file.rfind("{\n  \"formatVersion\": 1,\n  \"appVersion\": \"9.9.9\",\n", 0), 0u) << file;
  // Parsing the indented file must give back a manifest whose compact JSON equals the original, so
  // no field is lost or changed in the round trip.
  auto back = parse_move_manifest(file);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(to_json(back.value()), to_json(m));
}

TEST(MoveManifest, ReadingRules) {
  const std::string valid = kValid;
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // The cases show the numeric ranges the reader enforces. formatVersion is an unsigned 32-bit
  // whole number: 0 passes, while -1, 1.0 and 4294967296 fail. schemaVersion is signed 32-bit: -5
  // passes, 2147483648 fails. databaseBytes is unsigned 64-bit. Unknown keys and trailing white
  // space are allowed. A repeated key, a second value, or an array that is not exactly ten
  // positional values is refused.
  const Case cases[] = {
      {"the record as written", valid, true},
      {"an extra key", with(valid, "\"fonts\"", "\"extra\":[1,{}],\"fonts\""), true},
      {"a line break after it", valid + "\n", true},
      {"a second value after it", valid + " {}", false},
      {"without databaseBytes", with(valid, ",\"databaseBytes\":4096", ""), false},
      {"a key given twice", with(valid, "\"fonts\":0", "\"fonts\":0,\"fonts\":0"), false},
      {"formatVersion 0", with(valid, "\"formatVersion\":1", "\"formatVersion\":0"), true},
      {"formatVersion 1.0", with(valid, "\"formatVersion\":1", "\"formatVersion\":1.0"), false},
      {"formatVersion negative", with(valid, "\"formatVersion\":1", "\"formatVersion\":-1"), false},
      {"formatVersion past 32 bits", with(valid, "\"formatVersion\":1", "\"formatVersion\":4294967296"), false},
      {"schemaVersion negative", with(valid, "\"schemaVersion\":23", "\"schemaVersion\":-5"), true},
      {"schemaVersion past 32 bits", with(valid, "\"schemaVersion\":23", "\"schemaVersion\":2147483648"), false},
      {"projects as text", with(valid, "\"projects\":2", "\"projects\":\"2\""), false},
      {"databaseBytes at the 64-bit top", with(valid, "4096", "18446744073709551615"), true},
      {"databaseBytes past 64 bits", with(valid, "4096", "18446744073709551616"), false},
      {"platform null", with(valid, "\"linux\"", "null"), false},
      {"the array form",
       R"([1,"1.2.3",23,"2026-01-02T03:04:05+00:00","windows",2,5,1,0,4096])", true},
      {"an array of nine", R"([1,"1.2.3",23,"2026-01-02T03:04:05+00:00","windows",2,5,1,0])", false},
      {"not JSON", "manifest", false},
      {"nested past any sense", std::string(100, '[') + std::string(100, ']'), false},
  };
  // Only acceptance is checked here; the error texts are covered by OpenMoveFile.
  for (const Case& c : cases) {
    auto parsed = parse_move_manifest(c.text);
    EXPECT_EQ(parsed.ok(), c.accepted) << c.name;
  }
}

TEST(MoveResult, OnlyOkIsRequiredAndEveryKeyIsWritten) {
  // The fields are given in the order ok, error, manifest, backup file name.
  MoveResult r{true, std::nullopt, testing::test_manifest(), "tallowind.db.before-move-20260102-030405"};
  EXPECT_EQ(to_json(r).dump().rfind(R"({"ok":true,"error":null,"manifest":{"formatVersion":1,)", 0), 0u);
  // Every key is written even when empty; the empty ones come out as null.
  EXPECT_EQ(to_json(MoveResult{}).dump(), R"({"ok":false,"error":null,"manifest":null,"backupFile":null})");
  auto only_ok = parse_move_result(R"({"ok":false})");
  ASSERT_TRUE(only_ok.ok());
  EXPECT_FALSE(only_ok.value().manifest.has_value());
  // A record without ok is refused, even if it has other keys.
  EXPECT_FALSE(parse_move_result(R"({"error":"x"})").ok());
  // A nested manifest is held to the full manifest rules, so a manifest with only formatVersion
  // makes the whole result fail to parse.
  EXPECT_FALSE(parse_move_result(R"({"ok":true,"manifest":{"formatVersion":1}})").ok());
}

TEST(MoveFormat, CreatedAtCarriesAFractionOnlyWhenThereIsOne) {
  using namespace std::chrono;
  // The base time is a whole second, and each case adds only a sub-second part.
  const sys_time<nanoseconds> base = sys_days{2026y / 1 / 2} + 3h + 4min + 56s;
  struct Case {
    nanoseconds fraction;
    const char* text;
  };
  // The fraction is left out when it is zero; otherwise it takes three, six or nine digits. For
  // example, 500ms gives .500, 1us gives .000001 and 1ns gives .000000001. The offset is always
  // +00:00.
  const Case cases[] = {
      {0ns, "2026-01-02T03:04:56+00:00"},
      {500ms, "2026-01-02T03:04:56.500+00:00"},
      {1us, "2026-01-02T03:04:56.000001+00:00"},
      {1ns, "2026-01-02T03:04:56.000000001+00:00"},
      {123456789ns, "2026-01-02T03:04:56.123456789+00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_created_at(base + c.fraction), c.text);
}

TEST(MoveFormat, PartialNamesAndTheLargeFileFlag) {
  struct Case {
    const char* dest;
    const char* partial;
  };
  // Following std::filesystem::path::stem, the partial name is the parent folder plus the stem
  // plus the move extension and ".partial". An existing extension such as .zip is dropped, a dot
  // in a folder name is ignored, and a name that starts with a dot is kept whole.
  const Case cases[] = {
      {"/d/All.tallowind-move", "/d/All.tallowind-move.partial"},
      {"/d/All.zip", "/d/All.tallowind-move.partial"},
      {"/d/All", "/d/All.tallowind-move.partial"},
      {"/d/dir.v2/All", "/d/dir.v2/All.tallowind-move.partial"},
      {"/d/.hidden", "/d/.hidden.tallowind-move.partial"},
  };
  for (const Case& c : cases) EXPECT_EQ(partial_path_for(c.dest).string(), c.partial) << c.dest;
  // 4,294,967,295 is the largest 32-bit value. ZIP reserves that value in its size fields to mean
  // that the real size is in the 64-bit extra field, so the flag starts there.
  EXPECT_FALSE(needs_zip64(4'294'967'294ULL));
  EXPECT_TRUE(needs_zip64(4'294'967'295ULL));
  // The unpacking limit of the database is 4 GiB itself, one more than the flag's threshold.
  static_assert(kMaxDatabaseBytes == 4'294'967'296ULL && kMaxFontBytes == 67'108'864ULL &&
                kMaxManifestBytes == 1'048'576ULL);
}

TEST(OpenMoveFile, EachFaultHasItsText) {
  TempFolder tmp;
  const std::string db = testing::database_bytes();
  const std::string manifest = manifest_file_text(testing::test_manifest());
  // A manifest padded with spaces to an exact size (white space after the value is allowed).
  auto padded = [&](std::size_t size) { return manifest + std::string(size - manifest.size(), ' '); };
  MoveManifest newer_format = testing::test_manifest();
  newer_format.format_version = 2;
  // Raising either the format (to 2) or the schema (to 24) gives the same message. The message
  // names the file's own app version, taken from test_manifest. Schema 23 is accepted.
  MoveManifest newer_schema = testing::test_manifest(24);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string expected;  // empty: accepted
  };
  // Each expected string is the exact text the user sees. The "no such file" and "a folder" texts
  // end with the system's error description.
  const std::vector<Case> cases = {
      {"a valid file", [&](auto& f) { testing::write_move_file(f, db); }, ""},
      {"no such file", [](auto&) {}, "Could not open the file: No such file or directory"},
      {"a text file", [](auto& f) { testing::write_bytes(f, "hello\n"); }, std::string(kNotMoveFileOrDamaged)},
      {"a folder", [](auto& f) { std::filesystem::create_directory(f); }, "Could not open the file: Is a directory"},
      {"a ZIP without a manifest", [&](auto& f) { testing::write_zip(f, {{"tallowind.db", db}}); },
       std::string(kNotMoveFile)},
      {"no database", [&](auto& f) { testing::write_zip(f, {{"manifest.json", manifest}}); },
       std::string(kNoDatabase)},
      {"a manifest of exactly the limit",
       [&](auto& f) { testing::write_zip(f, {{"manifest.json", padded(1'048'576)}, {"tallowind.db", db}}); }, ""},
      {"a manifest one byte over",
       [&](auto& f) { testing::write_zip(f, {{"manifest.json", padded(1'048'577)}, {"tallowind.db", db}}); },
       std::string(kTooLarge)},
      {"a manifest that is not one", [&](auto& f) { testing::write_zip(f, {{"manifest.json", "[]"}, {"tallowind.db", db}}); },
       std::string(kDamaged)},
      {"a newer format", [&](auto& f) { testing::write_move_file(f, db, {}, newer_format); },
       "This file was made by a newer version of Tallowind (9.9.9). Update Tallowind on this computer, then try again."},
      {"a newer schema", [&](auto& f) { testing::write_move_file(f, db, {}, newer_schema); },
       "This file was made by a newer version of Tallowind (9.9.9). Update Tallowind on this computer, then try again."},
      {"two manifests",
       [&](auto& f) { testing::write_zip(f, {{"manifest.json", manifest}, {"manifest.json", manifest}, {"tallowind.db", db}}); },
       std::string(kDamaged)},
      {"a manifest whose checksum fails",
       [&](auto& f) {
         // The manifest is written with deflate off, so its text sits in the archive byte for byte
         // and can be edited in place.
         testing::write_zip(f, {{"manifest.json", manifest, 0100644, false}, {"tallowind.db", db}});
         std::string bytes = testing::read_bytes(f);
         // XOR with 0x20 flips the case of the letter two bytes past the opening quote. The bytes
         // then no longer match the checksum recorded for the entry, and the expected text is
         // kDamaged.
         bytes[bytes.find("\"appVersion\"") + 2] ^= 0x20;  // stored, so the text is in the file as it is
         testing::write_bytes(f, bytes);
       },
       std::string(kDamaged)},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a file name of its own, so a file or folder left by one case cannot change
    // the outcome of the next.
    const auto file = tmp.path() / ("case" + std::to_string(n++) + ".tallowind-move");
    c.make(file);
    auto opened = open_move_file(file.string());
    if (c.expected.empty()) {
      EXPECT_TRUE(opened.ok()) << c.name << ": " << opened.error();
    } else {
      EXPECT_FALSE(opened.ok()) << c.name;
      // The error text is compared only when opening failed; an accepted file has already been
      // reported by the EXPECT above.
      if (!opened.ok()) {
        EXPECT_EQ(opened.error(), c.expected) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace tallowind::transfer
