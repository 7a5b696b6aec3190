// Export history through the command table: the record's shape, the six formats the table allows,
// newest-first listing per project, refusals that store nothing, and the trash keeping records.
#include "models/export_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manuscript_fixtures.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

class ExportHistoryCommands : public ManuscriptDb {
 protected:
  // Sends the fields nested under "input" and returns the reply unchecked, so tests can inspect
  // refusals as well as records.
  bridge::Reply record(const std::string& project, const std::string& format, const std::string& name) {
    return call("create_export", {{"input", {{"projectId", project}, {"format", format}, {"filePath", name}}}});
  }
  // Keeps only each entry's filePath, in the order list_exports answered, so order checks compare
  // exactly what the command returned.
  std::vector<std::string> names(const std::string& project) {
    std::vector<std::string> out;
    for (const json& e : json::parse(call("list_exports", {{"projectId", project}}).body)) out.push_back(e["filePath"]);
    return out;
  }
};

TEST_F(ExportHistoryCommands, CreateAnswersTheStoredRecordInOrder) {
  const bridge::Reply r = record("p1", "DOCX", "one_manuscript.docx");
  ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
  // ordered_json keeps the keys in the order they appear in the body, so the collected keys check
  // the record's field order; plain json would sort them.
  const auto entry = nlohmann::ordered_json::parse(r.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : entry.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "projectId", "format", "filePath", "createdAt"}));
  EXPECT_EQ(entry["projectId"], "p1");
  EXPECT_EQ(entry["format"], "DOCX");
  EXPECT_EQ(entry["filePath"], "one_manuscript.docx");
  const std::string id = entry["id"];
  // A 36-character id with '4' at index 14 is the textual form of a version-4 UUID.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  const std::string at = entry["createdAt"];
  ASSERT_EQ(at.size(), 24u) << at;  // 2024-05-01T12:34:56.789Z
  // Length 24 with '.' at index 19 means milliseconds follow the seconds, e.g. 12:34:56.789 before
  // the closing Z.
  EXPECT_EQ(at[19], '.');
  EXPECT_EQ(at.back(), 'Z');
}

TEST_F(ExportHistoryCommands, OnlyTheSixFormatsAreStored) {
  for (const char* format : {"MARKDOWN", "PDF", "DOCX", "JSON", "TXT", "EPUB"}) {
    EXPECT_EQ(record("p1", format, "f").kind, bridge::Reply::Kind::json) << format;
  }
  // Lowercase, empty and trailing-space variants are all refused, so only an exact match to one of
  // the six passes the table's check.
  for (const char* format : {"RTF", "docx", "", "EPUB "}) {
    const bridge::Reply r = record("p1", format, "refused");
    EXPECT_EQ(r.kind, bridge::Reply::Kind::error) << format;
    EXPECT_NE(r.body.find("CHECK constraint failed"), std::string::npos) << r.body;
  }
  // No refused call may leave a row behind.
  EXPECT_EQ(q("SELECT COUNT(*) FROM export_history WHERE file_path = 'refused'"), "0");
}

TEST_F(ExportHistoryCommands, UnknownProjectAndBadInputStoreNothing) {
  const bridge::Reply unknown = record("nope", "PDF", "x.pdf");
  EXPECT_EQ(unknown.kind, bridge::Reply::Kind::error);
  EXPECT_NE(unknown.body.find("FOREIGN KEY constraint failed"), std::string::npos) << unknown.body;
  // A missing filePath and a number in place of a string are refused too; the final count of zero
  // covers the unknown project as well.
  const bridge::Reply missing = call("create_export", {{"input", {{"projectId", "p1"}, {"format", "PDF"}}}});
  EXPECT_EQ(missing.kind, bridge::Reply::Kind::error);
  const bridge::Reply mistyped =
      call("create_export", {{"input", {{"projectId", "p1"}, {"format", "PDF"}, {"filePath", 7}}}});
  EXPECT_EQ(mistyped.kind, bridge::Reply::Kind::error);
  EXPECT_EQ(q("SELECT COUNT(*) FROM export_history"), "0");
}

TEST_F(ExportHistoryCommands, ListIsNewestFirstAndPerProject) {
  EXPECT_EQ(call("list_exports", {{"projectId", "p1"}}).body, "[]");
  record("p1", "PDF", "first.pdf");
  tick();
  record("p1", "EPUB", "second.epub");
  record("p2", "TXT", "other.txt");
  // Only p1's order is asserted; p2's record must not appear in p1's list.
  EXPECT_EQ(names("p1"), (std::vector<std::string>{"second.epub", "first.pdf"}));
  EXPECT_EQ(names("p2"), (std::vector<std::string>{"other.txt"}));
  // An unknown project yields an empty list, not an error.
  EXPECT_EQ(names("nope"), (std::vector<std::string>{}));
}

TEST_F(ExportHistoryCommands, TrashKeepsTheRecords) {
  record("p1", "JSON", "backup.json");
  // Deleting only sets deleted_at on the project, so its export records remain listable.
  ASSERT_EQ(call("delete_project", {{"id", "p1"}}).kind, bridge::Reply::Kind::json);
  EXPECT_NE(q("SELECT deleted_at FROM projects WHERE id = 'p1'"), "NULL");
  EXPECT_EQ(names("p1"), (std::vector<std::string>{"backup.json"}));
}

TEST_F(ExportHistoryCommands, PoisonedLockAnswersBothCommands) {
  // The lambda throws inside with_connection; afterwards both commands answer with the
  // poisoned-lock message instead of running.
  EXPECT_THROW(db->with_connection([](sqlite3*) -> Status { throw std::runtime_error("fault"); }), std::runtime_error);
  EXPECT_EQ(call("list_exports", {{"projectId", "p1"}}).body, "poisoned lock: another task failed inside");
  EXPECT_EQ(record("p1", "PDF", "x").body, "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace tallowind::testing
