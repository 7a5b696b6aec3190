/*
 * Tests the main window's permission table, the opener's address rule and the glob matcher they
 * rely on. Frame operations are checked with check_frame_op against main_window_grants() or a
 * small hand-built GrantTable, using callers that differ in origin kind, origin and labels. Opener
 * addresses go through check_opener_url. Both table-driven suites name each case, so a failure
 * reports which row broke.
 */
#include <gtest/gtest.h>

#include <array>

#include "app/permissions.h"

namespace tallowind::app {
namespace {

struct OpCase {
  const char* name;
  const char* operation;
  Caller caller;
  bool allowed;
};

// Lets googletest print a case by its name instead of by its raw bytes.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Only the local origin with the main labels is expected to pass; the other two callers differ
// from it either in their labels or in their origin.
constexpr Caller kLocalMain{OriginKind::local, "tallowind://localhost/", "main", "main"};
constexpr Caller kLocalOther{OriginKind::local, "tallowind://localhost/", "other", "other"};
constexpr Caller kRemoteMain{OriginKind::remote, "https://evil.example/", "main", "main"};

class GrantMatcher : public ::testing::TestWithParam<OpCase> {};

TEST_P(GrantMatcher, AllowsOnlyGrantedOperationsFromOurPagesInMain) {
  const OpCase& c = GetParam();
  // The full command name is the operation behind a "frame/" prefix, and a refusal must name it
  // exactly in the ACL message.
  const std::string full = std::string("frame/") + c.operation;
  const Status s = check_frame_op(main_window_grants(), full, c.operation, c.caller);
  EXPECT_EQ(s.ok(), c.allowed);
  if (!c.allowed) {
    EXPECT_EQ(s.error(), "Command " + full + " not allowed by ACL");
  }
}

// Besides the granted operations, the rows refuse a granted operation from the wrong window or
// from a remote page. They also refuse neighbours of granted operations, such as downloading alone
// or opening a path, as well as a change of letter case and the empty name.
INSTANTIATE_TEST_SUITE_P(
    Table, GrantMatcher,
    ::testing::Values(OpCase{"version_from_main", "app_version", kLocalMain, true},
                      OpCase{"version_from_other_window", "app_version", kLocalOther, false},
                      OpCase{"version_from_remote_page", "app_version", kRemoteMain, false},
                      OpCase{"inner_size", "window_inner_size", kLocalMain, true},
                      OpCase{"is_maximized", "window_is_maximized", kLocalMain, true},
                      OpCase{"open_dialog", "dialog_open", kLocalMain, true},
                      OpCase{"save_dialog", "dialog_save", kLocalMain, true},
                      OpCase{"open_url", "opener_open_url", kLocalMain, true},
                      OpCase{"exit", "process_exit", kLocalMain, true},
                      OpCase{"restart", "process_restart", kLocalMain, true},
                      OpCase{"restart_from_remote", "process_restart", kRemoteMain, false},
                      OpCase{"update_check", "updater_check", kLocalMain, true},
                      OpCase{"update_install", "updater_download_and_install", kLocalMain, true},
                      OpCase{"update_install_from_remote", "updater_download_and_install", kRemoteMain, false},
                      OpCase{"update_download_alone", "updater_download", kLocalMain, false},
                      OpCase{"set_title", "window_set_title", kLocalMain, false},
                      OpCase{"close_window", "window_close", kLocalMain, false},
                      OpCase{"create_webview", "webview_create", kLocalMain, false},
                      OpCase{"open_path", "opener_open_path", kLocalMain, false},
                      OpCase{"case_matters", "App_Version", kLocalMain, false},
                      OpCase{"empty", "", kLocalMain, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GrantMatcher, DenialWinsOverGrantAndLabelsAreGlobs) {
  constexpr std::array<std::string_view, 1> any_window{"ma*"};
  // The window glob "ma*" lets a window labelled "mainframe" in. The remote grant holds only for
  // origins matching its URL glob, so another remote origin is refused.
  const std::array grants{Grant{"app_version", OriginKind::local, {}, any_window, {}},
                          Grant{"app_version", OriginKind::remote, "https://docs.example/*", any_window, {}}};
  const std::array denials{Grant{"process_exit", OriginKind::local, {}, any_window, {}}};
  const std::array both{Grant{"process_exit", OriginKind::local, {}, any_window, {}}};
  GrantTable table{.grants = grants, .denials = denials, .facility_scopes = {}};
  EXPECT_TRUE(check_frame_op(table, "a", "app_version", {OriginKind::local, "", "mainframe", ""}).ok());
  EXPECT_TRUE(check_frame_op(table, "a", "app_version", {OriginKind::remote, "https://docs.example/x", "main", ""}).ok());
  EXPECT_FALSE(check_frame_op(table, "a", "app_version", {OriginKind::remote, "https://evil.example/", "main", ""}).ok());
  // With the same operation now both granted and denied, the denial decides and the call fails.
  table.grants = both;
  EXPECT_FALSE(check_frame_op(table, "p", "process_exit", kLocalMain).ok());
}

struct UrlCase {
  const char* name;
  const char* url;
  const char* program;
  const char* refusal;  // empty when allowed
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class OpenerScope : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenerScope, AllowsMailTelAndWebAddressesOnly) {
  const UrlCase& c = GetParam();
  // An empty refusal marks an allowed case; otherwise the message must match exactly, with " with
  // <program>" appended when a program is named.
  const Status s = check_opener_url(main_window_grants(), c.url, c.program);
  EXPECT_EQ(s.ok(), std::string(c.refusal).empty());
  if (!s.ok()) {
    EXPECT_EQ(s.error(), c.refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenerScope,
    ::testing::Values(
        UrlCase{"mail_report", "mailto:bugs@tallowind.app?subject=Tallowind%20Desktop%20Bug%20Report&body=%0A", "", ""},
        UrlCase{"mail_short", "mailto:a@b?subject=x", "", ""}, UrlCase{"tel", "tel:1", "", ""},
        UrlCase{"http_host", "http://x", "", ""}, UrlCase{"https_path", "https://x/y", "", ""},
        UrlCase{"https_prefix_only", "https://", "", ""},
        UrlCase{"file", "file:///etc/passwd", "", "Not allowed to open url file:///etc/passwd"},
        UrlCase{"ftp", "ftp://x", "", "Not allowed to open url ftp://x"},
        UrlCase{"bare_path", "/home/u/x", "", "Not allowed to open url /home/u/x"},
        UrlCase{"javascript", "javascript:alert(1)", "", "Not allowed to open url javascript:alert(1)"},
        UrlCase{"upper_case_scheme", "HTTPS://x", "", "Not allowed to open url HTTPS://x"},
        UrlCase{"leading_space", " https://x", "", "Not allowed to open url  https://x"},
        UrlCase{"http_without_slashes", "http:x", "", "Not allowed to open url http:x"},
        UrlCase{"empty", "", "", "Not allowed to open url "},
        UrlCase{"file_with_program", "file:///x", "firefox", "Not allowed to open url file:///x with firefox"},
        UrlCase{"named_program", "https://x", "firefox", "Not allowed to open url https://x with firefox"}),
    [](const auto& info) { return std::string(info.param.name); });

// A star matches any run, the empty one included, and several stars must backtrack as in
// "aXbYbZc". The match is anchored at both ends, so "main" does not fit "main2" and an empty
// pattern does not match "x".
TEST(Glob, StarIsAnyRunAndTheWholeTextMustMatch) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_FALSE(glob_match("main", "mai"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("a*b*c", "aXbYbZc"));
  EXPECT_FALSE(glob_match("a*b*c", "aXbYbZ"));
  EXPECT_TRUE(glob_match("*://*", "https://x"));
  EXPECT_FALSE(glob_match("", "x"));
}

}  // namespace
}  // namespace tallowind::app
