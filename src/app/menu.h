#pragma once
// The application menu as data (File, Edit, Help) and where each item goes when chosen: Quit closes
// the window, Undo, Redo and the other items of our own reach the page as the event "menu-action"
// with their id, and Cut, Copy, Paste and Select All run the web view's own editing command.

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallowind::app {

// The modifier text of the shortcut hints of our own items; those hints are text only.
inline constexpr std::string_view kMenuModifier = "Ctrl";
inline constexpr std::string_view kMenuActionEvent = "menu-action";

enum class MenuItemKind { text, separator, edit };

// The platform's standard editing commands, which give an Edit item its platform keys: the window
// binds undo's and redo's, the web view takes those of the others itself.
enum class EditCommand { none, undo, redo, cut, copy, paste, select_all };

// Where a chosen item goes.
enum class MenuRoute {
  none,   // a separator
  close,  // the window closes, at once: closing waits for the input made before in its own way
  // The page gets "menu-action" with the item's id after the input made before. Undo and Redo go
  // here: the page undoes in the focused field only, where the web view's own command would walk
  // one history of the whole page, into text behind a dialog.
  page,
  view,  // the web view runs the item's editing command on the focused field, after the input before
};

struct MenuItem {
  MenuItemKind kind;
  std::string_view id;        // the id the page gets, or the window's own ("quit"); empty for none
  std::string_view label;     // text items: our label; edit items: the label with its access letter
  std::string_view hint_key;  // the key part of the shortcut hint ("+N"), or empty
  EditCommand edit = EditCommand::none;
  MenuRoute route = MenuRoute::none;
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

// What the application needs to pass a chosen item on to the page.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // An event to every listener of the page; a failure is dropped.
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

// Passes an item that goes to the page on to it, found by its id compared byte for byte; any other
// id does nothing ("quit" included: the window closes itself).
void handle_menu_event(MenuHost& host, std::string_view id);

}  // namespace tallowind::app
