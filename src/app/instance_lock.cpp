/*
 * Keeps the data folder's lock file open under a shared flock for as long as the object lives, and
 * lets one step try for the lock exclusively without waiting, then go back to shared. The object
 * owns the descriptor: a move hands it over and leaves -1 behind, and destruction closes it, which
 * releases the lock.
 */
#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tallowind::app {

Result<InstanceLock> InstanceLock::acquire(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return fail("cannot create the data folder " + data_dir.string() + ": " + ec.message());
  const std::filesystem::path file = data_dir / "tallowind.lock";
  // The 0600 mode applies only when the file is created; an existing lock file keeps its own mode.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot open " + file.string() + ": " + std::strerror(errno));
  int rc;
  // flock can be interrupted by a signal while it waits behind an exclusive holder, so EINTR
  // retries instead of failing.
  do {
    rc = ::flock(fd, LOCK_SH);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // errno is saved before close, because close may overwrite it.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return fail("cannot lock " + file.string() + ": " + why);
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // The descriptor this object held is closed first, which releases its lock before it takes
    // over the other's descriptor.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::try_exclusive() {
  if (fd_ < 0) return false;
  // LOCK_NB makes the call fail at once, instead of waiting, when any other process still holds
  // the lock shared.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // A failed conversion drops the lock we held: take the shared lock again.
  (void)::flock(fd_, LOCK_SH);
  return false;
}

void InstanceLock::share() {
  if (fd_ >= 0) (void)::flock(fd_, LOCK_SH);
}

}  // namespace tallowind::app
