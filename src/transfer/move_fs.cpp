/*
 * Wraps the POSIX calls that the move needs to survive a power cut: an optional step hook that
 * tests install, fsync of a path, a rename that never replaces, an atomic small-file write and a
 * bounded read. write_file_atomically chains these. It writes and flushes a sibling ".writing"
 * file, renames it over the target, then flushes the folder with sync_path so that the rename
 * itself reaches the disk. Every failure carries the system's text from system_text.
 */
#include "transfer/move_fs.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tallowind::transfer {

namespace fs = std::filesystem;

namespace {
MoveStepHook step_hook = nullptr;
}

void set_move_step_hook(MoveStepHook hook) { step_hook = hook; }

void move_step(std::string_view step) {
  if (step_hook != nullptr) step_hook(step);
}

std::string system_text(int err) { return std::system_category().message(err); }

Status sync_path(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(system_text(errno));
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  // errno is saved before close, because close may overwrite it and the fsync error would then be
  // lost.
  const int err = errno;
  ::close(fd);
  if (rc != 0) return fail(system_text(err));
  return {};
}

Status rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int err = errno;
  // File systems without the flag: a hard link fails on a taken name just the same.
  if (err == EINVAL || err == ENOSYS) {
    // Like RENAME_NOREPLACE, link fails with EEXIST on a taken name, so the no-replace rule still
    // holds on this path.
    if (::link(from.c_str(), to.c_str()) != 0) return fail(system_text(errno));
    ::unlink(from.c_str());
    return {};
  }
  return fail(system_text(err));
}

Status write_file_atomically(const fs::path& target, std::string_view bytes) {
  fs::path temp = target;
  temp += ".writing";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail(system_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in for the error text.
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(system_text(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(system_text(err));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(system_text(err));
  }
  // The rename lives in the folder's entries, so the folder is flushed too, or a power cut could
  // bring back the old file.
  return sync_path(target.parent_path());
}

Result<std::string> read_small_file(const fs::path& path, std::size_t limit) {
  // O_NOFOLLOW refuses a final symlink, and O_NONBLOCK keeps a FIFO at the path from blocking the
  // open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return fail(system_text(errno));
  std::string out;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(system_text(err));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    // Reading stops one buffer past the limit at worst: with limit 10, a single 8192-byte read
    // fails here.
    if (out.size() > limit) {
      ::close(fd);
      return fail("the file is too large");
    }
  }
  ::close(fd);
  return out;
}

}  // namespace tallowind::transfer
