/*
 * Defines the menu bar as compile-time tables built by small helpers, formats item labels with
 * their shortcut hints, and routes a chosen id. Only items routed to the page are passed on, as a
 * menu-action event that carries the id. The tables have static storage, so the spans and string
 * views handed out stay valid for the program's whole life.
 */
#include "app/menu.h"

#include <array>

namespace tallowind::app {

namespace {

// An item of our own that reaches the page.
constexpr MenuItem text(std::string_view id, std::string_view label, std::string_view hint = {}) {
  // Text items always go to the page and carry no editing command.
  return {MenuItemKind::text, id, label, hint, EditCommand::none, MenuRoute::page};
}
// A separator has no id and keeps the route none, so the page lookup can never match it.
constexpr MenuItem separator() { return {MenuItemKind::separator, {}, {}, {}}; }
// An editing command the page carries out itself, as the page action `id`.
constexpr MenuItem page_edit(EditCommand command, std::string_view id, std::string_view label) {
  return {MenuItemKind::edit, id, label, {}, command, MenuRoute::page};
}
// An editing command the web view carries out.
constexpr MenuItem view_edit(EditCommand command, std::string_view label) {
  // These items have no id: the web view runs the command itself, and nothing reaches the page.
  return {MenuItemKind::edit, {}, label, {}, command, MenuRoute::view};
}

// Quit is the only item routed to close, so handle_menu_event passes it by.
constexpr std::array kFile{
    text("new_project", "New Project", "+N"),
    separator(),
    text("settings", "Settings", "+,"),
    separator(),
    MenuItem{MenuItemKind::text, "quit", "Quit", {}, EditCommand::none, MenuRoute::close},
};

// Labels carry the access letter after "_", as GTK writes mnemonics.
constexpr std::array kEdit{
    page_edit(EditCommand::undo, "undo", "_Undo"),
    page_edit(EditCommand::redo, "redo", "_Redo"),
    separator(),
    view_edit(EditCommand::cut, "Cu_t"),
    view_edit(EditCommand::copy, "_Copy"),
    view_edit(EditCommand::paste, "_Paste"),
    view_edit(EditCommand::select_all, "Select _All"),
};

constexpr std::array kHelp{
    text("user_guide", "User Guide"),
    text("shortcuts", "Keyboard Shortcuts", "+?"),
    separator(),
    text("report_bug", "Report a Bug..."),
    text("report_ai", "Report an AI Response..."),
    separator(),
    text("terms", "Terms of Service"),
    text("privacy", "Privacy Policy"),
    separator(),
    text("check_updates", "Check for Updates..."),
    separator(),
    text("about", "About Tallowind"),
};

constexpr std::array kBar{
    Menu{"file", "File", kFile},
    Menu{"edit", "Edit", kEdit},
    Menu{"help", "Help", kHelp},
};

}  // namespace

std::span<const Menu> app_menu_bar() { return kBar; }

// For "New Project" with the hint "+N" this gives "New Project\tCtrl+N"; an item without a hint
// keeps its bare label.
std::string menu_label(const MenuItem& item) {
  std::string label(item.label);
  if (!item.hint_key.empty()) {
    label += '\t';
    label += kMenuModifier;
    label += item.hint_key;
  }
  return label;
}

// Walks the menus in bar order and stops at the first page item with this id. Every page item has
// a non-empty id, so an empty id never matches.
void handle_menu_event(MenuHost& host, std::string_view id) {
  for (const Menu& menu : kBar) {
    for (const MenuItem& item : menu.items) {
      if (item.route == MenuRoute::page && item.id == id) {
        // The payload is the id as a JSON string.
        host.emit(kMenuActionEvent, std::string(id));
        return;
      }
    }
  }
}

}  // namespace tallowind::app
