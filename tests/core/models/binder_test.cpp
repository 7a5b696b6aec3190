// The binder commands through the command table: creating, merging updates, moves and their
// refusals, reordering in one transaction, folding and deleting with the schema's cascades.
#include <gtest/gtest.h>

#include "manuscript_fixtures.h"
#include "models/chapter.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

// Copies of the model's refusal texts, held as std::string so they fit the std::string error
// fields of the case tables and compare directly with a reply body.
const std::string kInsideItself(models::kMoveInsideItself);
const std::string kOtherProject(models::kParentInOtherProject);
// The text SQLite gives when a foreign key does not hold; refusals the core leaves to the schema
// come back with it.
constexpr const char* kForeignKey = "FOREIGN KEY constraint failed";

// The names of a project's nodes in the order list_chapters gives them.
std::vector<std::string> listed(const bridge::Reply& reply) {
  // The fixture titles each node by its letter name, so the returned titles read as the names the
  // tests use.
  std::vector<std::string> names;
  for (const auto& node : json::parse(reply.body)) names.push_back(node["title"]);
  return names;
}

class Binder : public ManuscriptDb {};

// Traced from the two updates below: C's scenes hold 0 and 5, so a new scene gets 6; F has no
// children, so 0; p1's top level holds A 0 and F 1, so 2, with Q's 9 in p2 left out; p2's top
// level holds only Q at 9, so 10. An empty parentId is stored as text and names no row, so the
// foreign key refuses it.
TEST_F(Binder, CreateFillsTypeAndSortOrder) {
  exec("UPDATE chapters SET sort_order = 5 WHERE id = '" + id["S2"] + "'");  // C's scenes: 0 and 5
  exec("UPDATE chapters SET sort_order = 9 WHERE id = '" + id["Q"] + "'");   // p2's top level: 9
  struct Case {
    const char* name;
    json input;
    std::string error;  // the start of the refusal; empty when the node is made
    int sort_order;
    const char* node_type;
  };
  const Case cases[] = {
      {"one past the highest sibling",
       {{"projectId", "p1"}, {"title", "n"}, {"parentId", id["C"]}, {"nodeType", "SCENE"}},
       "",
       6,
       "SCENE"},
      {"first child", {{"projectId", "p1"}, {"title", "n"}, {"parentId", id["F"]}}, "", 0, "CHAPTER"},
      {"top level counts its own project only", {{"projectId", "p1"}, {"title", "n"}}, "", 2, "CHAPTER"},
      {"given sort order kept", {{"projectId", "p1"}, {"title", "n"}, {"sortOrder", -3}}, "", -3, "CHAPTER"},
      {"null type is a chapter", {{"projectId", "p2"}, {"title", "n"}, {"nodeType", nullptr}}, "", 10, "CHAPTER"},
      {"empty parent is no top level", {{"projectId", "p1"}, {"title", "n"}, {"parentId", ""}}, kForeignKey, 0, ""},
      {"parent of another project", {{"projectId", "p1"}, {"title", "n"}, {"parentId", id["Q"]}}, kOtherProject, 0, ""},
      {"unknown project", {{"projectId", "p9"}, {"title", "n"}}, kForeignKey, 0, ""},
      {"unknown type", {{"projectId", "p1"}, {"title", "n"}, {"nodeType", "BOOK"}}, "CHECK constraint failed", 0, ""},
  };
  // The row count taken before each case shows whether a refused create wrote anything.
  for (const Case& c : cases) {
    const std::string before = q("SELECT count(*) FROM chapters");
    const bridge::Reply r = call("create_chapter", {{"input", c.input}});
    if (!c.error.empty()) {
      EXPECT_EQ(r.kind, bridge::Reply::Kind::error) << c.name;
      // Only the start of the body is compared, so any text after the expected refusal does not
      // matter.
      EXPECT_EQ(r.body.rfind(c.error, 0), 0u) << c.name << ": " << r.body;
      EXPECT_EQ(q("SELECT count(*) FROM chapters"), before) << c.name;
      continue;
    }
    ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << c.name << ": " << r.body;
    const json node = json::parse(r.body);
    EXPECT_EQ(node["sortOrder"], c.sort_order) << c.name;
    EXPECT_EQ(node["nodeType"], c.node_type) << c.name;
    EXPECT_EQ(node["collapsed"], false) << c.name;
    EXPECT_EQ(node["sceneRef"], nullptr) << c.name;
    // A fresh node carries one time stamp in both fields.
    EXPECT_EQ(node["createdAt"], node["updatedAt"]) << c.name;
    // Each made node is removed again, so every case sees the fixture's siblings; otherwise the
    // top-level case would also count the node an earlier case made.
    exec("DELETE FROM chapters WHERE id = '" + node["id"].get<std::string>() + "'");
  }
}

