#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu.h"

namespace tallowind::app {
namespace {

// One row per element of the bar: menu title, kind, id, label as shown.
struct Row {
  std::string menu;
  MenuItemKind kind;
  std::string id;
  std::string label;
};

TEST(MenuModel, BarHoldsFileEditHelpWithTheirItemsInOrder) {
  const std::vector<Row> expected{
      {"File", MenuItemKind::text, "new_project", "New Project\tCtrl+N"},
      {"File", MenuItemKind::separator, "", ""},
      {"File", MenuItemKind::text, "settings", "Settings\tCtrl+,"},
      {"File", MenuItemKind::separator, "", ""},
      {"File", MenuItemKind::text, "quit", "Quit"},
      {"Edit", MenuItemKind::edit, "", "_Undo"},
      {"Edit", MenuItemKind::edit, "", "_Redo"},
      {"Edit", MenuItemKind::separator, "", ""},
      {"Edit", MenuItemKind::edit, "", "Cu_t"},
      {"Edit", MenuItemKind::edit, "", "_Copy"},
      {"Edit", MenuItemKind::edit, "", "_Paste"},
      {"Edit", MenuItemKind::edit, "", "Select _All"},
      {"Help", MenuItemKind::text, "user_guide", "User Guide"},
      {"Help", MenuItemKind::text, "shortcuts", "Keyboard Shortcuts\tCtrl+?"},
      {"Help", MenuItemKind::separator, "", ""},
      {"Help", MenuItemKind::text, "report_bug", "Report a Bug..."},
      {"Help", MenuItemKind::text, "report_ai", "Report an AI Response..."},
      {"Help", MenuItemKind::separator, "", ""},
      {"Help", MenuItemKind::text, "terms", "Terms of Service"},
      {"Help", MenuItemKind::text, "privacy", "Privacy Policy"},
      {"Help", MenuItemKind::separator, "", ""},
      {"Help", MenuItemKind::text, "check_updates", "Check for Updates..."},
      {"Help", MenuItemKind::separator, "", ""},
      {"Help", MenuItemKind::text, "about", "About Tallowind"},
  };
  std::vector<Row> actual;
  for (const Menu& menu : app_menu_bar()) {
    for (const MenuItem& item : menu.items) {
      actual.push_back({std::string(menu.title), item.kind, std::string(item.id), menu_label(item)});
    }
  }
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].menu, expected[i].menu) << i;
    EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
    EXPECT_EQ(actual[i].id, expected[i].id) << i;
    EXPECT_EQ(actual[i].label, expected[i].label) << i;
  }
}

TEST(MenuModel, EditItemsCarryTheirEditingCommand) {
  std::vector<EditCommand> commands;
  for (const MenuItem& item : app_menu_bar()[1].items) {
    if (item.kind == MenuItemKind::edit) commands.push_back(item.edit);
  }
  EXPECT_EQ(commands, (std::vector<EditCommand>{EditCommand::undo, EditCommand::redo, EditCommand::cut,
                                                EditCommand::copy, EditCommand::paste, EditCommand::select_all}));
}

class RecordingMenuHost : public MenuHost {
 public:
  void emit(std::string_view event, const nlohmann::json& payload) override {
    emits.emplace_back(std::string(event), payload);
  }
  std::vector<std::pair<std::string, nlohmann::json>> emits;
};

TEST(MenuEvents, EachPageActionEmitsOnceWithItsId) {
  for (const char* id : {"new_project", "settings", "user_guide", "shortcuts", "report_bug", "report_ai", "terms",
                         "privacy", "check_updates", "about"}) {
    RecordingMenuHost host;
    handle_menu_event(host, id);
    ASSERT_EQ(host.emits.size(), 1u) << id;
    EXPECT_EQ(host.emits[0].first, "menu-action");
    EXPECT_EQ(host.emits[0].second, id);
  }
}

// Quit is the window's own: it closes at once, never through the page.
TEST(MenuEvents, QuitAndOtherIdsReachNothing) {
  for (const char* id : {"quit", "QUIT", "x", "", "Settings", "about "}) {
    RecordingMenuHost host;
    handle_menu_event(host, id);
    EXPECT_TRUE(host.emits.empty()) << id;
  }
}

}  // namespace
}  // namespace tallowind::app
