/*
 * Builds the fixed configuration once and hands it out by reference, turns the updater settings
 * into the JSON text the facility reads, and draws the application icon as RGBA bytes. The icon is
 * computed rather than loaded: draw_icon maps each pixel onto a 32-unit grid, paints a rounded
 * tile with a diagonal gradient, then paints the white candle over it.
 */
#include "app/app_config.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#ifndef TALLOWIND_UPDATER_ENDPOINT
#error "TALLOWIND_UPDATER_ENDPOINT is a build setting"
#endif
#ifndef TALLOWIND_UPDATER_PUBKEY
#error "TALLOWIND_UPDATER_PUBKEY is a build setting"
#endif

namespace tallowind::app {

const AppConfig& app_config() {
  // A function-local static, built on the first call, so every caller shares one object; its
  // string views refer to literals and build macros, which last for the whole run.
  static const AppConfig config{
      .product_name = "Tallowind",
      .version = "1.4.30",
      .identifier = "app.tallowind.desktop",
      .window =
          WindowSpec{
              .label = "main",
              .page = "index.html",
              .title = "Tallowind",
              .width = 1280,
              .height = 800,
              .min_width = 900,
              .min_height = 600,
              .resizable = true,
              .maximized = false,
              .file_drop_enabled = false,
              .zoom_enabled = false,
              .private_browsing = false,
              .extensions_enabled = false,
          },
      .content_security_policy =
          "default-src 'self'; connect-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:",
      .updater =
          UpdaterSettings{
              .endpoint = TALLOWIND_UPDATER_ENDPOINT,
              .pubkey = TALLOWIND_UPDATER_PUBKEY,
          },
      .product =
          ProductInfo{
              .name = "Tallowind",
              .version = "1.4.30",
              .authors = "MarlgateLabs",
              .description = "A desktop fiction writing platform with local AI integration",
          },
      .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                       "icons/icon.ico"},
  };
  return config;
}

std::string updater_settings_json(const UpdaterSettings& settings) {
  nlohmann::ordered_json out;
  // ordered_json keeps insertion order, so the text always reads endpoints first, then pubkey,
  // with the one endpoint wrapped in an array.
  out["endpoints"] = nlohmann::ordered_json::array({std::string(settings.endpoint)});
  out["pubkey"] = std::string(settings.pubkey);
  return out.dump();
}

namespace {

// Our own icon: a candle on a violet tile, the tile fading to magenta. Drawn on a 32-unit grid
// sampled at each pixel's centre, so any size shows the same picture.
std::vector<std::uint8_t> draw_icon(int n) {
  // All bytes start at zero, so any pixel outside the tile stays transparent.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4, 0);
  const auto put = [&](int x, int y, int r, int g, int b, int a) {
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) * 4;
    px[i] = static_cast<std::uint8_t>(r);
    px[i + 1] = static_cast<std::uint8_t>(g);
    px[i + 2] = static_cast<std::uint8_t>(b);
    px[i + 3] = static_cast<std::uint8_t>(a);
  };
  constexpr double grid = 32.0;
  constexpr double radius = 7.0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double u = (x + 0.5) * grid / n;
      const double v = (y + 0.5) * grid / n;
      // Rounded tile: outside the corner circles stays transparent.
      const double cx = std::clamp(u, radius, grid - radius);
      const double cy = std::clamp(v, radius, grid - radius);
      // (cx, cy) is the nearest point of the inner square from 7 to 25; a point more than 7 units
      // from it lies beyond a rounded corner.
      if (std::hypot(u - cx, v - cy) > radius) continue;
      // At n = 32, t runs from 0 at the top-left pixel centre to 1 at the bottom-right (u = v =
      // 31.5 gives 62 / 62), fading from (139, 61, 234) to (209, 62, 230).
      const double t = (u + v - 1.0) / (2.0 * (grid - 1));
      put(x, y, static_cast<int>(139 + t * (209 - 139)), static_cast<int>(61 + t * (62 - 61)),
          static_cast<int>(234 + t * (230 - 234)), 255);
      const bool body = u >= 13.0 && u < 19.0 && v >= 17.0 && v < 27.0;
      const double fy = (v - 12.0) / 6.5;
      const double fx = (u - 16.0) / 3.3;
      // An ellipse centred at (16, 12), 3.3 units to each side; above the centre fy² is weighted
      // 0.6, which stretches the tip upward until the v >= 5 bound cuts it off.
      const bool flame = v >= 5.0 && v < 16.0 && fx * fx + fy * fy * (fy < 0 ? 0.6 : 1.0) <= 1.0;
      if (body || flame) put(x, y, 255, 255, 255, 255);
    }
  }
  return px;
}

}  // namespace

std::vector<std::uint8_t> app_icon_rgba(int size) { return draw_icon(size); }

const std::vector<std::uint8_t>& window_icon_rgba() {
  static const std::vector<std::uint8_t> icon = draw_icon(kWindowIconSize);
  return icon;
}

}  // namespace tallowind::app
