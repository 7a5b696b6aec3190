/*
 * Turns a bridge reply into an HTTP answer: the reply's kind picks the content type, an error
 * becomes status 400, and the body moves over unchanged.
 */
#include "platform/http_answer.h"

namespace tallowind::platform {

HttpAnswer http_answer(bridge::Reply reply) {
  HttpAnswer answer;
  switch (reply.kind) {
    case bridge::Reply::Kind::json:
      answer.content_type = "application/json";
      break;
    case bridge::Reply::Kind::bytes:
      answer.content_type = "application/octet-stream";
      break;
    case bridge::Reply::Kind::error:
      answer.status = 400;
      answer.content_type = "text/plain; charset=utf-8";
      break;
  }
  answer.body = std::move(reply.body);
  // A reply that sent no channel messages adds no header.
  if (reply.channel_messages > 0) {
    answer.headers.emplace_back(kChannelMessagesHeader, std::to_string(reply.channel_messages));
  }
  return answer;
}

}  // namespace tallowind::platform
