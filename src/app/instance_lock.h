#pragma once
// The lock file of the data folder ("tallowind.lock"): every running process holds it shared for its
// whole life, so a step that must be alone over the folder (applying a staged move import) can ask
// for it exclusively and leave the import staged when another process is running.

#include <filesystem>

#include "common/result.h"

namespace tallowind::app {

class InstanceLock {
 public:
  // Creates the folder and the lock file when missing and takes the shared lock (waiting while
  // another process holds it exclusively). The descriptor is closed on exec.
  static Result<InstanceLock> acquire(const std::filesystem::path& data_dir);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Tries, without waiting, to hold the lock alone; false when another process holds it.
  bool try_exclusive();
  // Returns to the shared lock after try_exclusive.
  void share();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tallowind::app
