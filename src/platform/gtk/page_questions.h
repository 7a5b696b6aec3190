#pragma once
// The page's questions (window.alert, confirm and prompt, and a page's question before it is left)
// in a dialog of the program's own: titled with its name, transient for the window and modal, so
// that the writer sees who asks rather than the engine's default "JavaScript - <address>". The page
// waits for the answer: OK confirms, Cancel, Escape and the dialog's close refuse.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace tallowind::platform {

inline constexpr const char* kQuestionOkLabel = "_OK";
inline constexpr const char* kQuestionCancelLabel = "_Cancel";

class PageQuestions {
 public:
  // Takes the view's script dialogs from now on; they open over `window` titled `title`.
  PageQuestions(GtkWindow* window, WebKitWebView* view, std::string title);
  ~PageQuestions();
  PageQuestions(const PageQuestions&) = delete;
  PageQuestions& operator=(const PageQuestions&) = delete;

  // Answers the open question, if any, as refused: a window that closes lets the page go on, so
  // that it can save. Called before the window goes, which the dialog does not outlive.
  void refuse_open();

 private:
  void ask(WebKitScriptDialog* question);
  void answered(int response);

  GtkWindow* window_;
  WebKitWebView* view_;
  std::string title_;
  // The question the page waits on and its dialog; the page asks one at a time.
  WebKitScriptDialog* question_ = nullptr;
  GtkWidget* dialog_ = nullptr;
  GtkWidget* entry_ = nullptr;  // a prompt's text
};

}  // namespace tallowind::platform
