#include "app/menu.h"

#include <algorithm>
#include <array>

namespace tallowind::app {

namespace {

constexpr MenuItem text(std::string_view id, std::string_view label, std::string_view hint = {}) {
  return {MenuItemKind::text, id, label, hint};
}
constexpr MenuItem separator() { return {MenuItemKind::separator, {}, {}, {}}; }
constexpr MenuItem edit(EditCommand command, std::string_view label) {
  return {MenuItemKind::edit, {}, label, {}, command};
}

constexpr std::array kFile{
    text("new_project", "New Project", "+N"), separator(), text("settings", "Settings", "+,"), separator(),
    text("quit", "Quit"),
};

// Labels carry the access letter after "_", as GTK writes mnemonics.
constexpr std::array kEdit{
    edit(EditCommand::undo, "_Undo"),     edit(EditCommand::redo, "_Redo"),  separator(),
    edit(EditCommand::cut, "Cu_t"),       edit(EditCommand::copy, "_Copy"),  edit(EditCommand::paste, "_Paste"),
    edit(EditCommand::select_all, "Select _All"),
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

// The ids that travel to the page as "menu-action".
constexpr std::array<std::string_view, 10> kPageActions{
    "new_project", "settings", "user_guide", "shortcuts", "report_bug",
    "report_ai",   "terms",    "privacy",    "check_updates", "about",
};

}  // namespace

std::span<const Menu> app_menu_bar() { return kBar; }

std::string menu_label(const MenuItem& item) {
  std::string label(item.label);
  if (!item.hint_key.empty()) {
    label += '\t';
    label += kMenuModifier;
    label += item.hint_key;
  }
  return label;
}

void handle_menu_event(MenuHost& host, std::string_view id) {
  if (std::find(kPageActions.begin(), kPageActions.end(), id) != kPageActions.end()) {
    host.emit(kMenuActionEvent, std::string(id));
  }
}

}  // namespace tallowind::app
