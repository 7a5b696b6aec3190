#pragma once
// The fixed application configuration built into the executable: product data, the one window,
// the page's content-security policy and the updater's settings. Nothing of it is read at run time.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tallowind::app {

// The window "main" and its web view, in logical pixels of the page area.
struct WindowSpec {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool resizable;
  bool maximized;
  bool file_drop_enabled;  // off: a dropped file reaches the page as an ordinary drop event
  bool zoom_enabled;       // page zoom by keys and mouse wheel
  bool private_browsing;   // off: the web view keeps its storage from run to run
  bool extensions_enabled;
};

// The updater facility's settings: one HTTPS endpoint and the minisign public key file, Base64.
struct UpdaterSettings {
  std::string_view endpoint;
  std::string_view pubkey;
};

// The frame's description of the application.
struct ProductInfo {
  std::string_view name;
  std::string_view version;
  std::string_view authors;
  std::string_view description;
};

struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  WindowSpec window;
  std::string_view content_security_policy;
  UpdaterSettings updater;
  ProductInfo product;
  std::array<std::string_view, 5> bundle_icons;
};

// The one configuration of this build.
const AppConfig& app_config();

// The updater settings as the facility reads them: {"endpoints": [...], "pubkey": "..."}.
std::string updater_settings_json(const UpdaterSettings& settings);

// The window icon: 32 by 32 pixels, four bytes each (red, green, blue, alpha), rows top to bottom.
constexpr int kWindowIconSize = 32;
const std::vector<std::uint8_t>& window_icon_rgba();
// The same picture at another size (the desktop entry's icon), in the same pixel layout.
std::vector<std::uint8_t> app_icon_rgba(int size);

}  // namespace tallowind::app
