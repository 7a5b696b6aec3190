// The core's command table against the full set of 95 commands: every entry must be one of them,
// bound to its own declaration and matching it; commands whose subsystem has not landed are listed.

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

#include "bridge/command.h"
#include "models/ai_generation_log.h"
#include "models/chapter.h"
#include "models/chapter_snapshot.h"
#include "models/character.h"
#include "models/character_relationship.h"
#include "models/chat_message.h"
#include "models/consistency_item.h"
#include "models/export_history.h"
#include "models/project.h"
#include "models/project_batch.h"
#include "models/quick_idea.h"
#include "models/scene_note.h"
#include "models/settings.h"
#include "models/story_compass.h"
#include "models/theme.h"
#include "models/timeline_event.h"
#include "models/worldbuilding_item.h"
#include "test_core.h"

namespace tallowind::bridge {
namespace {

// What is wrong with a table, one line per fault; empty when it is sound.
std::vector<std::string> table_faults(std::span<const CommandEntry> table) {
  // Faults are collected in table order and, within an entry, in the order of the checks below; an
  // entry whose name is not declared gets only that one fault.
  std::vector<std::string> faults;
  std::set<std::string_view> seen;
  for (const CommandEntry& e : table) {
    const std::string name(e.name);
    const CommandDecl* decl = find_decl(kCommandDecls, e.name);
    if (decl == nullptr) {
      faults.push_back(name + ": not a command of the core");
      continue;
    }
    // Only declared names are tracked. Each repeat after the first is reported, and the remaining
    // checks still run on it.
    if (!seen.insert(e.name).second) faults.push_back(name + ": listed twice");
    // Compares pointers, so a declaration with the same name from another array still counts as
    // not its own.
    if (e.decl != decl) faults.push_back(name + ": not bound to its own declaration");
    if (e.mode != decl->mode) faults.push_back(name + ": wrong mode");
    // A null signature marks an entry built by hand rather than through command<>(), which leaves
    // nothing to compare with the declaration.
    if (e.signature == nullptr) {
      faults.push_back(name + ": body not bound through command<>()");
    } else if (auto why = binding::mismatch(*decl, *e.signature); !why.empty()) {
      faults.push_back(name + ": " + std::string(why));
    }
  }
  return faults;
}

TEST(CommandTable, HoldsOnlyTheCoreCommandsEachMatchingItsDeclaration) {
  const auto table = command_table();
  EXPECT_EQ(table_faults(table), std::vector<std::string>{});

  // Declared commands without an entry are printed, not failed, so the table may hold fewer than
  // all 95.
  std::vector<std::string_view> awaiting;
  for (const CommandDecl& s : kCommandDecls) {
    if (find_command(table, s.name) == nullptr) awaiting.push_back(s.name);
  }
  std::cout << "[ table    ] " << table.size() << " of " << kCommandDecls.size() << " commands have their body; "
            << awaiting.size() << " await their subsystem:";
  for (auto name : awaiting) std::cout << ' ' << name;
  std::cout << '\n';
}

// A stand-in for a subsystem's body, bound to a real command with the core's own decls.
struct FakeProject {
  std::string id;
};
nlohmann::ordered_json to_json(const FakeProject& p) { return {{"id", p.id}}; }
Result<FakeProject> fake_get_project(db::DbState&, const std::string& id) { return FakeProject{id}; }

// Without a decls argument, command<> binds to kCommandDecls by name, as the check on
// kTable[0].decl confirms.
TEST(CommandTable, ABodyBindsToItsCommandByName) {
  static constexpr std::array kTable{command<"get_project", &fake_get_project>()};
  EXPECT_EQ(table_faults(kTable), std::vector<std::string>{});
  EXPECT_EQ(kTable[0].decl, find_decl(kCommandDecls, "get_project"));

  // Without a registered database the command is refused before any argument is read.
  app::AppState state{app::app_config(), fail("unknown path")};
  platform::ThreadRuntime runtime{1};
  testing::RecordingOutlet outlet;
  Core core{state, runtime, outlet, kTable};
  // An id of 5 would fail as text, yet the reply names the missing database, so the state check
  // comes first.
  const Reply reply = testing::call_once(core, runtime, "get_project", R"({"id":5})");
  EXPECT_EQ(reply.body, "state `db` is not registered for command `get_project`");
}

// These three bodies produce the faults below: echo_id fits kOther, echo_wrong takes an i32 where
// get_project's id is text, and by_hand is a handler with no signature.
Result<std::string> echo_id(db::DbState&, std::string id) { return id; }
Result<std::string> echo_wrong(db::DbState&, std::int32_t) { return std::string(); }
void by_hand(const Call&, app::AppState&) {}

// Same name as the core's get_project but a separate array, so an entry bound to it fails the
// own-declaration check.
constexpr std::array kOther =
    std::to_array<CommandDecl>({{"get_project", Mode::sync, {Inject::db}, {decl::text("id")}, decl::text()}});

TEST(CommandTable, FaultsAreReported) {
  const CommandEntry foreign = command<"get_project", &echo_id, kOther>();
  const CommandEntry unknown{"get_projects", Mode::sync, &by_hand};
  const CommandEntry unbound{"get_project", Mode::sync, &by_hand, find_decl(kCommandDecls, "get_project")};
  CommandEntry wrong_mode = unbound;
  wrong_mode.mode = Mode::async;
  CommandEntry wrong_args = unbound;
  wrong_args.signature = &binding::kSignature<&echo_wrong>;
  // Traced through table_faults: foreign gives two faults and unknown gives one. Each later
  // get_project is first reported as a repeat and then gets its own faults, which makes the ten
  // lines expected.
  const std::vector<CommandEntry> table{foreign, unknown, unbound, wrong_mode, wrong_args};
  EXPECT_EQ(table_faults(table), (std::vector<std::string>{
                                     "get_project: not bound to its own declaration",
                                     "get_project: result kind",
                                     "get_projects: not a command of the core",
                                     "get_project: listed twice",
                                     "get_project: body not bound through command<>()",
                                     "get_project: listed twice",
                                     "get_project: wrong mode",
                                     "get_project: body not bound through command<>()",
                                     "get_project: listed twice",
                                     "get_project: argument kinds",
                                 }));
}

// Checks that names are unique and 8 to 34 characters long, counts the async commands, and
// collects the record types named by record arguments.
TEST(CommandDecls, TheFullSetIsConsistent) {
  std::set<std::string_view> names;
  int async = 0;
  std::set<std::string_view> records;
  for (const CommandDecl& s : kCommandDecls) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_GE(s.name.size(), 8u) << s.name;
    EXPECT_LE(s.name.size(), 34u) << s.name;
    if (s.mode == Mode::async) {
      ++async;
      for (Inject i : s.uses) EXPECT_NE(i, Inject::db) << s.name << " runs on a worker and must not take the database";
    }
    for (const ArgDecl& a : s.args) {
      EXPECT_FALSE(a.key.empty()) << s.name;
      if (a.kind == ArgKind::record) {
        // Every record argument's key is "input", except in update_settings, which uses "updates".
        EXPECT_EQ(a.key, s.name == "update_settings" ? "updates" : "input") << s.name;
        records.insert(a.record);
      }
    }
  }
  EXPECT_EQ(kCommandDecls.size(), 95u);
  EXPECT_EQ(async, 9);

