#include "platform/gtk/window_host.h"

#include <gtk/gtk.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/data_dir.h"
#include "app/frame.h"
#include "app/instance_lock.h"
#include "app/updater.h"
#include "app/menu.h"
#include "app/permissions.h"
#include "common/allocator.h"
#include "bridge/core.h"
#include "net/ai_http_client.h"
#include "platform/children.h"
#include "platform/gtk/downloads.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/page_questions.h"
#include "platform/gtk/page_restart.h"
#include "platform/gtk/probe.h"
#include "platform/gtk/scheme_handler.h"
#include "platform/gtk/view_input.h"
#include "platform/setup.h"
#include "platform/start.h"
#include "platform/threads/thread_runtime.h"

namespace tallowind::platform {

namespace {

constexpr guint kFlushWaitMs = 2000;

// Marks the page as one the window serves; runs only on our own origin.
constexpr const char* kBootstrapScript =
    "if (location.origin === 'tallowind://localhost') window.__tallowindNative = true;";

// Hands one message to the page's dispatcher; answers whether the page had one.
constexpr const char* kDeliverFunction =
    "if (typeof window.__tallowindDeliver !== 'function') return false;"
    "window.__tallowindDeliver(JSON.parse(message));"
    "return true;";

[[noreturn]] void fatal(GtkWidget* window, const std::string& text, bool display) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (display) {
    if (window != nullptr) gtk_widget_hide(window);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                               "Tallowind could not start");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Tallowind");
    probe::dialog_shown(GTK_DIALOG(dialog));
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  std::exit(101);
}

// The window, its web view and every facility the core reaches through it.
class WindowHost : public app::Frame,
                   public SetupHost,
                   public app::MenuHost,
                   public bridge::Outlet,
                   public bridge::Runtime {
 public:
  WindowHost(Result<std::filesystem::path> data_dir, DatabaseSeam database)
      : state_{app::app_config(), std::move(data_dir)}, database_(database), core_(state_, *this, *this) {
    state_.frame = this;
  }
  ~WindowHost() override { workers_.stop(); }

  int run();

  // --- bridge::Runtime: synchronous work on the GTK main loop, asynchronous on the pool.
  void run_on_main(std::function<void()> work) override {
    if (on_main_thread()) {
      work();
    } else {
      post_to_main(std::move(work));
    }
  }
  void run_on_worker(std::function<void()> work) override { workers_.post(std::move(work)); }

  // --- bridge::Outlet and app::MenuHost: messages to the page's dispatcher.
  void emit(std::string_view event, const nlohmann::json& payload) override {
    deliver({{"kind", "event"}, {"event", event}, {"payload", payload}});
  }
  void send(std::string_view channel_id, const nlohmann::json& message, std::uint64_t seq) override {
    deliver({{"kind", "channel"}, {"id", channel_id}, {"seq", seq}, {"message", message}});
  }

  // --- app::Frame
  void open_url(const std::string& url, std::function<void(Status)> done) override;
  void choose_path(const app::DialogOptions& options, std::function<void(std::optional<std::string>)> done) override;
  void request_exit(int code) override;
  Status restart() override;
  void flush_done() override {
    if (flushing_) finish_exit("flushed");
  }
  app::InnerSize inner_size() override {
    return {gtk_widget_get_allocated_width(GTK_WIDGET(view_)), gtk_widget_get_allocated_height(GTK_WIDGET(view_))};
  }
  bool is_maximized() override { return gtk_window_is_maximized(GTK_WINDOW(window_)); }

  // --- SetupHost
  Status build_menu(std::span<const app::Menu> bar) override;
  Status install_menu() override;
  void register_menu_handler() override { menu_handler_ready_ = true; }
  Result<std::shared_ptr<db::DbState>> open_database() override { return database_.open(state_); }
  std::optional<bool> read_start_maximized(db::DbState& db) override { return database_.start_maximized(db); }
  bool maximize_main_window() override {
    if (window_ == nullptr) return false;
    gtk_window_maximize(GTK_WINDOW(window_));
    return true;
  }
  void register_db(std::shared_ptr<db::DbState> db) override {
    if (db_) return;  // registered once per process
    db_ = std::move(db);
    state_.db = db_.get();
  }

 private:
  void create_window();
  bool own_page() const { return shows_own_page(view_); }
  // Asks the page to save what it holds, then ends the main loop (at most kFlushWaitMs later).
  void flush_and_exit();
  void deliver(const nlohmann::json& message, std::function<void(bool)> delivered = {});
  // Ends the main loop once; `how` names what ended the wait for the page (for the probe).
  void finish_exit(const char* how);
  // After the main loop: takes the window off the screen and gives up what would hold the exit.
  void end_window();
  void close_database() {
    state_.db = nullptr;
    db_.reset();
  }
  gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // The page's web process ended: the page comes back unless the window is closing.
  void page_ended(WebKitWebProcessTerminationReason reason);
  void open_from_page(const std::string& url);
  // A menu item was chosen (a click, or an Edit item's keys): it goes where the menu model says.
  void menu_chosen(const app::MenuItem& item);

  app::AppState state_;
  DatabaseSeam database_;
  WorkQueue workers_{8};  // AI streams hold a worker each; fonts and health checks must still get one
  bridge::Core core_;
  std::optional<app::InstanceLock> lock_;
  std::shared_ptr<db::DbState> db_;

  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menubar_ = nullptr;
  GtkAccelGroup* accels_ = nullptr;  // the Edit items' keys, held by the window
  WebKitWebView* view_ = nullptr;
  // Input, menu commands and the exit's request to save go to the page in the order they were made.
  std::unique_ptr<ViewInput> input_;
  std::unique_ptr<PageRestart> page_restart_;
  std::unique_ptr<PageQuestions> questions_;
  bool menu_handler_ready_ = false;

  bool exiting_ = false;
  bool flushing_ = false;  // the page was asked to save before the exit
  bool quitting_ = false;
  int exit_code_ = 0;
  guint flush_timer_ = 0;

  // Last, so that it goes first: its jobs are cancelled and joined while the rest still stands.
  std::unique_ptr<app::Updater> updater_;
};

// ---------------------------------------------------------------- window and web view

namespace {

// Whether the machine has a GPU the web engine can render with: a DRM render node.
bool has_gpu_render_node() {
  GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
  if (dri == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dri)) {
    if (g_str_has_prefix(name, "renderD")) {
      found = true;
      break;
    }
  }
  g_dir_close(dri);
  return found;
}

}  // namespace

