#pragma once
// The desktop facilities behind the frame operations: URL opener, file dialogs, process, window
// queries. The window implements them with GTK and GIO; the test host with test controls.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace tallowind::app {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "tallowind", "ttf"
};

struct DialogOptions {
  enum class Kind { open_file, open_folder, save_file };
  Kind kind = Kind::open_file;
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // save: the suggested file name or path
};

struct InnerSize {
  int width;
  int height;
};

class Frame {
 public:
  virtual ~Frame() = default;
  // Hands an address (already in the opener's scope) to the system's default program for it.
  virtual void open_url(const std::string& url, std::function<void(Status)> done) = 0;
  // Shows a file dialog; answers the chosen path, or none when the person cancelled.
  virtual void choose_path(const DialogOptions& options, std::function<void(std::optional<std::string>)> done) = 0;
  // An orderly exit with this code: the page is asked to save what it holds first.
  virtual void request_exit(int code) = 0;
  // Closes the database and starts the program anew; returns only when that failed.
  virtual Status restart() = 0;
  // The page saved what it held after an exit request.
  virtual void flush_done() = 0;
  virtual InnerSize inner_size() = 0;
  virtual bool is_maximized() = 0;
};

// The event that asks the page to save what it holds before the application ends; the page
// answers with the frame operation "flush_done".
inline constexpr std::string_view kFlushEvent = "flush-request";

}  // namespace tallowind::app
