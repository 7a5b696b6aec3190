/*
 * Holds the main window's grant table as constant data and checks requests against it. A frame
 * operation passes when no denial matches the caller and some grant does. To match, a grant must
 * agree on the operation name and the origin kind (and, for remote origins, the page address), and
 * must match the window label or the web view label by glob. Opening a URL is checked separately
 * against the opener's scope, a list of allowed and a list of denied JSON entries, each compared
 * on its "url" pattern.
 */
#include "app/permissions.h"

#include <algorithm>
#include <array>

namespace tallowind::app {

namespace {

constexpr std::array<std::string_view, 1> kMainWindow{"main"};

// Every grant here is for local pages and names only the window "main". Its web view list is
// empty, so a match has to come through the window label.
constexpr Grant local_main(std::string_view operation) {
  return {operation, OriginKind::local, {}, kMainWindow, {}};
}

// Only what the interface uses, the harmless window reads and the process operations: every other
// operation of the frame (changing or closing the window, opening a path, ...) finds no grant.
constexpr std::array kGrants{
    local_main("app_version"),         // Application
    local_main("flush_done"),          // Events: the page has saved what it held before an exit
    local_main("window_inner_size"),   // Window queries
    local_main("window_is_maximized"),
    local_main("dialog_open"),         // File dialogs
    local_main("dialog_save"),
    local_main("opener_open_url"),     // URL opener
    local_main("process_exit"),        // Process
    local_main("process_restart"),
    local_main("updater_check"),       // Updater: check, then download and install in one step
    local_main("updater_download_and_install"),
};

bool matches(const Grant& g, std::string_view operation, const Caller& caller) {
  if (g.operation != operation || g.origin != caller.origin) return false;
  if (g.origin == OriginKind::remote && !glob_match(g.remote_url, caller.url)) return false;
  // True when any pattern in the list matches; an empty list matches nothing.
  const auto any = [](std::span<const std::string_view> patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view p) { return glob_match(p, label); });
  };
  // Either label is enough: a caller in window "main" passes whatever its web view label is.
  return any(g.windows, caller.window) || any(g.webviews, caller.webview);
}

// An entry that is not an object, has no "url", or has a "url" that is not a string never matches;
// none of these cases throws.
bool scope_entry_matches(const nlohmann::json& entry, std::string_view url) {
  if (!entry.is_object()) return false;
  const auto it = entry.find("url");
  return it != entry.end() && it->is_string() && glob_match(it->get_ref<const std::string&>(), url);
}

}  // namespace

// The address and both labels are string literals, so the views never dangle.
Caller main_window_caller() { return {OriginKind::local, "tallowind://localhost/", "main", "main"}; }

// Built once on first use as a function-local static, because the scope entries are JSON values
// held in vectors, which cannot be constexpr.
const GrantTable& main_window_grants() {
  static const GrantTable table{
      .own_command_gate = false,
      .grants = kGrants,
      .denials = {},
      .facility_scopes = {FacilityScope{
          .facility = "opener",
          .allowed = {{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}},
          .denied = {},
      }},
  };
  return table;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy match with backtracking to the last star.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  // star records the last star in the pattern, and mark the text position that star currently
  // reaches. On a mismatch the star takes one more character and matching starts again just after
  // it. For "a*c" against "abbc", the "a" matches, then "c" fails against both "b"s as mark moves
  // to 2 and then 3, then "c" matches and both ends are reached.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status check_frame_op(const GrantTable& table, std::string_view full_name, std::string_view operation,
                      const Caller& caller) {
  const auto hit = [&](std::span<const Grant> list) {
    return std::any_of(list.begin(), list.end(), [&](const Grant& g) { return matches(g, operation, caller); });
  };
  // A matching denial wins over any grant, and an operation with no matching grant is refused, so
  // anything not listed is denied.
  if (hit(table.denials) || !hit(table.grants)) {
    return fail("Command " + std::string(full_name) + " not allowed by ACL");
  }
  return {};
}

Status check_opener_url(const GrantTable& table, std::string_view url, std::string_view program) {
  const std::string refusal = "Not allowed to open url " + std::string(url) +
                              (program.empty() ? std::string() : " with " + std::string(program));
  const auto scope = std::find_if(table.facility_scopes.begin(), table.facility_scopes.end(),
                                  [](const FacilityScope& s) { return s.facility == "opener"; });
  // A missing opener scope, or any named program, refuses the call before the address is looked
  // at.
  if (scope == table.facility_scopes.end() || !program.empty()) return fail(refusal);
  const auto any = [&](const std::vector<nlohmann::json>& list) {
    return std::any_of(list.begin(), list.end(), [&](const nlohmann::json& e) { return scope_entry_matches(e, url); });
  };
  // Denied entries are tested first and override allowed ones; the refusal text is the same in
  // every case.
  if (any(scope->denied) || !any(scope->allowed)) return fail(refusal);
  return {};
}

}  // namespace tallowind::app
