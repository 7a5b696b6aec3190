#include "platform/input_order.h"

#include <utility>

namespace tallowind::platform {

void InputOrder::after_keys(std::function<void()> work) {
  // Work that held work starts as it runs (a quit asking the page to save) runs at once, as it would
  // have without the wait.
  if ((held_.empty() || releasing_) && !keys_sent_) {
    work();
    return;
  }
  held_.push_back(std::move(work));
  if (!fencing_) send_marker();
}

void InputOrder::send_marker() {
  fencing_ = true;
  keys_sent_ = false;  // every key sent so far is before this marker
  page_.send_marker(++fence_);
}

void InputOrder::answered(std::uint64_t fence, Answer answer) {
  if (!fencing_ || fence != fence_) return;
  switch (answer) {
    case Answer::progress:
      page_.ask(fence);
      return;
    case Answer::handled:
      // Keys typed while the page worked through the others are in the view too, now ahead of the
      // held work: wait for them as well, so that none is overtaken.
      if (keys_sent_) {
        send_marker();
        return;
      }
      break;
    case Answer::gone:
      keys_sent_ = false;  // the page they went to is gone
      break;
  }
  release();
}

void InputOrder::stalled(std::uint64_t fence) {
  if (!fencing_ || fence != fence_) return;
  keys_sent_ = false;
  release();
}

void InputOrder::release() {
  fencing_ = false;
  releasing_ = true;
  // Stops when a work has to wait for keys again: the rest stays held behind it.
  while (!held_.empty() && !fencing_) {
    std::function<void()> work = std::move(held_.front());
    held_.pop_front();
    work();
  }
  releasing_ = false;
}

}  // namespace tallowind::platform
