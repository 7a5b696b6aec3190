#pragma once
// The updater facility: asks our update service whether a newer version exists, downloads the
// package with progress events, verifies its minisign signature against the configured key and
// only then replaces our own executable atomically. One download-and-install runs at a time.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace tallowind::app {

struct AppConfig;

// A semantic version: MAJOR.MINOR.PATCH with optional pre-release identifiers; build metadata is
// read and ignored, as it has no precedence.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
};

// Reads "1.4.30", "v1.5.0-beta.2+build.7". Leading zeros in numbers are refused.
Result<SemVer> parse_semver(std::string_view text);

// Precedence of two versions: negative, zero or positive.
int compare_semver(const SemVer& a, const SemVer& b);

// What the update service offers. Its answer is our own JSON object:
// {"version", "notes" (optional), "pub_date" (optional), "url", "signature"}, the signature being
// the Base64 text of the package's ".minisig" file.
struct UpdateOffer {
  std::string version;  // without a leading "v"
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // the ".minisig" file's text
};

Result<UpdateOffer> parse_update_answer(std::string_view body);

// One progress event of a download, as the page's channel receives it:
// {"event": "Started", "data": {"contentLength": N | null}}, {"event": "Progress", "data":
// {"chunkLength": N}}, {"event": "Finished"}.
using DownloadEvents = std::function<void(const nlohmann::json& event)>;

struct UpdaterOptions {
  std::string endpoint;          // https, path "/api/desktop/update"
  std::string pubkey_base64;     // the minisign public-key file, Base64
  std::string current_version;   // "1.4.30"
  std::filesystem::path target;  // the executable an update replaces
  // Test hosts only: allows plain http to a loopback address for the endpoint and the package.
  bool allow_loopback_http = false;
  std::uint64_t max_package_bytes = 512ull * 1024 * 1024;
};

// The options of the shipped program: endpoint and key from the build, our own executable.
UpdaterOptions updater_options(const AppConfig& config);

class Updater {
 public:
  explicit Updater(UpdaterOptions options);
  // Cancels transfers under way and waits for every running job.
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Asks the update service; none when it offers nothing newer than the running version. The
  // offer is kept for download_and_install.
  Result<std::optional<UpdateOffer>> check();

  // Downloads the offered `version` of the last check, verifies it and installs it. Fails with
  // "An update is already being installed" while another install runs.
  Status download_and_install(const std::string& version, const DownloadEvents& on_event);

  // Runs `job` on a thread of its own; jobs still running are joined at destruction.
  void spawn(std::function<void()> job);

  const UpdaterOptions& options() const { return options_; }

 private:
  Result<std::optional<UpdateOffer>> ask_service();
  Status install(const UpdateOffer& offer, const DownloadEvents& on_event);

  UpdaterOptions options_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> installing_{false};
  std::mutex offer_mutex_;
  std::optional<UpdateOffer> offer_;
  struct Job {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex jobs_mutex_;
  std::list<Job> jobs_;
};

}  // namespace tallowind::app
