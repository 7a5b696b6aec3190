#pragma once
// How both hosts answer a call of the page over HTTP: 200 with JSON or bytes, 400 with the plain
// error text, and the number of channel messages sent before the answer as a header, so the page
// waits for every message before it resolves the call.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/reply.h"

namespace tallowind::platform {

inline constexpr std::string_view kChannelMessagesHeader = "X-Tallowind-Channel-Messages";

struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

HttpAnswer http_answer(bridge::Reply reply);

}  // namespace tallowind::platform
