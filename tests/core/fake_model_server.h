/*
 * Runs a scripted model server as a child Node process and talks to it over HTTP. The constructor
 * spawns the process, reads the port from its first output line and opens a control client.
 * script, reset, requests and stats send control requests, and each one throws unless the server
 * answers 200. Destruction drops the client, closes the child's stdin and waits for the child to
 * exit.
 */
#pragma once
// Starts tests/fake-model-server/server.mjs as a child process on a loopback address and talks to its
// control endpoints. The server stops when its stdin closes, so it never outlives the test.

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

// Passed to posix_spawn, so the child inherits this process's environment.
extern char** environ;

namespace tallowind::testing {

class FakeModelServer {
 public:
  explicit FakeModelServer(std::string host = "127.0.0.1") : host_(std::move(host)) {
    int in[2], out[2];
    // O_CLOEXEC keeps these pipe ends out of the child, while the copies placed on fds 0 and 1
    // lose the flag and survive exec.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string node = TALLOWIND_NODE, script = TALLOWIND_FAKE_MODEL_SERVER, flag = "--host";
    char* argv[] = {node.data(), script.data(), flag.data(), host_.data(), nullptr};
    const int rc = posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so the output pipe reaches end-of-file if the child
    // exits early.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("could not start the fake model server");
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.empty()) throw std::runtime_error("the fake model server did not start on " + host_);
    // The first line is JSON holding the port the server chose; a missing port key makes at throw.
    port_ = nlohmann::json::parse(line).at("port").get<int>();
    control_ = std::make_unique<httplib::Client>(host_, port_);
  }

  ~FakeModelServer() {
    // The control client is dropped before the server is told to stop.
    control_.reset();
    close(stdin_);
    // Closing stdin asks the server to exit. It gets 100 polls of 20 ms, about two seconds, before
    // SIGKILL and a blocking reap.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  FakeModelServer(const FakeModelServer&) = delete;
  FakeModelServer& operator=(const FakeModelServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://" + host_ + ":" + std::to_string(port_) + path; }

  // Queues scripted answers (one step or a list).
  void script(const nlohmann::json& steps) { post("/__fake/script", steps); }
  void reset() { post("/__fake/reset", nlohmann::json::object()); }
  // Every request the server has seen, oldest first.
  nlohmann::json requests() { return get("/__fake/requests"); }
  // {"connections": accepted so far, "open": open now, not counting this request's own}.
  nlohmann::json stats() { return get("/__fake/stats"); }

 private:
  void post(const std::string& path, const nlohmann::json& body) {
    auto res = control_->Post(path, body.dump(), "application/json");
    if (!res || res->status != 200) throw std::runtime_error("fake model server control failed: " + path);
  }
  nlohmann::json get(const std::string& path) {
    auto res = control_->Get(path);
    if (!res || res->status != 200) throw std::runtime_error("fake model server control failed: " + path);
    return nlohmann::json::parse(res->body);
  }

  std::string host_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
  std::unique_ptr<httplib::Client> control_;
};

}  // namespace tallowind::testing
