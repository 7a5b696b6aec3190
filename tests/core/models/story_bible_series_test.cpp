// Series sharing of characters, world-building items and consistency items: a row made in a book of
// a series is seen from every book of it, a book's own unshared row only from that book.
#include <functional>

#include "story_bible_fixtures.h"

namespace tallowind::testing {
namespace {

// One of the three shared records: how to make one labelled row in a project and how to read the
// label back from a listed record.
struct SharedKind {
  const char* name;
  const char* table;
  const char* create;
  const char* list;
  std::function<nlohmann::json(const std::string& project, const std::string& label)> input;
  std::function<std::string(const nlohmann::json&)> label;
  const char* own_only_list;  // the list of the book's own rows only, or nullptr
  nlohmann::json own_only_args;
};

void PrintTo(const SharedKind& k, std::ostream* os) { *os << k.name; }

const SharedKind kKinds[] = {
    {"characters",
     "characters",
     "create_character",
     "list_characters",
     [](const std::string& p, const std::string& l) {
       return nlohmann::json{{"projectId", p}, {"payload", {{"coreInfo", {{"fullName", l}}}}}};
     },
     [](const nlohmann::json& r) { return r["payload"]["coreInfo"]["fullName"].get<std::string>(); },
     nullptr,
     {}},
    {"worldbuilding",
     "worldbuilding_items",
     "create_worldbuilding_item",
     "list_worldbuilding_items",
     [](const std::string& p, const std::string& l) {
       return nlohmann::json{{"projectId", p}, {"type", "LOCATION"}, {"name", l}};
     },
     [](const nlohmann::json& r) { return r["name"].get<std::string>(); },
     "list_worldbuilding_items_by_type",
     {{"itemType", "LOCATION"}}},
    {"consistency",
     "consistency_items",
     "create_consistency_item",
     "list_consistency_items",
     [](const std::string& p, const std::string& l) {
       return nlohmann::json{{"projectId", p}, {"category", "RULE"}, {"title", l}, {"content", "kept true"}};
     },
     [](const nlohmann::json& r) { return r["title"].get<std::string>(); },
     "list_consistency_items_by_category",
     {{"category", "RULE"}}},
};

class SeriesSharing : public StoryBibleTest, public ::testing::WithParamInterface<SharedKind> {
 protected:
  nlohmann::json create(const std::string& project, const std::string& label) {
    return ok(GetParam().create, {{"input", GetParam().input(project, label)}});
  }
  std::multiset<std::string> labels(const std::string& project) {
    std::multiset<std::string> out;
    for (const auto& r : ok(GetParam().list, {{"projectId", project}})) out.insert(GetParam().label(r));
    return out;
  }
};

TEST_P(SeriesSharing, SharedRowsAppearInEveryBookPrivateRowsInTheirOwn) {
  const SharedKind& k = GetParam();
  project("one", "S");
  project("two", "S", /*trashed=*/true);
  project("alone");

  // Made in a book of the series: shared at once.
  const auto shared = create("one", "shared");
  EXPECT_EQ(shared["seriesId"], "S");
  // Made in the second book and then unshared: that book's own.
  const auto own = create("two", "private");
  sql(std::string("UPDATE ") + k.table + " SET series_id = NULL WHERE id = '" + own["id"].get<std::string>() + "'");
  // A book outside the series keeps its rows to itself.
  const auto alone = create("alone", "solo");
  EXPECT_EQ(alone["seriesId"], nullptr);

  EXPECT_EQ(labels("one"), (std::multiset<std::string>{"shared"}));
  EXPECT_EQ(labels("two"), (std::multiset<std::string>{"private", "shared"}));  // trashed books still see it
  EXPECT_EQ(labels("alone"), (std::multiset<std::string>{"solo"}));
  EXPECT_EQ(labels("no-such-project"), (std::multiset<std::string>{}));

  if (k.own_only_list != nullptr) {
    // The narrower list never reaches into the other books.
    nlohmann::json args = k.own_only_args;
    args["projectId"] = "two";
    std::multiset<std::string> own_only;
    for (const auto& r : ok(k.own_only_list, args)) own_only.insert(k.label(r));
    EXPECT_EQ(own_only, (std::multiset<std::string>{"private"}));
  }
}

TEST_P(SeriesSharing, AFailingSeriesLookupIsReportedNotTakenForNoSeries) {
  const SharedKind& k = GetParam();
  project("one", "S");
  project("two", "S");
  create("two", "shared");

  DenyRead deny(*db, "projects", "series_id");
  const std::string list_error = refused(k.list, {{"projectId", "one"}});
  EXPECT_NE(list_error.find("series_id"), std::string::npos) << list_error;
  const std::string create_error = refused(k.create, {{"input", k.input("one", "unshared?")}});
  EXPECT_NE(create_error.find("series_id"), std::string::npos) << create_error;
  EXPECT_EQ(count(k.table), "1");  // nothing stored without its series
}

INSTANTIATE_TEST_SUITE_P(StoryBible, SeriesSharing, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryBibleTest, PerProjectRecordsStayInTheirBookWithinASeries) {
  project("one", "S");
  project("two", "S");
  const auto a = ok("create_character", {{"input", {{"projectId", "one"}, {"payload", {{"name", "A"}}}}}});
  const auto b = ok("create_character", {{"input", {{"projectId", "one"}, {"payload", {{"name", "B"}}}}}});
  ok("create_relationship",
     {{"input", {{"projectId", "one"}, {"characterId1", a["id"]}, {"characterId2", b["id"]}, {"type", "FAMILY"}}}});
  ok("create_timeline_event", {{"input", {{"projectId", "one"}, {"title", "Dawn"}}}});
  ok("create_theme", {{"input", {{"projectId", "one"}, {"name", "Loss"}}}});
  ok("upsert_story_compass", {{"input", {{"projectId", "one"}, {"theme", "Power"}}}});

  EXPECT_EQ(ok("list_characters", {{"projectId", "two"}}).size(), 2u);
  EXPECT_EQ(ok("list_relationships", {{"projectId", "two"}}), nlohmann::json::array());
  EXPECT_EQ(ok("list_character_relationships", {{"characterId", a["id"]}}).size(), 1u);
  EXPECT_EQ(ok("list_timeline_events", {{"projectId", "two"}}), nlohmann::json::array());
  EXPECT_EQ(ok("list_themes", {{"projectId", "two"}}), nlohmann::json::array());
  EXPECT_EQ(ok("get_story_compass", {{"projectId", "two"}}), nullptr);

  // The pair is unique across books: the second book cannot link the same two shared characters.
  const std::string again = refused(
      "create_relationship",
      {{"input", {{"projectId", "two"}, {"characterId1", b["id"]}, {"characterId2", a["id"]}, {"type", "RIVALRY"}}}});
  EXPECT_NE(again.find("UNIQUE constraint failed"), std::string::npos) << again;
}

}  // namespace
}  // namespace tallowind::testing