TEST_F(Binder, RecordKeysAndArrayForm) {
  const bridge::Reply r = call("get_chapter", {{"id", id["C"]}});
  std::vector<std::string> keys;
  // ordered_json keeps the keys in the order the body gives them, so the check below pins the
  // field order of the record.
  const auto node = nlohmann::ordered_json::parse(r.body);
  for (const auto& [key, value] : node.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "projectId", "title", "content", "sceneRef", "sortOrder", "nodeType",
                                            "parentId", "collapsed", "outlineActId", "outlineSceneId", "createdAt",
                                            "updatedAt"}));

  // Seven positional values against a struct of eight fields are refused whole, with both lengths
  // named in the message.
  const bridge::Reply by_position =
      call("create_chapter", {{"input", json::array({"p1", "Seven", nullptr, nullptr, "SCENE", id["C"], "act"})}});
  EXPECT_EQ(by_position.body,
            "invalid args `input` for command `create_chapter`: invalid length 7, expected struct CreateChapter with 8 "
            "elements");
  // A missing id gives the same text for get, update and move.
  EXPECT_EQ(call("get_chapter", {{"id", "nope"}}).body, "Query returned no rows");
  EXPECT_EQ(call("update_chapter", {{"id", "nope"}, {"input", {{"title", "t"}}}}).body, "Query returned no rows");
  EXPECT_EQ(call("move_chapter", {{"id", "nope"}, {"sortOrder", 0}}).body, "Query returned no rows");
}

// The list is flat over all parents, ordered by sort order and then by insertion: the 0s come as
// A, C, S1 and the 1s as S2, F. Setting F to -1 moves it to the front.
TEST_F(Binder, ListIsEveryNodeBySortOrderWithTiesInInsertionOrder) {
  // Sort orders: A 0, C 0, S1 0, S2 1, F 1.
  EXPECT_EQ(listed(call("list_chapters", {{"projectId", "p1"}})),
            (std::vector<std::string>{"A", "C", "S1", "S2", "F"}));
  exec("UPDATE chapters SET sort_order = -1 WHERE id = '" + id["F"] + "'");
  EXPECT_EQ(listed(call("list_chapters", {{"projectId", "p1"}})),
            (std::vector<std::string>{"F", "A", "C", "S1", "S2"}));
  // An unknown project lists as an empty array, not as an error.
  EXPECT_EQ(call("list_chapters", {{"projectId", "nope"}}).body, "[]");
}

TEST_F(Binder, TextThatIsNotUtf8StillLists) {
  // One bad byte (an old file, a foreign tool) must not make the whole binder fail to load.
  exec("UPDATE chapters SET content = CAST(X'61FF62' AS TEXT) WHERE id = '" + id["S1"] + "'");
  // The content now holds a byte that is not valid UTF-8; the reply must still be JSON, with
  // U+FFFD standing where that byte was.
  const bridge::Reply r = call("list_chapters", {{"projectId", "p1"}});
  ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
  // The literal is split because a hex escape goes on over every hex digit that follows it, and
  // 'b' would be read into the escape.
  EXPECT_NE(r.body.find("\"content\":\"a\xEF\xBF\xBD"
                        "b\""),
            std::string::npos)
      << r.body;
}

TEST_F(Binder, UpdateMergesOverTheStoredNode) {
  exec("UPDATE chapters SET content = 'old', outline_act_id = 'act-1', sort_order = 4 WHERE id = '" + id["C"] + "'");
  const std::string before =
      row_of("C", "title, content, sort_order, node_type, parent_id, outline_act_id, updated_at");
  // The wait lets the millisecond time stamp move, so the updated time compares greater as text.
  tick();
  bridge::Reply r = call("update_chapter", {{"id", id["C"]}, {"input", {{"content", "new text"}}}});
  ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
  // Only content was given; title, sort order, type, parent A and outline act keep their stored
  // values.
  EXPECT_EQ(row_of("C", "title, content, sort_order, node_type, parent_id, outline_act_id"),
            "C|new text|4|CHAPTER|" + id["A"] + "|act-1");
  // The text after the last '|' of the earlier row is its updated_at column.
  EXPECT_GT(json::parse(r.body)["updatedAt"].get<std::string>(), before.substr(before.rfind('|') + 1));

  // Null keeps the stored value; an empty content is stored as empty text.
  r = call("update_chapter",
           {{"id", id["C"]}, {"input", {{"title", nullptr}, {"outlineActId", nullptr}, {"content", ""}}}});
  // quote() shows an empty text as '' and so tells it apart from NULL.
  EXPECT_EQ(row_of("C", "title, quote(content), outline_act_id"), "C|''|act-1");

  // A given sceneRef is stored compact with its keys sorted.
  r = call("update_chapter", {{"id", id["C"]}, {"input", {{"sceneRef", {{"b", 1}, {"a", {2, "x"}}}}}}});
  // The keys were given as b then a and are stored sorted, with no spaces.
  EXPECT_EQ(row_of("C", "scene_ref"), R"({"a":[2,"x"],"b":1})");
  EXPECT_NE(r.body.find(R"("sceneRef":{"a":[2,"x"],"b":1},)"), std::string::npos) << r.body;
}

