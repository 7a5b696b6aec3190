#pragma once
// Keeps the writer's keys ahead of what they did after typing them. The window's web view hands the
// page one key at a time, each once the page has handled the one before, so on a lagging page keys
// wait in the view; a mouse click, a menu command or the frame's request to save before closing
// reaches the page at once and would overtake them (a sentence cut short at closing, the last keys
// landing on the binder row that was clicked). `InputOrder` holds such work back until the page has
// handled every key sent before it: it asks the page to answer for a marker put behind those keys.

#include <cstdint>
#include <deque>
#include <functional>

namespace tallowind::platform {

class InputOrder {
 public:
  // What the page said of the marker in flight.
  enum class Answer {
    handled,   // the page handled the marker: every key before it is handled
    progress,  // the page handled another key first; it is still working through them
    gone,      // no page that answers (another address, a page reloading): nothing to wait for
  };

  // The web view and its page, as the order uses them; the window implements it, tests fake it.
  class Page {
   public:
    virtual ~Page() = default;
    // Puts a marker behind every key sent to the view so far and asks the page to answer for it.
    // The answer, or the lack of one for too long, comes back as `answered` or `stalled` with `fence`.
    virtual void send_marker(std::uint64_t fence) = 0;
    // Asks again after a progress answer, for the same marker.
    virtual void ask(std::uint64_t fence) = 0;
  };

  explicit InputOrder(Page& page) : page_(page) {}

  // A key of the writer went to the web view.
  void key_sent() { keys_sent_ = true; }
  // Whether a key sent since the last marker may still wait in the view.
  bool keys_may_wait() const { return keys_sent_; }
  // Whether work is held back now; input that must keep its place behind it is held too.
  bool holding() const { return !held_.empty(); }

  // Runs `work` now when no key can be waiting and nothing is held; otherwise once the page has
  // handled the keys sent before it, after the work held before it.
  void after_keys(std::function<void()> work);

  // The page's answer for marker `fence`; answers for a marker no longer waited for are ignored.
  void answered(std::uint64_t fence, Answer answer);
  // The page gave no answer for marker `fence` for too long (a page that stopped handling keys):
  // the held work runs without it, so that a hung page cannot keep the window from closing.
  void stalled(std::uint64_t fence);

 private:
  void send_marker();
  void release();

  Page& page_;
  std::deque<std::function<void()>> held_;
  bool keys_sent_ = false;
  bool fencing_ = false;    // a marker is in flight
  bool releasing_ = false;  // the held work is running
  std::uint64_t fence_ = 0;
};

}  // namespace tallowind::platform
