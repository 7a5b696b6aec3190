/*
 * Pins the menu bar model and how a chosen item reaches the page. The bar test flattens
 * app_menu_bar() into rows and compares them in order with a table. The event tests feed ids to
 * handle_menu_event through RecordingMenuHost, which keeps every emit so its count and payload can
 * be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu.h"

namespace tallowind::app {
namespace {

// One row per element of the bar: menu title, kind, id, label as shown, where a choice goes.
struct Row {
  std::string menu;
  MenuItemKind kind;
  std::string id;
  std::string label;
  MenuRoute route;
};

TEST(MenuModel, BarHoldsFileEditHelpWithTheirItemsInOrder) {
  using enum MenuItemKind;
  using enum MenuRoute;
  // Labels carry their accelerator after a tab and their mnemonic after an underscore. Edit items
  // with no id are routed to the view, Quit to close, and separators to none.
  const std::vector<Row> expected{
      {"File", text, "new_project", "New Project\tCtrl+N", page},
      {"File", separator, "", "", none},
      {"File", text, "settings", "Settings\tCtrl+,", page},
      {"File", separator, "", "", none},
      {"File", text, "quit", "Quit", close},
      {"Edit", edit, "undo", "_Undo", page},
      {"Edit", edit, "redo", "_Redo", page},
      {"Edit", separator, "", "", none},
      {"Edit", edit, "", "Cu_t", view},
      {"Edit", edit, "", "_Copy", view},
      {"Edit", edit, "", "_Paste", view},
      {"Edit", edit, "", "Select _All", view},
      {"Help", text, "user_guide", "User Guide", page},
      {"Help", text, "shortcuts", "Keyboard Shortcuts\tCtrl+?", page},
      {"Help", separator, "", "", none},
      {"Help", text, "report_bug", "Report a Bug...", page},
      {"Help", text, "report_ai", "Report an AI Response...", page},
      {"Help", separator, "", "", none},
      {"Help", text, "terms", "Terms of Service", page},
      {"Help", text, "privacy", "Privacy Policy", page},
      {"Help", separator, "", "", none},
      {"Help", text, "check_updates", "Check for Updates...", page},
      {"Help", separator, "", "", none},
      {"Help", text, "about", "About Tallowind", page},
  };
  std::vector<Row> actual;
  for (const Menu& menu : app_menu_bar()) {
    for (const MenuItem& item : menu.items) {
      actual.push_back({std::string(menu.title), item.kind, std::string(item.id), menu_label(item), item.route});
    }
  }
  ASSERT_EQ(actual.size(), expected.size());
  // Each mismatch is reported with its row index, so a moved or renamed item points straight at
  // its place.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].menu, expected[i].menu) << i;
    EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
    EXPECT_EQ(actual[i].id, expected[i].id) << i;
    EXPECT_EQ(actual[i].label, expected[i].label) << i;
    EXPECT_EQ(actual[i].route, expected[i].route) << i;
  }
}

// The command gives an Edit item its platform keys, and for the view's own items the command it runs.
TEST(MenuModel, EditItemsCarryTheirEditingCommand) {
  std::vector<EditCommand> commands;
  // Index 1 is the Edit menu in the bar's order. Only edit-kind items are collected, so separators
  // drop out and the six commands must come in exactly this order.
  for (const MenuItem& item : app_menu_bar()[1].items) {
    if (item.kind == MenuItemKind::edit) commands.push_back(item.edit);
  }
  EXPECT_EQ(commands, (std::vector<EditCommand>{EditCommand::undo, EditCommand::redo, EditCommand::cut,
                                                EditCommand::copy, EditCommand::paste, EditCommand::select_all}));
}

class RecordingMenuHost : public MenuHost {
 public:
  // Records each event instead of sending it, so the test sees every name and payload in the order
  // they were emitted.
  void emit(std::string_view event, const nlohmann::json& payload) override {
    emits.emplace_back(std::string(event), payload);
  }
  std::vector<std::pair<std::string, nlohmann::json>> emits;
};

TEST(MenuEvents, EachPageActionEmitsOnceWithItsId) {
  for (const char* id : {"new_project", "settings", "undo", "redo", "user_guide", "shortcuts", "report_bug",
                         "report_ai", "terms", "privacy", "check_updates", "about"}) {
    RecordingMenuHost host;
    // Each id must give exactly one "menu-action" event, whose payload is the id string itself.
    handle_menu_event(host, id);
    ASSERT_EQ(host.emits.size(), 1u) << id;
    EXPECT_EQ(host.emits[0].first, "menu-action");
    EXPECT_EQ(host.emits[0].second, id);
  }
}

// Quit is the window's own (it closes at once); the view's editing commands and separators have
// no id to reach the page with.
TEST(MenuEvents, OtherIdsReachNothing) {
  // Matching is exact: a change of case, a trailing space, the empty id and unknown words all emit
  // nothing, as do the view-only editing commands and quit.
  for (const char* id : {"quit", "cut", "copy", "paste", "select_all", "", "QUIT", "Undo", "x", "Settings", "about "}) {
    RecordingMenuHost host;
    handle_menu_event(host, id);
    EXPECT_TRUE(host.emits.empty()) << id;
  }
}

}  // namespace
}  // namespace tallowind::app
