#pragma once
// Keeps what the writer does in the window in the order it was done. The web view hands the page
// its keys one at a time and its pointer input one at a time, each queue waiting for the page to
// take the event before, while menu commands and the frame's own requests reach the page at once;
// on a page that lags, one kind of input would overtake another (a sentence cut short at closing,
// the last keys landing on the binder row that was clicked, a copy taken after the keys typed
// behind it). `InputOrder` lets input through as long as it cannot overtake anything; otherwise it
// holds it, and everything after it, until the page has taken what went before.

#include <cstdint>
#include <deque>
#include <functional>

namespace tallowind::platform {

class InputOrder {
 public:
  // The kinds of input, by how they may overtake each other in the view.
  enum class Kind {
    key,     // a key press or release: the view's key queue
    button,  // a button press or release, a touch's start or end: the view's pointer queue
    drag,    // pointer motion with a button held, a touch's move
    hover,   // pointer motion without a button, or the pointer entering or leaving the view
    scroll,  // a wheel or touchpad scroll
  };

  // Which of the view's queues may still hold input the page has not taken.
  enum class Lane { none, keys, pointer };

  // The web view and its page, as the order uses them; the window implements it, tests fake it.
  class Page {
   public:
    virtual ~Page() = default;
    // Finds out when everything sent into `lane` so far has reached the page, and answers with
    // `passed(fence)`, or with `page_gone()` when there is no page to ask.
    virtual void confirm(Lane lane, std::uint64_t fence) = 0;
    // Calls `resume()` after `ms` milliseconds: held pointer input goes back to the view at the pace
    // the writer made it, so that a drag the page sees is a drag and not one jump.
    virtual void resume_after(std::uint32_t ms) = 0;
  };

  explicit InputOrder(Page& page) : page_(page) {}

  // Input of the writer on its way into the view, made at `time` (the window system's milliseconds).
  // Returns true when it may go on now. Otherwise the order keeps `replay` and calls it in its turn,
  // and the caller stops the original.
  bool arrive(Kind kind, std::uint32_t time, std::function<void()> replay);

  // Work that must come after everything the writer did before it (a menu command, closing): runs
  // now when nothing can be overtaken, otherwise in its turn.
  void after_input(std::function<void()> work);

  // The page has taken everything sent before fence `fence`; answers for an older fence are ignored.
  void passed(std::uint64_t fence);

  // The page went away (crashed, reloaded, left for another address) or is given up as hung:
  // everything held goes to the view in its order, without waiting.
  void page_gone();

  // The pause before the next held pointer event is over.
  void resume();

  // Whether input is held now; new input then waits behind it.
  bool holding() const { return !held_.empty(); }
  // Whether a fence is out, waiting for the page.
  bool fencing() const { return fencing_; }
  // The queue that may still hold input the page has not taken.
  Lane unconfirmed() const { return unconfirmed_; }

  // The longest pause put between two held pointer events when they go back to the view.
  static constexpr std::uint32_t kLongestPauseMs = 250;

 private:
  struct Item {
    bool work;  // a menu command or closing, not input
    Kind kind;
    std::uint32_t time;
    std::function<void()> run;
  };

  bool may_go(const Item& item) const;
  void sent(const Item& item);
  void pump();
  void start_fence();

  Page& page_;
  std::deque<Item> held_;
  Lane unconfirmed_ = Lane::none;
  bool fencing_ = false;
  bool pausing_ = false;  // waiting out the pause before a held pointer event
  bool pumping_ = false;  // the held items are going out; a nested call only asks for another round
  bool again_ = false;
  std::uint64_t fence_ = 0;
};

}  // namespace tallowind::platform
