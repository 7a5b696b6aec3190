// A populated data folder exported through the command, inspected, staged into another data
// folder and applied at its next start: every table comes across, the fonts too, and this
// computer's AI server address stays.

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <regex>

#include "command_fixture.h"
#include "move_fixtures.h"
#include "transfer/move_apply.h"
#include "transfer/move_file.h"
#include "transfer/move_staging.h"

namespace tallowind::transfer {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::files_under;
using testing::one;
using testing::raw_connection;
using testing::rows;

// One entry of an archive as the directory records it.
struct Listed {
  std::string name;
  // Compression method from the central directory: the test expects 0 (stored) for the font and 8
  // (deflated) for the manifest and the database.
  unsigned long method;
  // Packed MS-DOS date and time of the entry, carried along but not compared by any test below.
  unsigned long dos_date;
  // External attributes; for entries made on Unix their high 16 bits hold the file mode, which the
  // test compares.
  unsigned long external_fa;
  // Host system of the "version made by" field, where the zip standard's 3 means Unix.
  unsigned long made_by_system;
};

// Walks the central directory in order, so the list shows the order entries were written; an
// archive minizip cannot open gives an empty list, which then fails the size check rather than any
// later one.
std::vector<Listed> list_archive(const fs::path& file) {
  std::vector<Listed> out;
  unzFile uf = unzOpen64(file.c_str());
  if (uf == nullptr) return out;
  // The loop ends at the first status that is not UNZ_OK, which includes the end-of-list answer
  // after the last entry.
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    char name[512];
    unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    // version >> 8 keeps the high byte of the 16-bit "version made by" field: 3 × 256 + 30 gives
    // 3.
    out.push_back({name, info.compression_method, info.dosDate, info.external_fa, info.version >> 8});
  }
  unzClose(uf);
  return out;
}

