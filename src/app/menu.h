#pragma once
// The application menu as data (File, Edit, Help) and the routing of a clicked item: the items of
// our own reach the page as the event "menu-action" with their id, except Quit, which the window
// handles itself (it closes at once, with its own wait for the page).

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallowind::app {

// The modifier text of the shortcut hints of our own items; those hints are text only.
inline constexpr std::string_view kMenuModifier = "Ctrl";
inline constexpr std::string_view kMenuActionEvent = "menu-action";

enum class MenuItemKind { text, separator, edit };

// The platform's standard editing commands, acting on the focused web view, with the platform's
// keys: the window binds undo's and redo's, the web view takes those of the others itself.
enum class EditCommand { none, undo, redo, cut, copy, paste, select_all };

struct MenuItem {
  MenuItemKind kind;
  std::string_view id;        // text items only
  std::string_view label;     // text items: our label; edit items: the label with its access letter
  std::string_view hint_key;  // the key part of the shortcut hint ("+N"), or empty
  EditCommand edit = EditCommand::none;
};

struct Menu {
  std::string_view id;
  std::string_view title;
  std::span<const MenuItem> items;
};

// The menu bar in order: File, Edit, Help.
std::span<const Menu> app_menu_bar();

// The label as shown: the label, then for a hint a tab, the modifier text and the key part.
std::string menu_label(const MenuItem& item);

// What the application needs to pass a menu click on to the page.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // An event to every listener of the page; a failure is dropped.
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

// Passes a click on to the page by the item's id, compared byte for byte; "quit" and unknown ids
// do nothing.
void handle_menu_event(MenuHost& host, std::string_view id);

}  // namespace tallowind::app
