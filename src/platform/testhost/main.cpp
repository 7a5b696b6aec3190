// tallowind-testhost: serves the core to a browser for tests. Prints one start line with its address
// and token, then serves until SIGTERM or the end of standard input.
//
// Options (tests only; the application has none of them):
//   --updater-endpoint URL      the update service, plain http to 127.0.0.1 allowed
//   --updater-pubkey-file PATH  the minisign public-key file packages are verified against
//   --updater-target PATH       the file an installed update replaces (never the test host itself)

#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>
#include <thread>

#include "app/app_config.h"
#include "app/updater.h"
#include "common/allocator.h"
#include "platform/testhost/test_host.h"

namespace {

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Reads the updater options; an error text for anything else on the command line.
tallowind::Result<std::optional<tallowind::app::UpdaterOptions>> read_options(int argc, char** argv) {
  std::string endpoint, pubkey_file, target;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return tallowind::fail("missing value for " + arg);
    const std::string value = argv[++i];
    if (arg == "--updater-endpoint") {
      endpoint = value;
    } else if (arg == "--updater-pubkey-file") {
      pubkey_file = value;
    } else if (arg == "--updater-target") {
      target = value;
    } else {
      return tallowind::fail("unknown option " + arg);
    }
  }
  if (endpoint.empty() && pubkey_file.empty() && target.empty()) {
    return std::optional<tallowind::app::UpdaterOptions>();
  }
  if (endpoint.empty() || pubkey_file.empty() || target.empty()) {
    return tallowind::fail("the updater needs --updater-endpoint, --updater-pubkey-file and --updater-target");
  }
  std::ifstream in(pubkey_file, std::ios::binary);
  if (!in) return tallowind::fail("cannot read " + pubkey_file);
  std::stringstream key;
  key << in.rdbuf();
  tallowind::app::UpdaterOptions options = tallowind::app::updater_options(tallowind::app::app_config());
  options.endpoint = endpoint;
  options.pubkey_base64 = base64(key.str());
  options.target = target;
  options.allow_loopback_http = true;
  return std::optional<tallowind::app::UpdaterOptions>(std::move(options));
}

}  // namespace

int main(int argc, char** argv) {
  tallowind::keep_freed_memory();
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

  auto updater = read_options(argc, argv);
  if (!updater) {
    std::fprintf(stderr, "testhost: %s\n", updater.error().c_str());
    return 2;
  }
  tallowind::platform::TestHost host({.token = hex, .updater = std::move(updater).value()});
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
