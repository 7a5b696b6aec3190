/*
 * Implements the frame operations reached through "frame/<op>" calls. Each body reads keys from
 * the call's JSON argument object, reaches the host through the Frame in AppState, and answers the
 * call. Most answer at once; the dialogs and URL opening answer later, from a Frame callback. The
 * argument helpers throw runtime_error with the rejecting text, which Core::run turns into the
 * error answer. kFrameOps maps op names to bodies, and find_frame_op looks them up by exact name.
 */
#include "bridge/frame_ops.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "app/frame.h"
#include "app/permissions.h"
#include "bridge/updater_ops.h"

namespace tallowind::bridge {

// The host facilities the operations reach: Frame, Updater and the application state.
using namespace tallowind::app;

namespace {

using nlohmann::json;

// Reads an optional key of the argument object; throws the text that rejects the call.
const json* optional_arg(const Call& call, const char* key, json::value_t type) {
  const json* args = call.args();
  // Every op that reads a key needs an object. A missing body, or an array, is rejected before any
  // key is looked at.
  if (args == nullptr || !args->is_object()) {
    throw std::runtime_error("command " + call.name() + " expected an argument object");
  }
  const auto it = args->find(key);
  // An explicit null counts as absent, so {"title": null} behaves the same as omitting title.
  if (it == args->end() || it->is_null()) return nullptr;
  // Asking for number_integer also accepts unsigned integers, because is_number_integer covers
  // both. A float such as 1.0 is rejected.
  const bool fits = it->type() == type || (type == json::value_t::number_integer && it->is_number_integer());
  if (!fits) throw std::runtime_error("command " + call.name() + " expected another type for key " + key);
  return &*it;
}

const json& required_arg(const Call& call, const char* key, json::value_t type) {
  const json* value = optional_arg(call, key, type);
  if (value == nullptr) throw std::runtime_error("command " + call.name() + " missing required key " + key);
  return *value;
}

std::string text_or_empty(const Call& call, const char* key) {
  const json* v = optional_arg(call, key, json::value_t::string);
  return v ? v->get<std::string>() : std::string();
}

Frame& frame_of(const Call& call, AppState& state) {
  // In a host without a frame, every op that reaches the frame answers this error. app_version
  // reads only the config, so it still works there.
  if (state.frame == nullptr) throw std::runtime_error("command " + call.name() + " is not available in this host");
  return *state.frame;
}

void app_version(const Call& call, AppState& state) { call.answer(Reply::json(std::string(state.config.version))); }

void flush_done(const Call& call, AppState& state) {
  frame_of(call, state).flush_done();
  call.answer(Reply::null());
}

void window_inner_size(const Call& call, AppState& state) {
  const InnerSize size = frame_of(call, state).inner_size();
  call.answer(Reply::json({{"width", size.width}, {"height", size.height}}));
}

void window_is_maximized(const Call& call, AppState& state) {
  call.answer(Reply::json(frame_of(call, state).is_maximized()));
}

std::vector<FileFilter> filters_arg(const Call& call) {
  std::vector<FileFilter> out;
  const json* list = optional_arg(call, "filters", json::value_t::array);
  if (list == nullptr) return out;
  for (const json& f : *list) {
    // Each filter must be an object with an extensions array. name may be absent, but nlohmann's
    // value() throws a type error if name is present and not a string.
    if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) {
      throw std::runtime_error("command " + call.name() + " expected filters of {name, extensions}");
    }
    FileFilter filter{f.value("name", std::string()), {}};
    for (const json& e : f["extensions"]) {
      if (!e.is_string()) throw std::runtime_error("command " + call.name() + " expected extension texts");
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

void answer_path(const Call& call, const std::optional<std::string>& path) {
  call.answer(path ? Reply::json(*path) : Reply::null());
}

// Open one file (with filters) or one folder; answers the path or null when cancelled.
void dialog_open(const Call& call, AppState& state) {
  DialogOptions options;
  const json* directory = optional_arg(call, "directory", json::value_t::boolean);
  // If directory is absent, null or false, a file dialog is chosen.
  options.kind = directory && directory->get<bool>() ? DialogOptions::Kind::open_folder : DialogOptions::Kind::open_file;
  // multiple: false passes; only true is rejected, because the dialog answers a single path.
  if (const json* multiple = optional_arg(call, "multiple", json::value_t::boolean); multiple && multiple->get<bool>()) {
    throw std::runtime_error("command " + call.name() + " chooses one path only");
  }
  options.title = text_or_empty(call, "title");
  options.filters = filters_arg(call);
  options.default_path = text_or_empty(call, "defaultPath");
  // The body returns without answering. The callback answers later with the chosen path, or null,
  // using its own copy of call.
  frame_of(call, state).choose_path(options, [call](std::optional<std::string> path) { answer_path(call, path); });
}

void dialog_save(const Call& call, AppState& state) {
  DialogOptions options;
  options.kind = DialogOptions::Kind::save_file;
  options.title = text_or_empty(call, "title");
  options.filters = filters_arg(call);
  options.default_path = text_or_empty(call, "defaultPath");
  frame_of(call, state).choose_path(options, [call](std::optional<std::string> path) { answer_path(call, path); });
}

void opener_open_url(const Call& call, AppState& state) {
  const std::string url = required_arg(call, "url", json::value_t::string).get<std::string>();
  const std::string program = text_or_empty(call, "with");
  // The URL and program are checked against the main window's grants before the frame is reached,
  // so a refused URL is answered even in a host without a frame.
  if (Status allowed = check_opener_url(main_window_grants(), url, program); !allowed) {
    call.answer(Reply::error(allowed.error()));
    return;
  }
  frame_of(call, state).open_url(url, [call](Status s) { call.answer(s ? Reply::null() : Reply::error(s.error())); });
}

void process_exit(const Call& call, AppState& state) {
  const json* code = optional_arg(call, "code", json::value_t::number_integer);
  const auto value = code ? code->get<long long>() : 0;
  // If code is absent or null, the exit code is 0. A value such as 2147483648 falls outside int
  // and is rejected rather than truncated.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw std::runtime_error("command " + call.name() + " expected an i32 exit code");
  }
  frame_of(call, state).request_exit(static_cast<int>(value));
  call.answer(Reply::null());
}

void process_restart(const Call& call, AppState& state) {
  const Status s = frame_of(call, state).restart();
  // Status tests true on success; a failed restart answers with its error text.
  call.answer(s ? Reply::null() : Reply::error(s.error()));
}

// The order here matters only for lookup. The updater entries come from bridge/updater_ops.h.
constexpr FrameOp kFrameOps[] = {
    {"app_version", &app_version},
    {"flush_done", &flush_done},
    {"window_inner_size", &window_inner_size},
    {"window_is_maximized", &window_is_maximized},
    {"dialog_open", &dialog_open},
    {"dialog_save", &dialog_save},
    {"opener_open_url", &opener_open_url},
    {"process_exit", &process_exit},
    {"process_restart", &process_restart},
    {"updater_check", &updater_check_op},
    {"updater_download_and_install", &updater_download_and_install_op},
};

}  // namespace

const FrameOp* find_frame_op(std::string_view name) {
  // This is a linear scan with exact comparison. An unlisted op gives nullptr, which Core answers
  // as "Command ... not found".
  const auto it = std::find_if(std::begin(kFrameOps), std::end(kFrameOps),
                               [&](const FrameOp& op) { return op.name == name; });
  return it == std::end(kFrameOps) ? nullptr : it;
}

}  // namespace tallowind::bridge