// Answers the named entry's uncompressed bytes, or an empty string when the archive, the entry or
// its opening fails, so a missing entry and an empty one look the same.
std::string entry_bytes(const fs::path& file, const char* name) {
  std::string out;
  unzFile uf = unzOpen64(file.c_str());
  // The 1 asks for a case-sensitive name match, so "fonts/body.ttf" would not find
  // "fonts/Body.TTF".
  if (uf == nullptr || unzLocateFile(uf, name, 1) != UNZ_OK || unzOpenCurrentFile(uf) != UNZ_OK) return out;
  char buffer[65536];
  // unzReadCurrentFile answers 0 at the end and a negative code on error; either stops the loop,
  // keeping only the bytes read so far.
  for (int n; (n = unzReadCurrentFile(uf, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  unzCloseCurrentFile(uf);
  unzClose(uf);
  return out;
}

// Command fixture whose data folder is tmp; elsewhere is a second folder outside it, holding
// export targets and the other computer's data folder.
class MoveRoundTrip : public testing::CommandTest {
 protected:
  // Leaves two live projects with two chapters and one character, a trashed project that has a
  // chapter and a character of its own, a non-default AI address and three files under fonts.
  void populate() {
    const auto alpha = ok("create_project", {{"input", {{"title", "Alpha"}}}});
    ok("create_project", {{"input", {{"title", "Beta"}}}});
    const auto gone = ok("create_project", {{"input", {{"title", "Gone"}}}});
    ok("create_chapter", {{"input", {{"projectId", alpha["id"]}, {"title", "One"}, {"content", "It began."}}}});
    ok("create_chapter", {{"input", {{"projectId", alpha["id"]}, {"title", "Two"}}}});
    ok("create_chapter", {{"input", {{"projectId", gone["id"]}, {"title", "Lost"}}}});
    ok("create_character", {{"input", {{"projectId", alpha["id"]}, {"payload", {{"name", "Ada"}}}}}});
    ok("create_character", {{"input", {{"projectId", gone["id"]}, {"payload", {{"name", "Ghost"}}}}}});
    // Gone is deleted only after its chapter and character exist, so the manifest's counts must
    // leave those rows out while the exported database keeps the project.
    ok("delete_project", {{"id", gone["id"]}});
    ok("update_settings", {{"updates", {{"ollamaUrl", "http://10.0.0.9:11434"}, {"theme", "dark"}}}});
    fs::create_directories(tmp.path() / "fonts" / "sub");
    testing::write_bytes(tmp.path() / "fonts" / "Body.TTF", std::string(3000, 'F'));
    // Neither notes.txt, whose extension is not a font's, nor sub/Inner.ttf, one folder down, is
    // taken: the manifest counts one font and the archive has one fonts entry.
    testing::write_bytes(tmp.path() / "fonts" / "notes.txt", "not a font");
    testing::write_bytes(tmp.path() / "fonts" / "sub" / "Inner.ttf", "inner");
  }

  // Every table's rows in a stable order, the settings row without this computer's address.
  static std::map<std::string, std::vector<std::string>> tables_of(sqlite3* db) {
    std::map<std::string, std::vector<std::string>> out;
    // Sorting the table names and reading rows by rowid makes two databases with the same content
    // compare equal as maps, whatever order their tables were made in.
    for (const std::string& table : rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      if (table == "settings") {
        // The settings row is read without ollama_url, because that column is meant to differ
        // between the source and the imported folder.
        out[table] = rows(db, "SELECT theme, editor_font, editor_font_size FROM settings");
      } else {
        out[table] = rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
      }
    }
    return out;
  }

  testing::TempFolder elsewhere;
};

TEST_F(MoveRoundTrip, EverythingComesAcrossAndThisComputersAddressStays) {
  populate();
  fs::create_directories(elsewhere.path() / "out");
  const fs::path file = elsewhere.path() / "out" / "All.zip";
  // The ordered variant keeps the manifest's keys in the order the command wrote them.
  const auto manifest = ok<nlohmann::ordered_json>("export_move_file", {{"destPath", file.string()}});
  EXPECT_EQ(manifest["formatVersion"], 1);
  EXPECT_EQ(manifest["schemaVersion"], 23);
  EXPECT_EQ(manifest["platform"], "linux");
  EXPECT_EQ(manifest["projects"], 2);
  EXPECT_EQ(manifest["chapters"], 2);
  EXPECT_EQ(manifest["characters"], 1);
  EXPECT_EQ(manifest["fonts"], 1);
  // databaseBytes must equal the entry's uncompressed size, not its deflated size inside the
  // archive.
  EXPECT_EQ(manifest["databaseBytes"], entry_bytes(file, "tallowind.db").size());
  // Only the finished archive may remain in the target folder, with nothing written beside it.
  EXPECT_EQ(files_under(elsewhere.path() / "out"), (std::set<std::string>{"All.zip"}));
  // rfind(prefix, 0) can only match at position 0, so this fails for any file left in the data
  // folder whose name starts with move-export-.
  for (const auto& name : files_under(tmp.path())) EXPECT_EQ(name.rfind("move-export-", 0), std::string::npos) << name;

  // The entries in their order, each with the fixed date and mode; fonts stored, the rest deflated.
  const auto listed = list_archive(file);
  // Two fixed entries plus one per font taken: here 2 + 1.
  ASSERT_EQ(listed.size(), 3u);
  const char* names[] = {"manifest.json", "tallowind.db", "fonts/Body.TTF"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(listed[i].name, names[i]);
    EXPECT_EQ(listed[i].method, i == 2 ? 0u : 8u) << names[i];
    // Octal 100644 is a regular file readable by all and writable by its owner, moved into the
    // high 16 bits.
    EXPECT_EQ(listed[i].external_fa, 0100644UL << 16) << names[i];
    EXPECT_EQ(listed[i].made_by_system, 3u) << names[i];
  }

  // The file's database: every project (the trashed one too), the reset address, no free pages.
  testing::write_bytes(elsewhere.path() / "copy.db", entry_bytes(file, "tallowind.db"));
  {
    // The copy holds 3 projects, Alpha, Beta and the trashed Gone, while the manifest counted 2.
    auto copy = raw_connection(elsewhere.path() / "copy.db");
    EXPECT_EQ(one(copy.get(), "SELECT COUNT(*) FROM projects"), "3");
    // The file carries the default local address instead of this computer's.
    EXPECT_EQ(one(copy.get(), "SELECT ollama_url FROM settings"), "http://localhost:11434");
    // A zero freelist shows the snapshot was written compacted, with no pages left free by
    // deletions.
    EXPECT_EQ(one(copy.get(), "PRAGMA freelist_count"), "0");
    EXPECT_EQ(one(copy.get(), "PRAGMA integrity_check"), "ok");
  }
  // The reset happens only in the file; the live database still has the address populate set.
  EXPECT_EQ(stored("SELECT ollama_url FROM settings"), "http://10.0.0.9:11434");

  // The other computer has a book of its own and its own AI server.
  const fs::path there = elsewhere.path() / "there";
  {
    // The connection closes at the end of this block, before staging touches the folder.
    auto own = testing::start_in(there);
    testing::must_exec(own.get(),
                       "INSERT INTO projects (id, title) VALUES ('old', 'Old book');"
                       "UPDATE settings SET ollama_url = 'http://10.1.1.1:11434', theme = 'light';");
  }
  // Staging fills pending-move, including a "ready" entry beside the manifest, the database and
  // the font.
  auto staged = stage_move_file(there, file.string());
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(files_under(there / "pending-move"),
            (std::set<std::string>{"fonts", "fonts/Body.TTF", "manifest.json", "ready", "tallowind.db"}));
  {
    auto old = raw_connection(there / "tallowind.db");
    EXPECT_EQ(one(old.get(), "SELECT title FROM projects"), "Old book");  // staging changes nothing live
  }

  {
    // Starting in there applies the staged move before the connection is handed back.
    auto imported = testing::start_in(there);
    std::map<std::string, std::vector<std::string>> source;
    {
      // The source database is locked only inside this block, so it is free again before the
      // comparison.
      auto held = db->lock();
      ASSERT_TRUE(held.ok());
      source = tables_of(held.value().connection());
    }
    // Every table must match the source, the trashed project's rows included.
    EXPECT_EQ(tables_of(imported.get()), source);
    // theme comes from the file, while ollama_url keeps the value the other computer had before
    // the move.
    EXPECT_EQ(one(imported.get(), "SELECT theme || '|' || ollama_url FROM settings"), "dark|http://10.1.1.1:11434");
  }
  EXPECT_EQ(testing::read_bytes(there / "fonts" / "Body.TTF"), std::string(3000, 'F'));
  // Applying removes the staging folder, so the next start has nothing left to apply.
  EXPECT_FALSE(fs::exists(there / "pending-move"));

  app::AppState there_state{app::app_config(), there};
  // The outcome of the last apply is handed over once; the second call below finds none.
  auto result = take_move_result(there_state);
  ASSERT_TRUE(result.ok() && result.value().has_value());
  const MoveResult& r = *result.value();
  EXPECT_TRUE(r.ok);
  ASSERT_TRUE(r.backup_file.has_value());
  // The backup is the database file name followed by a stamp of eight digits and six digits.
  EXPECT_TRUE(std::regex_match(*r.backup_file, std::regex(R"(tallowind\.db\.before-move-\d{8}-\d{6})"))) << *r.backup_file;
  ASSERT_TRUE(r.manifest.has_value());
  EXPECT_EQ(r.manifest->projects, 2);
  {
    // The backup is the other computer's database from before the move, still holding only its own
    // book.
    auto backup = raw_connection(there / *r.backup_file);
    EXPECT_EQ(one(backup.get(), "SELECT title FROM projects"), "Old book");
  }
  auto again = take_move_result(there_state);
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.value().has_value());
}

TEST_F(MoveRoundTrip, InspectionCountsThisComputersBooksAfterTheFileWasFoundValid) {
  populate();
  const fs::path file = elsewhere.path() / "All.tallowind-move";
  ok("export_move_file", {{"destPath", file.string()}});
  // The ordered variant lets the test check that "manifest" is the first key.
  const auto inspection = ok<nlohmann::ordered_json>("inspect_move_file", {{"path", file.string()}});
  EXPECT_EQ(inspection.begin().key(), "manifest");
  // localProjects counts this data folder's live projects; it equals the file's 2 only because
  // both come from the same populated folder.
  EXPECT_EQ(inspection["localProjects"], 2);
  EXPECT_EQ(inspection["manifest"]["projects"], 2);

  // A poisoned lock is reported only for a file that is itself fine.
  try {
    (void)db->with_connection([](sqlite3*) -> Status { throw std::runtime_error("boom"); });
  } catch (const std::exception&) {
  }
  // Written after the lock is poisoned, so every check below runs with the poisoned lock.
  testing::write_bytes(elsewhere.path() / "text.tallowind-move", "text");
  // A file that is not a move file is refused as damaged even with the lock poisoned, so the file
  // is judged before the database is used.
  EXPECT_EQ(refused("inspect_move_file", {{"path", (elsewhere.path() / "text.tallowind-move").string()}}),
            kNotMoveFileOrDamaged);
  // The valid file passes those checks and only then meets the poisoned lock.
  EXPECT_EQ(refused("inspect_move_file", {{"path", file.string()}}), db::kPoisonedLock);
}

TEST_F(MoveRoundTrip, TheDestinationIsReplacedWholeAndFailuresLeaveNothingBehind) {
  populate();
  const fs::path dest = elsewhere.path() / "All.tallowind-move";
  // An older file at the destination and a large .partial leftover beside it.
  testing::write_bytes(dest, "an older move file");
  testing::write_bytes(elsewhere.path() / "All.tallowind-move.partial", std::string(100000, 'x'));
  ok("export_move_file", {{"destPath", dest.string()}});
  // open_move_file accepting the destination shows the old text was replaced whole.
  EXPECT_TRUE(open_move_file(dest.string()).ok());
  // The .partial leftover is gone as well.
  EXPECT_EQ(files_under(elsewhere.path()), (std::set<std::string>{"All.tallowind-move"}));

  const fs::path nowhere = elsewhere.path() / "missing" / "All.tallowind-move";
  // The message ends with the system's text for the missing parent folder.
  EXPECT_EQ(refused("export_move_file", {{"destPath", nowhere.string()}}),
            "Could not create the file: No such file or directory");
  // A failed export leaves no snapshot in the data folder and changes nothing in the target
  // folder.
  for (const auto& name : files_under(tmp.path())) EXPECT_EQ(name.rfind("move-export-", 0), std::string::npos) << name;
  EXPECT_EQ(files_under(elsewhere.path()), (std::set<std::string>{"All.tallowind-move"}));
}

TEST_F(MoveRoundTrip, WithoutAFontsFolderTheFileHasNoFonts) {
  const fs::path file = elsewhere.path() / "Empty.tallowind-move";
  // Without populate the data folder has no fonts folder at all.
  const auto manifest = ok("export_move_file", {{"destPath", file.string()}});
  EXPECT_EQ(manifest["fonts"], 0);
  EXPECT_EQ(manifest["projects"], 0);
  // Only the manifest and the database: no font entries.
  EXPECT_EQ(list_archive(file).size(), 2u);
}

TEST_F(MoveRoundTrip, LeftoverExportSnapshotsAreSweptAtStart) {
  // A snapshot database and the companion files SQLite keeps beside it.
  for (const char* name : {"move-export-1.db", "move-export-1.db-wal", "move-export-2.db-journal"}) {
    testing::write_bytes(tmp.path() / name, "left over");
  }
  // Same prefix but not one of those names, so it must stay.
  testing::write_bytes(tmp.path() / "move-export-notes.txt", "not ours");
  sweep_export_snapshots(tmp.path());
  const auto left = files_under(tmp.path());
  EXPECT_EQ(left.count("move-export-1.db") + left.count("move-export-1.db-wal") + left.count("move-export-2.db-journal"),
            0u);
  EXPECT_EQ(left.count("move-export-notes.txt"), 1u);
}

}  // namespace
}  // namespace tallowind::transfer