void WindowHost::create_window() {
  const app::WindowSpec& main_window = state_.config.window;
  const std::filesystem::path data = state_.data_dir.value();
  const std::string webview_data = (data / "webview" / "data").string();
  const std::string webview_cache = (data / "webview" / "cache").string();

  // Persistent storage, so the page's theme and hint entries survive a restart.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", webview_data.c_str(), "base-cache-directory", webview_cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer self) {
                     auto* host = static_cast<WindowHost*>(self);
                     start_download(d, host->view_, *host, *host);
                   }),
                   this);
  webkit_web_context_register_uri_scheme(
      context, kScheme,
      [](WebKitURISchemeRequest* req, gpointer self) {
        auto* host = static_cast<WindowHost*>(self);
        serve_scheme_request(req, {host->view_, host->core_, host->state_.config.content_security_policy});
      },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(kBootstrapScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, probe::enabled());
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, probe::enabled());
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Without a GPU the engine's compositing runs on software OpenGL, which makes the first paint
  // later and every process larger than painting without it; the page has no 3D or video to gain.
  if (!has_gpu_render_node()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  if (const auto policy = probe::acceleration_policy()) webkit_settings_set_hardware_acceleration_policy(settings, *policy);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                       "user-content-manager", content, nullptr));
  g_object_unref(settings);
  input_ = std::make_unique<ViewInput>(view_, content);
  g_object_unref(content);
  g_object_unref(context);

  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer self) {
                     return static_cast<WindowHost*>(self)->decide_policy(d, t);
                   }),
                   this);
  // No second window: a page's new-window request goes through decide-policy.
  g_signal_connect(view_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);
  // Page zoom by keys or wheel stays off: keep the level at 1.
  g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer) {
                     if (webkit_web_view_get_zoom_level(v) != 1.0) webkit_web_view_set_zoom_level(v, 1.0);
                   }),
                   nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) probe::page_loaded(v);
                   }),
                   nullptr);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                     static_cast<WindowHost*>(self)->page_ended(reason);
                   }),
                   this);
  gtk_widget_set_size_request(GTK_WIDGET(view_), main_window.min_width, main_window.min_height);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), std::string(main_window.title).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), main_window.resizable);
  gtk_window_set_default_size(GTK_WINDOW(window_), main_window.width, main_window.height);
  const auto& icon = app::window_icon_rgba();
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, app::kWindowIconSize,
                                               app::kWindowIconSize, app::kWindowIconSize * 4, nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
  g_object_unref(pixbuf);
  accels_ = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window_), accels_);
  g_object_unref(accels_);  // the window holds it

  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  page_restart_ = std::make_unique<PageRestart>(GTK_BOX(box_), view_);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  // Closing the window is an orderly exit with code 0: the page may save first.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<WindowHost*>(self)->request_exit(0);
                     return TRUE;
                   }),
                   this);

  questions_ = std::make_unique<PageQuestions>(GTK_WINDOW(window_), view_, std::string(main_window.title));

  webkit_web_view_load_uri(view_, std::string(kOrigin).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  probe::attach(window_, view_);
}

