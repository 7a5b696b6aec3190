#pragma once
// The test host: the same core and embedded assets served over HTTP on 127.0.0.1, so that a
// browser can drive the real core in tests. It is never installed or started by the application.

#include <memory>
#include <optional>
#include <string>

#include "app/updater.h"

#include "common/result.h"

namespace tallowind::platform {

struct TestHostOptions {
  std::string token;  // every call must carry it (header or login cookie)
  // The updater, aimed at a fake update service on this computer; none: the host has no updater.
  std::optional<app::UpdaterOptions> updater;
};

// Binds to a free port of 127.0.0.1, prints the start line and serves until stopped.
class TestHost {
 public:
  explicit TestHost(TestHostOptions options);
  ~TestHost();

  // Runs the start the application runs (platform/start.h): the data folder's lock, the staged
  // move, the database and this computer's settings; the error text when a step fails.
  Status open_storage();
  // The port, once bound; 0 when binding failed.
  int bind();
  // Serves until stop() is called; returns false when the server could not run.
  bool serve();
  // Ends serving; the process's requests to a model are given up for good first (see
  // net::stop_ai_http_client), so no call still waiting for one holds the stop.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tallowind::platform
