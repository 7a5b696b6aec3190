/*
 * Pins the fixed application settings, the updater settings and window icon built from them, and
 * where the data folder goes. Only the data-folder test changes process state: it rewrites
 * XDG_DATA_HOME and HOME, then restores them at its end.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <nlohmann/json.hpp>

#include "app/app_config.h"
#include "app/data_dir.h"

namespace tallowind::app {
namespace {

// The shipped name, identifier, security policy and window bounds must change here along with the
// configuration; file drops and zoom stay off.
TEST(AppConfig, FixedValues) {
  const AppConfig& c = app_config();
  EXPECT_EQ(c.product_name, "Tallowind");
  EXPECT_EQ(c.version, "1.4.30");
  EXPECT_EQ(c.identifier, "app.tallowind.desktop");
  EXPECT_EQ(c.content_security_policy,
            "default-src 'self'; connect-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.width, 1280);
  EXPECT_EQ(c.window.height, 800);
  EXPECT_EQ(c.window.min_width, 900);
  EXPECT_EQ(c.window.min_height, 600);
  EXPECT_FALSE(c.window.file_drop_enabled);
  EXPECT_FALSE(c.window.zoom_enabled);
  EXPECT_EQ(c.product.authors, "MarlgateLabs");
}

TEST(AppConfig, UpdaterSettingsAreOneHttpsEndpointAndAMinisignKeyFile) {
  // The settings are checked as JSON text: exactly one endpoint, over HTTPS, ending in the update
  // path and with no query string.
  const auto settings = nlohmann::json::parse(updater_settings_json(app_config().updater));
  ASSERT_EQ(settings["endpoints"].size(), 1u);
  const std::string endpoint = settings["endpoints"][0];
  EXPECT_TRUE(endpoint.starts_with("https://"));
  EXPECT_TRUE(endpoint.ends_with("/api/desktop/update"));
  EXPECT_EQ(endpoint.find('?'), std::string::npos);

  const std::string pubkey = settings["pubkey"];
  // 152 base64 characters hold 114 bytes, less one for the padding character, giving 113: a whole
  // minisign public key file that opens with its comment line and ends with a newline.
  ASSERT_EQ(pubkey.size(), 152u);
  std::string file(pubkey.size(), '\0');
  size_t len = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), pubkey.data(), pubkey.size(),
                              nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  file.resize(len);
  EXPECT_EQ(file.size(), 113u);
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key "));
  EXPECT_TRUE(file.ends_with("\n"));
}

TEST(AppConfig, WindowIconIs32SquareRgbaWithTransparentCorners) {
  const auto& icon = window_icon_rgba();
  // 32 × 32 pixels at four bytes each make 4096; the centre pixel's alpha is at (16 × 32 + 16) × 4
  // + 3 = 2115.
  ASSERT_EQ(icon.size(), 4096u);
  EXPECT_EQ(icon[3], 0);                         // top-left alpha
  EXPECT_EQ(icon[(16 * 32 + 16) * 4 + 3], 255);  // centre is opaque
}

struct DataDirCase {
  const char* name;
  const char* xdg;  // nullptr: unset
  const char* home;
  const char* expected;  // nullptr: "unknown path"
};

TEST(DataDir, FollowsXdgThenHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied because setenv may overwrite what getenv returned; the null checks still
  // record whether each variable was set.
  const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  // A relative XDG_DATA_HOME is ignored, so that case falls back to HOME/.local/share just as when
  // the variable is unset.
  for (const auto& c : std::vector<DataDirCase>{
           {"xdg", "/tmp/x", "/home/w", "/tmp/x/app.tallowind.desktop"},
           {"relative_xdg_ignored", "rel", "/home/w", "/home/w/.local/share/app.tallowind.desktop"},
           {"home", nullptr, "/home/w", "/home/w/.local/share/app.tallowind.desktop"},
       }) {
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    const auto dir = resolve_data_dir("app.tallowind.desktop");
    ASSERT_TRUE(dir.ok()) << c.name;
    EXPECT_EQ(dir.value().string(), c.expected) << c.name;
  }
  old_xdg ? setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  old_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace tallowind::app
