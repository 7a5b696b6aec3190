#pragma once
// The AI proxy: the interface's only way to a language-model server, and only to one on this
// computer. One-shot requests return the answer body as text; streamed requests hand each network
// chunk of the answer to a callback (the page's channel) as it arrives.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "net/web_url.h"

namespace tallowind::commands {

// A one-shot answer body may hold at most this many bytes; so may the kept body of an error answer.
inline constexpr std::uint64_t kAiResponseLimit = 52428800;
inline constexpr std::uint64_t kAiDefaultTimeoutMs = 30000;
inline constexpr std::uint64_t kAiDefaultStreamTimeoutMs = 600000;

// The arguments of `ai_proxy`, `ai_proxy_stream` and their `ollama_` twins.
struct AiProxyRequest {
  std::string url;
  std::string method;                       // one-shot only: "POST" in any case, else a GET
  std::optional<std::string> body;          // none sends an empty body
  std::optional<std::uint64_t> timeout_ms;  // none: 30000 one-shot, 600000 streamed; 0 times out at once
};

// The address a request may go to: `url` parsed and normalised, when it is plain http or https to
// localhost, 127.0.0.1 or [::1] without credentials; otherwise the "Blocked: ..." error naming the
// text as given.
Result<net::WebUrl> ensure_localhost_url(std::string_view url);

// One request; the answer body as text (`ai_proxy`, `ollama_proxy`).
Result<std::string> ai_proxy(const AiProxyRequest& request);

// One POST whose answer is handed to `on_chunk` piece by piece in arrival order, as valid UTF-8
// (`ai_proxy_stream`, `ollama_proxy_stream`). Succeeds after the last piece has been handed over. An
// exception from `on_chunk` (the channel refusing a message) stops the transfer and becomes the error.
Status ai_proxy_stream(const AiProxyRequest& request, const std::function<void(std::string)>& on_chunk);

// The bodies as the command bridge binds them, arguments in the order the page names them: `url`,
// `method`, `body`, `timeoutMs` for `ai_proxy` and `ollama_proxy`; `url`, `body`, `timeoutMs`,
// `onChunk` for `ai_proxy_stream` and `ollama_proxy_stream`. Each chunk goes to `on_chunk` (the
// page's channel, bound as a plain callback) as one text message.
Result<std::string> ai_proxy_command(const std::string& url, const std::string& method,
                                     const std::optional<std::string>& body, std::optional<std::uint64_t> timeout_ms);
Status ai_proxy_stream_command(const std::string& url, const std::string& body, std::optional<std::uint64_t> timeout_ms,
                               std::function<void(std::string)> on_chunk);

}  // namespace tallowind::commands