gboolean WindowHost::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_address(address)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A file the page made and offers under a name (a link to an object address of our origin)
  // is a download: the frame asks where to save it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_object_address(address)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  // Never leave our origin (a dropped file's address included). A link that asks for a new window
  // goes to the system's default program when the opener's scope allows it.
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && own_page()) open_from_page(address);
  return TRUE;
}

void WindowHost::page_ended(WebKitWebProcessTerminationReason reason) {
  probe::page_ended(reason);
  if (exiting_) {
    // Closing goes on without the page: it can no longer answer the request to save.
    if (flushing_) finish_exit("no-page");
    return;
  }
  page_restart_->page_ended();
}

void WindowHost::open_from_page(const std::string& url) {
  if (!app::check_opener_url(app::main_window_grants(), url).ok()) return;
  open_url(url, [](Status) {});
}

void WindowHost::deliver(const nlohmann::json& message, std::function<void(bool)> delivered) {
  std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto push = [this, text = std::move(text), delivered = std::move(delivered)]() mutable {
    // Events and channel messages are for our own page only.
    if (view_ == nullptr || !own_page()) {
      if (delivered) delivered(false);
      return;
    }
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "message", g_variant_new_string(text.c_str()));
    auto* done = delivered ? new std::function<void(bool)>(std::move(delivered)) : nullptr;
    webkit_web_view_call_async_javascript_function(
        view_, kDeliverFunction, -1, g_variant_builder_end(&args), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          const bool ok = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
          if (done && *done) (*done)(ok);
        },
        done);
  };
  run_on_main(std::move(push));
}

// ---------------------------------------------------------------- menu

