/*
 * Shows the page's script dialogs in a modal GTK message dialog that belongs to the window. The
 * view's "script-dialog" signal calls ask, which keeps the WebKit question and builds the dialog.
 * The dialog's "response" signal calls answered, which sets the reply, closes the question and
 * destroys the dialog. refuse_open sends a Cancel response into that same path. The question_,
 * dialog_ and entry_ members are either all set or all empty, and they hold at most one question.
 */
#include "platform/gtk/page_questions.h"

#include <utility>

#include "platform/gtk/probe.h"

namespace tallowind::platform {

namespace {

// Gives the probe a stable name for each kind; "unknown" covers values that are not listed here.
const char* kind_name(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: return "alert";
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return "confirm";
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return "prompt";
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return "before-unload";
  }
  return "unknown";
}

}  // namespace

PageQuestions::PageQuestions(GtkWindow* window, WebKitWebView* view, std::string title)
    : window_(window), view_(WEBKIT_WEB_VIEW(g_object_ref(view))), title_(std::move(title)) {
  // Returning TRUE stops WebKit from showing its own dialog for this question.
  g_signal_connect(view_, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* question, gpointer self) {
                     static_cast<PageQuestions*>(self)->ask(question);
                     return TRUE;
                   }),
                   this);
}

PageQuestions::~PageQuestions() {
  // The open question is answered before the handlers go, so the page is not left waiting on a
  // dialog that nobody can answer.
  refuse_open();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void PageQuestions::ask(WebKitScriptDialog* question) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(question);
  if (question_ != nullptr) {
    // The page waits on one question at a time; a second one meanwhile is refused at once.
    webkit_script_dialog_close(question);
    return;
  }
  // The reference keeps the question alive until answered closes and unrefs it.
  question_ = webkit_script_dialog_ref(question);
  const char* message = webkit_script_dialog_get_message(question);
  const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  // "%s" keeps a page message that contains % signs from being read as a format.
  dialog_ = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL,
                                   alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                   message != nullptr ? message : "");
  gtk_window_set_title(GTK_WINDOW(dialog_), title_.c_str());
  if (!alert) {
    GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(dialog_), kQuestionCancelLabel, GTK_RESPONSE_CANCEL);
    probe::name_widget("question_cancel", cancel);
  }
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog_), kQuestionOkLabel, GTK_RESPONSE_OK);
  probe::name_widget("question_ok", ok);
  // With OK as the default, Enter in the prompt's entry confirms, because the entry activates the
  // default.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_OK);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry_ = gtk_entry_new();
    const char* text = webkit_script_dialog_prompt_get_default_text(question);
    gtk_entry_set_text(GTK_ENTRY(entry_), text != nullptr ? text : "");
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog_))), entry_, FALSE, FALSE, 0);
    gtk_widget_show(entry_);
    gtk_widget_grab_focus(entry_);
  }
  // Every way of ending the dialog comes here; anything other than GTK_RESPONSE_OK, such as
  // Cancel, Escape or closing the window, counts as refused.
  g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer self) {
                     static_cast<PageQuestions*>(self)->answered(response);
                   }),
                   this);
  gtk_widget_show(dialog_);
  probe::question_shown(GTK_WINDOW(dialog_), kind_name(type), message != nullptr ? message : "",
                        gtk_window_get_transient_for(GTK_WINDOW(dialog_)) == window_);
}

void PageQuestions::answered(int response) {
  // Ignores a response that arrives after the question has already been answered.
  if (question_ == nullptr) return;
  const bool ok = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(question_)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(question_, ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // A refused prompt answers null: no text is set.
      if (ok) webkit_script_dialog_prompt_set_text(question_, gtk_entry_get_text(GTK_ENTRY(entry_)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  // The members are cleared before closing and destroying, so the object is ready for the next
  // question whatever those calls set off.
  WebKitScriptDialog* question = std::exchange(question_, nullptr);
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  entry_ = nullptr;
  webkit_script_dialog_close(question);
  webkit_script_dialog_unref(question);
  // Destroying the dialog also destroys its buttons, and the probe drops their names when they go.
  gtk_widget_destroy(dialog);
}

void PageQuestions::refuse_open() {
  // gtk_dialog_response runs answered at once; for example, a confirm that is open when the window
  // closes is answered false.
  if (dialog_ != nullptr) gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
}

}  // namespace tallowind::platform