TEST_F(Binder, UnparsableSceneRefIsReadAsAbsentAndKeptByUpdatesThatDoNotGiveIt) {
  // A stored scene_ref that does not parse as JSON.
  exec("UPDATE chapters SET scene_ref = '{not json' WHERE id = '" + id["S1"] + "'");
  ::testing::internal::CaptureStderr();
  const bridge::Reply got = call("get_chapter", {{"id", id["S1"]}});
  const bridge::Reply updated = call("update_chapter", {{"id", id["S1"]}, {"input", {{"title", "renamed"}}}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(got.body.find(R"("sceneRef":null,)"), std::string::npos) << got.body;
  EXPECT_EQ(err.rfind("[WARN] Corrupt chapter scene_ref JSON: ", 0), 0u) << err;
  ASSERT_EQ(updated.kind, bridge::Reply::Kind::json) << updated.body;
  // The update gave no sceneRef, so the unparsable text is left as stored rather than replaced by
  // null.
  EXPECT_EQ(row_of("S1", "title, scene_ref"), "renamed|{not json");

  // A plain number is valid JSON and replaces the text.
  call("update_chapter", {{"id", id["S1"]}, {"input", {{"sceneRef", 3}}}});
  EXPECT_EQ(row_of("S1", "scene_ref"), "3");
}

struct MoveCase {
  const char* name;
  const char* command;  // "update_chapter" or "move_chapter"
  const char* node;
  const char* parent;  // a node's name, "" (empty text), "nope" (no such node) or nullptr (not given)
  std::string error;   // empty when the move is made
  const char* parent_after;
};
// Lets gtest print a case by its name in messages instead of dumping the struct's bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moves : public ManuscriptDb, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, RefusesCyclesAndOtherProjectsAndChangesNothingThen) {
  const MoveCase& c = GetParam();
  // Parent, sort order and time stamp are taken first, so a refusal can be checked to have changed
  // none of them.
  const std::string before = row_of(c.node, "parent_id, sort_order, updated_at");
  tick();
  json args = {{"id", id.at(c.node)}};
  std::string parent;
  // Fixture names become their ids; "" and "nope" are passed on as raw text.
  if (c.parent != nullptr) parent = id.count(c.parent) ? id.at(c.parent) : std::string(c.parent);
  // update_chapter takes the parent inside input, while move_chapter takes sortOrder and
  // newParentId beside the id; leaving newParentId out moves the node to the top level.
  if (std::string(c.command) == "update_chapter") {
    args["input"] = json::object();
    if (c.parent != nullptr) args["input"]["parentId"] = parent;
  } else {
    // Seven is no sort order the fixture uses, so finding it stored afterwards shows the move
    // applied it.
    args["sortOrder"] = 7;
    if (c.parent != nullptr) args["newParentId"] = parent;
  }
  const bridge::Reply r = call(c.command, args);
  if (!c.error.empty()) {
    EXPECT_EQ(r.kind, bridge::Reply::Kind::error);
    EXPECT_EQ(r.body, c.error);
    EXPECT_EQ(row_of(c.node, "parent_id, sort_order, updated_at"), before);
    return;
  }
  ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
  // coalesce turns a top-level parent into "NULL", which name_of passes through unchanged.
  EXPECT_EQ(name_of(row_of(c.node, "coalesce(parent_id, 'NULL')")), c.parent_after);
  EXPECT_NE(row_of(c.node, "updated_at"), before.substr(before.rfind('|') + 1));
  if (std::string(c.command) == "move_chapter") {
    EXPECT_EQ(row_of(c.node, "sort_order"), "7");
  }
}

// An empty parent moves a node to the top level through update_chapter, while move_chapter refuses
// it by the foreign key.
INSTANTIATE_TEST_SUITE_P(
    Binder, Moves,
    ::testing::Values(MoveCase{"update to the top level by an empty parent", "update_chapter", "C", "", "", "NULL"},
                      MoveCase{"update into a folder", "update_chapter", "C", "F", "", "F"},
                      MoveCase{"update under the same parent", "update_chapter", "S1", "C", "", "C"},
                      MoveCase{"update into itself", "update_chapter", "A", "A", kInsideItself, ""},
                      MoveCase{"update into its child", "update_chapter", "A", "C", kInsideItself, ""},
                      MoveCase{"update into its grandchild", "update_chapter", "A", "S1", kInsideItself, ""},
                      MoveCase{"update into another project", "update_chapter", "C", "Q", kOtherProject, ""},
                      MoveCase{"update under no such node", "update_chapter", "C", "nope", kForeignKey, ""},
                      MoveCase{"move to the top level", "move_chapter", "S1", nullptr, "", "NULL"},
                      MoveCase{"move into a folder", "move_chapter", "C", "F", "", "F"},
                      MoveCase{"move under the same parent", "move_chapter", "S2", "C", "", "C"},
                      MoveCase{"move into itself", "move_chapter", "C", "C", kInsideItself, ""},
                      MoveCase{"move into a descendant", "move_chapter", "A", "S2", kInsideItself, ""},
                      MoveCase{"move into another project", "move_chapter", "F", "Q", kOtherProject, ""},
                      MoveCase{"move with an empty parent", "move_chapter", "C", "", kForeignKey, ""}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Parameter names may hold only letters, digits and underscores; the cast keeps isalnum from
      // getting a negative char.
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST_F(Binder, AnUpdateThatKeepsItsParentIsNotCheckedForCycles) {
  // A cycle only old or foreign data can hold (the start-up repair cuts it): A under S1 under C
  // under A. Saving S1's text must still work.
  exec("UPDATE chapters SET parent_id = '" + id["S1"] + "' WHERE id = '" + id["A"] + "'");
  // S1 keeps its stored parent C, so no cycle walk runs and the save goes through.
  const bridge::Reply r =
      call("update_chapter", {{"id", id["S1"]}, {"input", {{"content", "still saved"}, {"parentId", id["C"]}}}});
  EXPECT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
  EXPECT_EQ(row_of("S1", "content"), "still saved");
  // Moving it anywhere inside the cycle is refused all the same.
  EXPECT_EQ(call("update_chapter", {{"id", id["S1"]}, {"input", {{"parentId", id["A"]}}}}).body, kInsideItself);
}

// S3 is added as C's third scene, so its sort order is 2.
TEST_F(Binder, ReorderNumbersTheListedChildrenAndPassesOverOthers) {
  add("S3", "p1", "SCENE", "C");  // sort order 2
  const std::string f_before = row_of("F", "sort_order, updated_at");
  tick();
  // The ids take positions 0 to 3 in list order; only S2 and S1 are children of C, so S2 gets 0
  // and S1 3, while F and the unknown id are passed over and S3 keeps 2.
  const bridge::Reply r =
      call("reorder_chapters",
           {{"projectId", "p1"}, {"parentId", id["C"]}, {"chapterIds", {id["S2"], id["F"], "nope", id["S1"]}}});
  EXPECT_EQ(r.body, "null");
  EXPECT_EQ(all("SELECT title, sort_order FROM chapters WHERE parent_id = '" + id["C"] + "' ORDER BY title"),
            (std::vector<std::string>{"S1|3", "S2|0", "S3|2"}));
  EXPECT_EQ(row_of("F", "sort_order, updated_at"), f_before);

  // The top level, with the parent absent or null; an id listed twice ends at its last place.
  for (const json& args :
       {json{{"projectId", "p1"}, {"chapterIds", {id["F"], id["A"], id["F"]}}},
        json{{"projectId", "p1"}, {"parentId", nullptr}, {"chapterIds", {id["F"], id["A"], id["F"]}}}}) {
    // Every top-level row is reset to 0 first, so both argument forms start alike; Q in p2 is also
    // top level and stays 0 since it is not listed.
    exec("UPDATE chapters SET sort_order = 0 WHERE parent_id IS NULL");
    EXPECT_EQ(call("reorder_chapters", args).body, "null");
    // F is listed at places 0 and 2 and ends at 2; A gets 1.
    EXPECT_EQ(all("SELECT title, sort_order FROM chapters WHERE parent_id IS NULL ORDER BY title"),
              (std::vector<std::string>{"A|1", "F|2", "Q|0"}));
  }
}

TEST_F(Binder, ReorderRollsBackWhenAStatementFails) {
  // S2 moves to 0 first; the update of S1 then fails, and S2 must be back at 1.
  exec("CREATE TRIGGER refuse_s1 BEFORE UPDATE OF sort_order ON chapters WHEN NEW.id = '" + id["S1"] +
       "' BEGIN SELECT RAISE(ABORT, 'boom'); END");
  const auto before = all("SELECT title, sort_order, updated_at FROM chapters ORDER BY title");
  tick();
  const bridge::Reply r =
      call("reorder_chapters", {{"projectId", "p1"}, {"parentId", id["C"]}, {"chapterIds", {id["S2"], id["S1"]}}});
  EXPECT_EQ(r.kind, bridge::Reply::Kind::error);
  EXPECT_EQ(r.body, "boom");
  // The time stamps are compared too, so even S2's first, successful update must be undone.
  EXPECT_EQ(all("SELECT title, sort_order, updated_at FROM chapters ORDER BY title"), before);
  // The connection is out of the transaction: the next write commits on its own.
  EXPECT_EQ(call("reorder_chapters", {{"projectId", "p1"}, {"parentId", id["C"]}, {"chapterIds", {id["S2"]}}}).body,
            "null");
  EXPECT_EQ(row_of("S2", "sort_order"), "0");
}

TEST_F(Binder, ToggleCollapsedStoresTheGivenValueAndLeavesUpdatedAt) {
  const std::string before = row_of("C", "updated_at");
  tick();
  // Sending true twice leaves it true, so the command stores the given value rather than flipping
  // it; updated_at stays as before.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(call("toggle_collapsed", {{"id", id["C"]}, {"collapsed", true}}).body, "null");
    EXPECT_EQ(row_of("C", "collapsed, updated_at"), "1|" + before);
  }
  EXPECT_EQ(call("toggle_collapsed", {{"id", id["C"]}, {"collapsed", false}}).body, "null");
  EXPECT_EQ(row_of("C", "collapsed"), "0");
  // An unknown id is answered with success, not an error.
  EXPECT_EQ(call("toggle_collapsed", {{"id", "nope"}, {"collapsed", true}}).body, "null");
  EXPECT_EQ(call("toggle_collapsed", {{"id", id["C"]}}).body,
            "invalid args `collapsed` for command `toggle_collapsed`: command toggle_collapsed missing required key "
            "collapsed");
}

TEST_F(Binder, DeleteTakesTheSubtreeAndItsSnapshotsAndUnpinsNotes) {
  // Snapshots of C, S1 and F, and a note pinned to S1.
  for (const char* node : {"C", "S1", "F"}) {
    ASSERT_EQ(call("create_chapter_snapshot", {{"input", {{"chapterId", id[node]}, {"content", node}}}}).kind,
              bridge::Reply::Kind::json);
  }
  ASSERT_EQ(
      call("create_scene_note", {{"input", {{"projectId", "p1"}, {"chapterId", id["S1"]}, {"content", "n"}}}}).kind,
      bridge::Reply::Kind::json);

  // Deleting A takes C, S1 and S2 with it; F, outside the subtree, and Q in p2 stay.
  EXPECT_EQ(call("delete_chapter", {{"id", id["A"]}}).body, "null");
  EXPECT_EQ(all("SELECT title FROM chapters ORDER BY title"), (std::vector<std::string>{"F", "Q"}));
  EXPECT_EQ(all("SELECT content FROM chapter_snapshots"), (std::vector<std::string>{"F"}));
  EXPECT_EQ(call("list_chapter_snapshots", {{"chapterId", id["S1"]}}).body, "[]");
  // The pinned note is kept with its chapter cleared to NULL.
  EXPECT_EQ(q("SELECT content, quote(chapter_id) FROM scene_notes"), "n|NULL");
  // Deleting an id that no longer exists still answers success.
  EXPECT_EQ(call("delete_chapter", {{"id", id["A"]}}).body, "null");
}

TEST_F(Binder, PoisonedLockAnswersEveryCommand) {
  // A throw inside the connection callback leaves the lock poisoned, and the commands after it
  // answer with the poison message instead of running.
  EXPECT_THROW(db->with_connection([](sqlite3*) -> Status { throw std::runtime_error("fault"); }), std::runtime_error);
  EXPECT_EQ(call("list_chapters", {{"projectId", "p1"}}).body, "poisoned lock: another task failed inside");
  EXPECT_EQ(call("toggle_collapsed", {{"id", "x"}, {"collapsed", true}}).body,
            "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace tallowind::testing
