// The children of this process as /proc tells them: each with the name the kernel keeps, however odd
// the name, ended ones that were not waited for included, and gone once waited for.
#include "platform/children.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace tallowind::platform {
namespace {

// The listed child with this pid, if any.
std::optional<ChildProcess> listed(pid_t pid) {
  for (const ChildProcess& child : child_processes()) {
    if (child.pid == pid) return child;
  }
  return std::nullopt;
}

// A child that takes `name` and then waits until the test lets it end; once constructed, the child
// has its name.
class NamedChild {
 public:
  explicit NamedChild(const char* name) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(hold_) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      // Only calls that are safe after a fork in a process with threads.
      close(ready[0]);
      close(hold_[1]);
      prctl(PR_SET_NAME, name);
      const char done = 1;
      if (write(ready[1], &done, 1) != 1) _exit(2);
      char byte;
      while (read(hold_[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(hold_[0]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) ADD_FAILURE() << "the child never took its name";
    close(ready[0]);
  }
  ~NamedChild() {
    release();
    reap();
  }
  pid_t pid() const { return pid_; }
  // Lets the child end; it stays listed until it is waited for.
  void release() {
    if (hold_[1] >= 0) close(hold_[1]);
    hold_[1] = -1;
  }
  // Waits for the child's end.
  void reap() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_[2] = {-1, -1};
};

TEST(ChildProcesses, ListEachChildWithTheNameTheKernelKeeps) {
  struct Case {
    const char* what;
    const char* name;
    std::string listed_as;
  };
  const Case cases[] = {
      {"a plain name", "helper", "helper"},
      {"spaces and parentheses, as if the state and parent came early", "x) S 1 (y", "x) S 1 (y"},
      {"a closing parenthesis last", "odd name)", "odd name)"},
      {"a name longer than the kernel keeps", "WebKitWebProcess", "WebKitWebProces"},
  };
  for (const Case& c : cases) {
    NamedChild child(c.name);
    const auto found = listed(child.pid());
    ASSERT_TRUE(found.has_value()) << c.what;
    EXPECT_EQ(found->name, c.listed_as) << c.what;
    // This process is no child of its own, whatever its children are called.
    EXPECT_FALSE(listed(getpid()).has_value()) << c.what;
  }
}

TEST(ChildProcesses, AnEndedChildStaysListedUntilItIsWaitedFor) {
  NamedChild child("ending");
  const pid_t pid = child.pid();
  child.release();
  // Its end makes it a zombie, still this process's child.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(listed(pid).has_value());
  child.reap();
  EXPECT_FALSE(listed(pid).has_value());
}

}  // namespace
}  // namespace tallowind::platform