namespace {

struct EditingKey {
  guint key = 0;  // none for none
  GdkModifierType modifiers = GdkModifierType(0);
};

struct EditingCommand {
  const char* command;  // the web view's editing command, none for none
  const char* name;     // the item's name for the probe
  // The platform's keys for the command that the web view does not take itself; the first is the
  // one the label shows. Cut, copy, paste and select all the web view does with its own keys.
  EditingKey keys[2] = {};
};

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// Undo and redo have no command of the view here: the page carries them out (their item's route),
// since the view's would walk one history of the whole page, into text behind a dialog.
EditingCommand editing_command(app::EditCommand edit) {
  switch (edit) {
    case app::EditCommand::undo: return {nullptr, "undo", {{GDK_KEY_z, kCtrl}}};
    case app::EditCommand::redo: return {nullptr, "redo", {{GDK_KEY_z, kCtrlShift}, {GDK_KEY_y, kCtrl}}};
    case app::EditCommand::cut: return {WEBKIT_EDITING_COMMAND_CUT, "cut"};
    case app::EditCommand::copy: return {WEBKIT_EDITING_COMMAND_COPY, "copy"};
    case app::EditCommand::paste: return {WEBKIT_EDITING_COMMAND_PASTE, "paste"};
    case app::EditCommand::select_all: return {WEBKIT_EDITING_COMMAND_SELECT_ALL, "select_all"};
    case app::EditCommand::none: break;
  }
  return {nullptr, ""};
}

}  // namespace

Status WindowHost::build_menu(std::span<const app::Menu> bar) {
  menubar_ = gtk_menu_bar_new();
  if (menubar_ == nullptr) return fail("the menu bar could not be created");
  for (const app::Menu& menu : bar) {
    GtkWidget* title = gtk_menu_item_new_with_label(std::string(menu.title).c_str());
    GtkWidget* submenu = gtk_menu_new();
    if (title == nullptr || submenu == nullptr) return fail("the menu " + std::string(menu.title) + " could not be created");
    probe::name_widget(std::string(menu.id), title);
    for (const app::MenuItem& item : menu.items) {
      GtkWidget* widget = nullptr;
      switch (item.kind) {
        case app::MenuItemKind::separator:
          widget = gtk_separator_menu_item_new();
          break;
        case app::MenuItemKind::text: {
          widget = gtk_menu_item_new_with_label(std::string(item.label).c_str());
          // The hint is text only: an accel label shows it, and no accelerator binds the keys.
          if (!item.hint_key.empty()) {
            const guint key = item.hint_key == "+N" ? GDK_KEY_n : item.hint_key == "+," ? GDK_KEY_comma : GDK_KEY_question;
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), key, GDK_CONTROL_MASK);
          }
          probe::name_widget(std::string(item.id), widget);
          break;
        }
        case app::MenuItemKind::edit: {
          widget = gtk_menu_item_new_with_mnemonic(std::string(item.label).c_str());
          const EditingCommand edit = editing_command(item.edit);
          probe::name_widget(edit.name, widget);
          // The keys activate the item, so a press takes the same way as a click, in its turn after
          // the keys typed before it; the view never sees the press, so it acts once.
          for (const EditingKey& key : edit.keys) {
            if (key.key == 0 || accels_ == nullptr) continue;
            gtk_widget_add_accelerator(widget, "activate", accels_, key.key, key.modifiers, GtkAccelFlags(0));
          }
          if (edit.keys[0].key != 0) {
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), edit.keys[0].key,
                                      edit.keys[0].modifiers);
          }
          break;
        }
      }
      if (widget == nullptr) return fail("a menu item of " + std::string(menu.title) + " could not be created");
      if (item.route != app::MenuRoute::none) {
        // The bar is constant data that outlives the window.
        g_object_set_data(G_OBJECT(widget), "tallowind-item", const_cast<app::MenuItem*>(&item));
        g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer self) {
                           const void* chosen = g_object_get_data(G_OBJECT(mi), "tallowind-item");
                           static_cast<WindowHost*>(self)->menu_chosen(*static_cast<const app::MenuItem*>(chosen));
                         }),
                         this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), widget);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menubar_), title);
  }
  return {};
}