  // Every record argument names a record the bridge can read (UpdateSettings is described by
  // the settings subsystem).
  const std::set<std::string_view> described{
      "UpdateSettings",
      RecordDescriptor<models::CreateProject>::name,
      RecordDescriptor<models::UpdateProject>::name,
      RecordDescriptor<models::CloneProjectInput>::name,
      RecordDescriptor<models::PopulateOutlineInput>::name,
      RecordDescriptor<models::CreateQuickIdea>::name,
      RecordDescriptor<models::UpdateQuickIdea>::name,
      RecordDescriptor<models::CreateChapter>::name,
      RecordDescriptor<models::UpdateChapter>::name,
      RecordDescriptor<models::CreateChapterSnapshot>::name,
      RecordDescriptor<models::CreateSceneNote>::name,
      RecordDescriptor<models::UpdateSceneNote>::name,
      RecordDescriptor<models::CreateCharacter>::name,
      RecordDescriptor<models::CreateCharacterRelationship>::name,
      RecordDescriptor<models::UpdateCharacterRelationship>::name,
      RecordDescriptor<models::CreateWorldbuildingItem>::name,
      RecordDescriptor<models::UpdateWorldbuildingItem>::name,
      RecordDescriptor<models::CreateTimelineEvent>::name,
      RecordDescriptor<models::UpdateTimelineEvent>::name,
      RecordDescriptor<models::CreateConsistencyItem>::name,
      RecordDescriptor<models::UpdateConsistencyItem>::name,
      RecordDescriptor<models::UpsertStoryCompass>::name,
      RecordDescriptor<models::CreateTheme>::name,
      RecordDescriptor<models::UpdateTheme>::name,
      RecordDescriptor<models::CreateChatMessage>::name,
      RecordDescriptor<models::CreateAiGenerationLog>::name,
      RecordDescriptor<models::CreateExportHistory>::name,
  };
  // Set equality, so each record named by a declaration must be listed, and each listed one must
  // be named by some declaration.
  EXPECT_EQ(records, described);
}

// The number of fields of each record, which is also the length its array form must have.
TEST(CommandDecls, RecordFieldCounts) {
  // These counts pin the length of each record's array form; CreateQuickIdea's 3 matches the
  // ["p","c",null] input in the binding test.
  EXPECT_EQ(field_count<models::CreateProject>, 6u);
  EXPECT_EQ(field_count<models::UpdateProject>, 12u);
  EXPECT_EQ(field_count<models::CloneProjectInput>, 12u);
  EXPECT_EQ(field_count<models::PopulateOutlineInput>, 5u);
  EXPECT_EQ(field_count<models::OutlineBatchCharacter>, 8u);
  EXPECT_EQ(field_count<models::OutlineBatchWorldElement>, 3u);
  EXPECT_EQ(field_count<models::OutlineBatchConsistencyItem>, 3u);
  EXPECT_EQ(field_count<models::CreateQuickIdea>, 3u);
  EXPECT_EQ(field_count<models::UpdateQuickIdea>, 4u);
  EXPECT_EQ(field_count<models::CreateChapter>, 8u);
  EXPECT_EQ(field_count<models::UpdateChapter>, 9u);
  EXPECT_EQ(field_count<models::CreateChapterSnapshot>, 3u);
  EXPECT_EQ(field_count<models::CreateSceneNote>, 4u);
  EXPECT_EQ(field_count<models::UpdateSceneNote>, 4u);
  EXPECT_EQ(field_count<models::CreateCharacter>, 2u);
  EXPECT_EQ(field_count<models::CreateCharacterRelationship>, 7u);
  EXPECT_EQ(field_count<models::UpdateCharacterRelationship>, 4u);
  EXPECT_EQ(field_count<models::CreateWorldbuildingItem>, 4u);
  EXPECT_EQ(field_count<models::UpdateWorldbuildingItem>, 3u);
  EXPECT_EQ(field_count<models::CreateTimelineEvent>, 8u);
  EXPECT_EQ(field_count<models::UpdateTimelineEvent>, 7u);
  EXPECT_EQ(field_count<models::CreateConsistencyItem>, 5u);
  EXPECT_EQ(field_count<models::UpdateConsistencyItem>, 4u);
  EXPECT_EQ(field_count<models::UpsertStoryCompass>, 5u);
  EXPECT_EQ(field_count<models::CreateTheme>, 4u);
  EXPECT_EQ(field_count<models::UpdateTheme>, 4u);
  EXPECT_EQ(field_count<models::CreateChatMessage>, 4u);
  EXPECT_EQ(field_count<models::CreateAiGenerationLog>, 6u);
  EXPECT_EQ(field_count<models::CreateExportHistory>, 3u);
}

}  // namespace
}  // namespace tallowind::bridge
