// tallowind-testhost: serves the core to a browser for tests. Prints one start line with its address
// and token, then serves until SIGTERM or the end of standard input.

#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "platform/testhost/test_host.h"

int main() {
  if (sodium_init() < 0) {
    std::fprintf(stderr, "testhost: no random source\n");
    return 1;
  }
  // Signals are taken by one thread; every other thread starts with them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);

  tallowind::platform::TestHost host({.token = hex});
  // Like the application, the test host does not start without its database.
  if (auto opened = host.open_storage(); !opened) {
    std::fprintf(stderr, "testhost: cannot open the database: %s\n", opened.error().c_str());
    return 1;
  }
  const int port = host.bind();
  if (port == 0) {
    std::fprintf(stderr, "testhost: cannot bind to 127.0.0.1\n");
    return 1;
  }
  std::printf("TALLOWIND_TESTHOST url=http://127.0.0.1:%d/ token=%s\n", port, hex);
  std::fflush(stdout);

  std::thread([&host, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    host.stop();
  }).detach();
  std::thread([&host] {
    char buf[256];
    while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    host.stop();
  }).detach();

  const bool ok = host.serve();
  return ok ? 0 : 1;
}