void WindowHost::menu_chosen(const app::MenuItem& item) {
  if (!menu_handler_ready_) return;
  switch (item.route) {
    case app::MenuRoute::close:
      // Closing has its own wait for the input made before, with a limit for a hung page.
      request_exit(0);
      return;
    case app::MenuRoute::page:
      // Undo, a dialog and the rest take effect after what the writer did before choosing them.
      input_->after_input([this, id = std::string(item.id)] { app::handle_menu_event(*this, id); });
      return;
    case app::MenuRoute::view:
      if (const char* command = editing_command(item.edit).command) {
        // Paste and the rest act on the text as the input before left it.
        input_->after_input([this, command] {
          if (view_) webkit_web_view_execute_editing_command(view_, command);
        });
      }
      return;
    case app::MenuRoute::none:
      return;
  }
}

Status WindowHost::install_menu() {
  if (window_ == nullptr || menubar_ == nullptr) return fail("the menu has no window to go to");
  gtk_box_pack_start(GTK_BOX(box_), menubar_, FALSE, FALSE, 0);
  gtk_widget_show_all(menubar_);
  // The page area stays 1280 by 800: the bar sits above it inside the window.
  int bar_height = 0;
  gtk_widget_get_preferred_height(menubar_, nullptr, &bar_height);
  const app::WindowSpec& main_window = state_.config.window;
  gtk_window_resize(GTK_WINDOW(window_), main_window.width, main_window.height + bar_height);
  return {};
}

// ---------------------------------------------------------------- facilities

void WindowHost::open_url(const std::string& url, std::function<void(Status)> done) {
  if (probe::enabled()) {  // the test build records the address instead of starting a program
    probe::opened(url);
    done({});
    return;
  }
  // GIO's default handler for the address; never a shell.
  GError* error = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (ok) {
    done({});
  } else {
    const std::string why = error ? error->message : "no program to open it";
    if (error) g_error_free(error);
    done(fail("Failed to open url " + url + ": " + why));
  }
}

void WindowHost::choose_path(const app::DialogOptions& options, std::function<void(std::optional<std::string>)> done) {
  if (auto answer = probe::take_dialog_answer()) {
    done(*answer);
    return;
  }
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = "_Open";
  if (options.kind == app::DialogOptions::Kind::open_folder) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    accept = "_Select";
  } else if (options.kind == app::DialogOptions::Kind::save_file) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
  }
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), GTK_WINDOW(window_), action,
                                  accept, "_Cancel");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  for (const app::FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(fc, filter);  // takes the floating reference
  }
  if (options.kind == app::DialogOptions::Kind::save_file) {
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (!options.default_path.empty()) {
      gchar* base = g_path_get_basename(options.default_path.c_str());
      gtk_file_chooser_set_current_name(fc, base);
      g_free(base);
    }
  }
  auto* callback = new std::function<void(std::optional<std::string>)>(std::move(done));
  g_object_set_data_full(G_OBJECT(chooser), "tallowind-done", callback,
                         [](gpointer p) { delete static_cast<std::function<void(std::optional<std::string>)>*>(p); });
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer) {
                     auto* cb = static_cast<std::function<void(std::optional<std::string>)>*>(
                         g_object_get_data(G_OBJECT(dialog), "tallowind-done"));
                     std::optional<std::string> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                         path = chosen;
                         g_free(chosen);
                       }
                     }
                     (*cb)(path);
                     g_object_unref(dialog);
                   }),
                   nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void WindowHost::request_exit(int code) {
  if (exiting_) return;
  exiting_ = true;
  exit_code_ = code;
  // A page waiting on a question could neither take input nor save: the question is refused.
  questions_->refuse_open();
  // Input made just before closing may still wait in the view: the page takes it first, so that
  // what it saves holds it.
  input_->close_after_input([this] { flush_and_exit(); });
}

