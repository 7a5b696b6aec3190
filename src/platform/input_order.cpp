#include "platform/input_order.h"

#include <algorithm>
#include <utility>

namespace tallowind::platform {

namespace {

// Pointer events whose spacing in time matters to the page (a press, the drag after it, the release).
bool paced(InputOrder::Kind kind) { return kind == InputOrder::Kind::button || kind == InputOrder::Kind::drag; }

}  // namespace

// Keys keep their order among themselves in the view's key queue, and pointer events in its pointer
// queue; only a change from one queue to the other, and work that reaches the page directly, must
// wait until the page has taken what went before. Motion and scrolling have no order against keys
// that a writer could tell.
bool InputOrder::may_go(const Item& item) const {
  if (item.work) return unconfirmed_ == Lane::none;
  switch (item.kind) {
    case Kind::key:
      return unconfirmed_ != Lane::pointer;
    case Kind::button:
      return unconfirmed_ != Lane::keys;
    case Kind::drag:
    case Kind::hover:
    case Kind::scroll:
      return true;
  }
  return true;
}

void InputOrder::sent(const Item& item) {
  if (item.work) return;
  if (item.kind == Kind::key) unconfirmed_ = Lane::keys;
  if (item.kind == Kind::button) unconfirmed_ = Lane::pointer;
}

bool InputOrder::arrive(Kind kind, std::uint32_t time, std::function<void()> replay) {
  Item item{false, kind, time, std::move(replay)};
  if (held_.empty() && !pausing_ && may_go(item)) {
    sent(item);
    return true;
  }
  // Where the pointer merely passed while input waits, only its last place matters.
  if (kind == Kind::hover && !held_.empty() && !held_.back().work && held_.back().kind == Kind::hover) {
    held_.back() = std::move(item);
    return false;
  }
  held_.push_back(std::move(item));
  pump();
  return false;
}

void InputOrder::after_input(std::function<void()> work) {
  held_.push_back(Item{true, Kind::key, 0, std::move(work)});
  pump();
}

void InputOrder::pump() {
  if (pumping_) {
    again_ = true;
    return;
  }
  pumping_ = true;
  do {
    again_ = false;
    while (!held_.empty() && !fencing_ && !pausing_) {
      if (!may_go(held_.front())) {
        start_fence();
        break;
      }
      Item item = std::move(held_.front());
      held_.pop_front();
      sent(item);
      item.run();
      // Held pointer events go back at the pace they were made, up to a limit.
      if (!item.work && paced(item.kind) && !held_.empty() && !held_.front().work && paced(held_.front().kind)) {
        // Times wrap around; a later event never seems more than half the range ahead.
        const std::uint32_t gap = held_.front().time - item.time;
        if (gap > 0 && gap < 0x80000000u) {
          pausing_ = true;
          page_.resume_after(std::min(gap, kLongestPauseMs));
        }
      }
    }
  } while (again_);
  pumping_ = false;
}

void InputOrder::start_fence() {
  fencing_ = true;
  const std::uint64_t fence = ++fence_;
  page_.confirm(unconfirmed_, fence);
}

void InputOrder::passed(std::uint64_t fence) {
  if (!fencing_ || fence != fence_) return;
  fencing_ = false;
  unconfirmed_ = Lane::none;
  pump();
}

void InputOrder::resume() {
  if (!pausing_) return;
  pausing_ = false;
  pump();
}

void InputOrder::page_gone() {
  // An answer still on its way for the old fence is ignored from now on.
  ++fence_;
  fencing_ = false;
  pausing_ = false;
  unconfirmed_ = Lane::none;
  // Work run here may hold new input or work again; it goes out in the next round, in its order.
  while (!held_.empty()) {
    std::deque<Item> items;
    items.swap(held_);
    for (Item& item : items) item.run();
    unconfirmed_ = Lane::none;
  }
}

}  // namespace tallowind::platform
