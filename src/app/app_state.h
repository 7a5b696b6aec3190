#pragma once
// What the host hands to every command: the fixed configuration and the shared state of the process.

#include <filesystem>

#include "app/app_config.h"
#include "common/result.h"

namespace tallowind::db {
class DbState;
}

namespace tallowind::app {

class Frame;
class InstanceLock;
class Updater;

struct AppState {
  const AppConfig& config;
  // The application data folder, or the text that says why it could not be resolved.
  Result<std::filesystem::path> data_dir;
  // The one database connection, registered by the setup hook; none before it has run.
  db::DbState* db = nullptr;
  // The desktop facilities of the host (opener, dialogs, process); none in a host without them.
  Frame* frame = nullptr;
  // The data folder's lock file, held shared for the life of the process; applying a staged move
  // import asks for it exclusively (InstanceLock::try_exclusive). None in hosts without it.
  InstanceLock* instance_lock = nullptr;
  // The updater facility; none in a host without it.
  Updater* updater = nullptr;
};

}  // namespace tallowind::app