void WindowHost::flush_and_exit() {
  flushing_ = true;
  // Ask the page to save what it still holds; it answers with flush_done. Wait at most 2 s, and
  // not at all when no page is there to answer.
  flush_timer_ = g_timeout_add(
      probe::flush_wait_ms().value_or(kFlushWaitMs),
      [](gpointer self) -> gboolean {
        auto* host = static_cast<WindowHost*>(self);
        host->flush_timer_ = 0;
        host->finish_exit("waited");
        return G_SOURCE_REMOVE;
      },
      this);
  deliver({{"kind", "event"}, {"event", app::kFlushEvent}, {"payload", nullptr}}, [this](bool delivered) {
    if (!delivered) finish_exit("no-page");
  });
}

void WindowHost::finish_exit(const char* how) {
  if (!exiting_ || quitting_) return;
  quitting_ = true;
  probe::exit_finished(how);
  if (flush_timer_ != 0) {
    g_source_remove(flush_timer_);
    flush_timer_ = 0;
  }
  close_database();
  gtk_main_quit();
}

void WindowHost::end_window() {
  // Off the screen at once: what follows may wait, and the window system sees nothing of a hidden
  // or destroyed window until the display's queue is flushed.
  GdkDisplay* display = gtk_widget_get_display(window_);
  questions_->refuse_open();
  gtk_widget_hide(window_);
  gdk_display_flush(display);
  // A model still answering keeps a worker waiting for it; the pool is joined when the host goes.
  // Giving its requests up lets those workers end now, however long the model would take.
  net::stop_ai_http_client();
  gtk_widget_destroy(window_);
  gdk_display_flush(display);
  window_ = nullptr;
  view_ = nullptr;
}

Status WindowHost::restart() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return fail(std::string("restart failed: ") + std::strerror(errno));
  exe[n] = '\0';
  // The new program starts in this process: close the database first so that nothing overlaps.
  close_database();
  state_.instance_lock = nullptr;
  lock_.reset();
  char* const argv[] = {exe, nullptr};
  execv(exe, argv);
  const std::string why = std::strerror(errno);
  // Still here: keep running on a freshly opened database.
  if (auto relock = lock_data_folder(state_)) {
    lock_.emplace(std::move(relock).value());
    state_.instance_lock = &*lock_;
  }
  if (auto reopened = database_.open(state_); reopened.ok()) register_db(std::move(reopened).value());
  return fail("restart failed: " + why);
}

int WindowHost::run() {
  // Facilities in their order: the opener, the updater (endpoint and key of the build, our own
  // executable as the file it replaces), the process facility and the file dialogs; all are ready
  // before the window exists.
  updater_ = std::make_unique<app::Updater>(app::updater_options(state_.config));
  state_.updater = updater_.get();
  // The shared start's first steps (data folder and its lock) come before the window; its database
  // steps run inside the set-up hook.
  auto lock = lock_data_folder(state_);
  if (!lock.ok()) fatal(nullptr, "running the application failed: " + lock.error(), true);
  lock_.emplace(std::move(lock).value());
  state_.instance_lock = &*lock_;

  create_window();
  // The hook runs before the main loop, so no call of the page is answered before it returns.
  if (Status s = setup_app(*this); !s) {
    fatal(window_, "error while running the setup hook: " + s.error(), true);
  }
  gtk_main();
  end_window();
  return exit_code_;
}

// After a restart this process still has the previous run's web engine helpers as children; they
// end once they notice their peer is gone. Wait for them, so they do not stay behind as zombies.
void reap_previous_helpers() {
  for (const ChildProcess& child : child_processes()) {
    g_child_watch_add(static_cast<GPid>(child.pid), [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
  }
}

}  // namespace

int start_application() {
  keep_freed_memory();
  on_main_thread();  // remember which thread is the main one
  signal(SIGPIPE, SIG_IGN);
  g_set_prgname("tallowind");  // the window class the desktop entry names
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "running the application failed: cannot open the display\n");
    return 101;
  }
  probe::start();
  reap_previous_helpers();
  WindowHost host(app::resolve_data_dir(app::app_config().identifier), app_database());
  return host.run();
}

}  // namespace tallowind::platform
