#pragma once
// The grant table of the window "main": which of the frame's own operations a page may call, and
// the URL opener's address scope. Our own commands never meet it. Kept as data; the refusal texts
// are fixed.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace tallowind::app {

enum class OriginKind { local, remote };

// Who is calling: the kind of origin of the page (with its address), the window and web view labels.
struct Caller {
  OriginKind origin;
  std::string_view url;
  std::string_view window;
  std::string_view webview;
};

// The one caller our hosts let through: a page of our own origin in the window "main".
Caller main_window_caller();

// A grant or denial of one operation.
struct Grant {
  std::string_view operation;
  OriginKind origin;
  std::string_view remote_url;  // remote grants only: the address pattern of the pages
  std::span<const std::string_view> windows;
  std::span<const std::string_view> webviews;
};

struct FacilityScope {
  std::string_view facility;
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

struct GrantTable {
  bool own_command_gate = false;  // our own commands are not tested against the table
  std::span<const Grant> grants;
  std::span<const Grant> denials;
  std::vector<FacilityScope> facility_scopes;
};

// The table of this build.
const GrantTable& main_window_grants();

// "*" stands for any run of characters; everything else matches itself. The whole text must match.
bool glob_match(std::string_view pattern, std::string_view text);

// Whether `caller` may call `operation` (the name after the frame prefix). A refusal names the
// operation as the page sent it: "Command {} not allowed by ACL".
Status check_frame_op(const GrantTable& table, std::string_view full_name, std::string_view operation,
                      const Caller& caller);

// Whether the URL opener may open `url`, optionally with a named program: "Not allowed to open url
// {}{}". We open with the system's default handler only, so naming a program is refused as well.
Status check_opener_url(const GrantTable& table, std::string_view url, std::string_view program = {});

}  // namespace tallowind::app
