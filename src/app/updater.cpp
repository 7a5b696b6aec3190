/*
 * Checks a web service for a newer version and installs it by replacing the running program file.
 * check fetches the service's JSON answer, validates it, and keeps the offer only when its
 * semantic version is greater than the current one. download_and_install takes that kept offer,
 * downloads the package under a size cap, reports progress through events, verifies the minisign
 * signature and writes the package atomically over the program file. Both go through fetch, a
 * libcurl GET whose callbacks fill a Transfer. A mutex guards the offer, a flag stops installs
 * from overlapping, and the cancel flag set by the destructor aborts running transfers.
 */
#include "app/updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "app/app_config.h"
#include "app/minisign.h"
#include "net/web_url.h"

namespace tallowind::app {

namespace {

// Caps the service's answer at 1 MiB; a larger body aborts the transfer.
constexpr std::uint64_t kMaxAnswerBytes = 1024 * 1024;
constexpr std::string_view kHowToUpdate =
    "Install the new version the way this copy was installed (for example with your package manager), "
    "or download it from https://tallowind.app/download.";

bool is_numeric(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Refuses leading zeros ("01") but accepts "0" on its own. from_chars also fails on values above
// 2^64-1, which gives "invalid number".
Result<std::uint64_t> read_number(std::string_view s) {
  if (!is_numeric(s) || (s.size() > 1 && s[0] == '0')) return fail("invalid number");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return fail("invalid number");
  return value;
}

// Always yields at least one part: an empty string gives one empty part, and "1..2" gives "1", "",
// "2". Empty identifiers therefore reach the callers, which refuse them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto pos = s.find(sep);
    parts.push_back(s.substr(0, pos));
    if (pos == std::string_view::npos) break;
    s.remove_prefix(pos + 1);
  }
  return parts;
}

// Allows letters, digits and hyphens only; an empty identifier is refused.
bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Whether the updater may fetch `url`: https always; plain http only to a loopback address, and only
// when the host allows it (test hosts).
Status check_address(std::string_view url, bool allow_loopback_http) {
  const auto parsed = net::parse_web_url(url);
  // Addresses that carry a user name or password are refused whatever their scheme.
  if (parsed && parsed->username.empty() && parsed->password.empty()) {
    if (parsed->scheme == "https") return {};
    // Only these two host texts pass, so plain http to "localhost" by name is refused.
    if (allow_loopback_http && (parsed->host == "127.0.0.1" || parsed->host == "[::1]")) return {};
  }
  return fail("The update address must use https: " + std::string(url));
}

// State shared between fetch and the libcurl callbacks for one request: the body collected so far
// and its cap, the announced length, whether the first bytes have arrived, and the hooks for the
// start and for each chunk.
struct Transfer {
  std::uint64_t max_bytes = 0;
  std::string body;
  std::optional<std::uint64_t> content_length;
  bool started = false;
  bool too_large = false;
  const std::atomic<bool>* cancelled = nullptr;
  CURL* curl = nullptr;
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<void(std::size_t)> on_chunk;
};

// The first call reads the announced length, when the server sent one, and fires on_start once.
// Each call then appends its chunk unless the total would go past max_bytes. Returning 0 makes
// libcurl stop with a write error, which fetch reports as too large because it tests too_large
// first.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t.started) {
    t.started = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
      t.content_length = static_cast<std::uint64_t>(length);
    }
    if (t.on_start) t.on_start(t.content_length);
  }
  if (t.body.size() + n > t.max_bytes) {
    t.too_large = true;
    return 0;
  }
  t.body.append(data, n);
  if (t.on_chunk) t.on_chunk(n);
  return n;
}

// libcurl polls this during the transfer; a nonzero return aborts it with
// CURLE_ABORTED_BY_CALLBACK, which fetch reports as "cancelled". Both callers point cancelled at
// the updater's flag, so it is never null here.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  return t.cancelled->load() ? 1 : 0;
}

struct Fetched {
  long status = 0;
  std::string body;
};

// One GET. https with peer and host verification; redirects only to https; no user settings read.
Result<Fetched> fetch(const std::string& url, bool allow_loopback_http, Transfer& t, long timeout_s,
                      const std::string& user_agent) {
  if (Status ok = check_address(url, allow_loopback_http); !ok) return fail(ok.error());
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return fail("no HTTP client");
  t.curl = curl;
  // The allowed protocol follows the address: an https address may use only https, and a loopback
  // http address only http.
  const bool https = url.rfind("https://", 0) == 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  // Redirects are followed only from https addresses, only to https, and for at most 5 hops.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, https ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Stops libcurl from using signals for its timeouts, as it requires when it runs in threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Loopback addresses bypass any proxy set in the environment, so a local server is reached
  // directly.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,::1,localhost");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A timeout of 0 leaves the total time unlimited: the check passes 60 seconds, the package
  // download 0.
  if (timeout_s > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_s);
  // A download may take long on a slow line, but not stall: under 1 byte a second for a minute ends it.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // libcurl writes its detailed message here; when that message is not empty it is used in place
  // of the generic text for the code.
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // The status is read even after a failure; it stays 0 when no response arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  t.curl = nullptr;
  // too_large is tested before the code, because the refused write shows up only as a generic
  // write error.
  if (t.too_large) return fail("the answer is larger than " + std::to_string(t.max_bytes) + " bytes");
  if (code == CURLE_ABORTED_BY_CALLBACK) return fail("cancelled");
  if (code != CURLE_OK) return fail(error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code)));
  // The body is moved out of the Transfer; any status other than success is left to the caller to
  // judge.
  return Fetched{status, std::move(t.body)};
}

// A missing or null key gives none. Any other type that is not a string throws invalid_argument,
// which parse_update_answer turns into its error message.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("`") + key + "` is not a text");
  return it->get<std::string>();
}

// An empty string counts as missing.
std::string required_text(const nlohmann::json& object, const char* key) {
  auto value = optional_text(object, key);
  if (!value || value->empty()) throw std::invalid_argument(std::string("`") + key + "` is missing");
  return *value;
}

// Writes `data` beside `target` and renames it over the target: the old file stays whole until the
// new one is complete on disk.
Status replace_file(const std::filesystem::path& target, std::string_view data) {
  const std::filesystem::path dir = target.parent_path();
  // mkstemp replaces the six X characters with a unique suffix and creates the file, mode 0600, in
  // the target's own folder, so the later rename stays within one file system.
  std::string temp = (dir / ".tallowind-update-XXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(std::strerror(errno));
  // Used when a write or sync fails: it closes the descriptor and removes the partial file. err is
  // passed in because close may change errno.
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(std::strerror(err));
  };
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  struct stat old {};
  // The new file takes the old file's permission bits, set-id and sticky bits included through
  // 07777, or 0755 when the target cannot be stat'ed. Owner execute is always added.
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0755;
  // fsync runs before the rename, so the new contents are on disk before the name points at them.
  if (::fchmod(fd, mode | S_IXUSR) != 0 || ::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(std::strerror(err));
  }
  // rename replaces the target in one step: a reader sees either the old file or the new one,
  // never a mix.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(std::strerror(err));
  }
  // Syncing the folder makes the rename itself durable. A failure here is not reported, because
  // the new file is already in place.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

}  // namespace

// Accepts an optional leading "v", then MAJOR.MINOR.PATCH, then an optional "-pre.release" and an
// optional "+build". Build metadata is checked and dropped; pre-release identifiers are kept in
// order. For example, "v1.2.3-rc.1+b7" gives 1, 2, 3 with the pre-release "rc", "1".
Result<SemVer> parse_semver(std::string_view text) {
  const std::string original(text);
  const auto invalid = [&] { return fail("invalid version \"" + original + "\""); };
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The "+" part is cut off first because build identifiers may themselves contain "-".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!is_identifier(id)) return invalid();
    }
    text = text.substr(0, plus);
  }
  SemVer v;
  // The first "-" starts the pre-release, so later hyphens stay inside identifiers: "1.0.0-x-y"
  // has the single identifier "x-y".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      // Numeric identifiers may not have leading zeros: "01" is refused, while "0" and "0a" are
      // accepted.
      if (!is_identifier(id) || (is_numeric(id) && id.size() > 1 && id[0] == '0')) return invalid();
      v.pre_release.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return invalid();
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = read_number(core[i]);
    if (!n) return invalid();
    *parts[i] = n.value();
  }
  return v;
}

// Returns -1, 0 or 1 by semantic-version precedence; build metadata was dropped during parsing and
// never counts.
int compare_semver(const SemVer& a, const SemVer& b) {
  const auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A version without pre-release identifiers ranks above one with them.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // cmp(true, false) is 1, so a version without a pre-release ranks higher: 1.0.0 > 1.0.0-rc.1.
    // When both lack one the result is 0.
    return cmp(a.pre_release.empty(), b.pre_release.empty());
  }
  const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    const bool xn = is_numeric(x);
    const bool yn = is_numeric(y);
    if (xn && yn) {
      // Numeric identifiers compare by value; without leading zeros, length decides first.
      if (int c = cmp(x.size(), y.size())) return c;
      // At equal length, comparing the text gives numeric order for digit strings: "12" < "13",
      // while "9" < "10" was already decided by length.
      if (int c = x.compare(y)) return c < 0 ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (int c = x.compare(y)) {
      // Alphanumeric identifiers compare byte by byte, so uppercase letters sort before lowercase
      // ones.
      return c < 0 ? -1 : 1;
    }
  }
  // When all shared identifiers are equal, the longer list ranks higher: 1.0.0-alpha <
  // 1.0.0-alpha.1.
  return cmp(a.pre_release.size(), b.pre_release.size());
}

// Expects a JSON object with the text fields version, url and signature (Base64), and optionally
// notes and pub_date. It answers the offer with any leading "v" removed from the version and the
// signature decoded to its file text.
Result<UpdateOffer> parse_update_answer(std::string_view body) {
  const auto invalid = [](const std::string& why) { return fail("The update service sent an invalid answer: " + why); };
  nlohmann::json answer;
  try {
    answer = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception&) {
    return invalid("not JSON");
  }
  if (!answer.is_object()) return invalid("not an object");
  UpdateOffer offer;
  std::string signature_b64;
  try {
    offer.version = required_text(answer, "version");
    offer.notes = optional_text(answer, "notes");
    offer.pub_date = optional_text(answer, "pub_date");
    offer.url = required_text(answer, "url");
    signature_b64 = required_text(answer, "signature");
  } catch (const std::invalid_argument& e) {
    return invalid(e.what());
  }
  if (!parse_semver(offer.version)) return invalid("`version` is not a semantic version");
  // parse_semver has just accepted the version, so it is not empty and front() is valid.
  if (offer.version.front() == 'v') offer.version.erase(0, 1);
  std::string signature(signature_b64.size(), '\0');
  std::size_t len = 0;
  // "\r\n" are listed as characters to ignore, so Base64 wrapped across lines decodes as one text.
  // The decoded bytes are the .minisig file that verify_minisign reads later.
  if (sodium_init() < 0 ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(signature.data()), signature.size(), signature_b64.data(),
                        signature_b64.size(), "\r\n", &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return invalid("`signature` is not Base64");
  }
  signature.resize(len);
  offer.signature = std::move(signature);
  return offer;
}

// The install target is the /proc/self/exe link; install resolves it with canonical to the real
// program file.
UpdaterOptions updater_options(const AppConfig& config) {
  UpdaterOptions options;
  options.endpoint = std::string(config.updater.endpoint);
  options.pubkey_base64 = std::string(config.updater.pubkey);
  options.current_version = std::string(config.version);
  options.target = "/proc/self/exe";
  return options;
}

Updater::Updater(UpdaterOptions options) : options_(std::move(options)) {}

// The cancel flag is set first, so running transfers abort at their next progress poll. The job
// list is then taken under the lock and each thread is joined outside it.
Updater::~Updater() {
  cancelled_ = true;
  std::list<Job> jobs;
  {
    std::lock_guard lock(jobs_mutex_);
    jobs.swap(jobs_);
  }
  for (auto& job : jobs) job.thread.join();
}

// Each job runs on its own thread. Threads that have finished are joined and removed here, on the
// next spawn, so the list does not keep growing. The done flag is shared by pointer because the
// thread sets it after the Job has moved into the list.
void Updater::spawn(std::function<void()> job) {
  std::lock_guard lock(jobs_mutex_);
  // Reap the jobs that have ended.
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  jobs_.push_back(Job{std::thread([job = std::move(job), done] {
                        job();
                        done->store(true);
                      }),
                      done});
}

Result<std::optional<UpdateOffer>> Updater::check() {
  auto result = ask_service();
  // The offer kept for an install is the one of the latest check, and only while there is one.
  std::lock_guard lock(offer_mutex_);
  // A failed check, or one with nothing newer to offer, clears the kept offer; an install must
  // therefore follow a successful check.
  if (result.ok() && result.value()) {
    offer_ = *result.value();
  } else {
    offer_.reset();
  }
  return result;
}

Result<std::optional<UpdateOffer>> Updater::ask_service() {
  Transfer t;
  t.max_bytes = kMaxAnswerBytes;
  t.cancelled = &cancelled_;
  auto fetched = fetch(options_.endpoint, options_.allow_loopback_http, t, 60,
                       "Tallowind/" + options_.current_version + " (linux)");
  if (!fetched) {
    // Address refusals are passed on unchanged; other transport errors get the service prefix.
    if (fetched.error().rfind("The update address", 0) == 0) return fail(fetched.error());
    return fail("Could not reach the update service: " + fetched.error());
  }
  // 204: nothing to offer.
  if (fetched.value().status == 204) return std::optional<UpdateOffer>();
  if (fetched.value().status != 200) {
    return fail("The update service answered with status " + std::to_string(fetched.value().status));
  }
  auto offer = parse_update_answer(fetched.value().body);
  if (!offer) return fail(offer.error());
  // The offered version already passed parse_semver in parse_update_answer. An invalid configured
  // version makes every check fail here.
  const auto current = parse_semver(options_.current_version);
  const auto offered = parse_semver(offer.value().version);
  if (!current) return fail(current.error());
  // Only a greater version counts: an equal or older one is never installed.
  if (compare_semver(offered.value(), current.value()) <= 0) return std::optional<UpdateOffer>();
  return std::optional<UpdateOffer>(std::move(offer).value());
}

// Installs only the offer kept by the latest check, and only when its version equals the one asked
// for, so a caller holding an older offer is told to check again.
Status Updater::download_and_install(const std::string& version, const DownloadEvents& on_event) {
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(offer_mutex_);
    offer = offer_;
  }
  if (!offer) return fail("No update is on offer; check for updates first");
  if (offer->version != version) return fail("The update on offer has changed; check for updates again");
  // exchange sets the flag and returns its old value in one atomic step, so a second concurrent
  // call is refused; the flag is cleared once install returns.
  if (installing_.exchange(true)) return fail("An update is already being installed");
  Status result = install(*offer, on_event);
  installing_ = false;
  return result;
}

Status Updater::install(const UpdateOffer& offer, const DownloadEvents& on_event) {
  // Where the update goes: our own executable, and its folder must let us write beside it.
  std::error_code ec;
  // canonical follows /proc/self/exe to the real path, so the replacement lands on the program
  // file itself and not on the link.
  const std::filesystem::path target = std::filesystem::canonical(options_.target, ec);
  if (ec) return fail("Tallowind cannot find its own program file: " + ec.message());
  const std::filesystem::path dir = target.parent_path();
  // The folder needs write access because the temporary file is created there and then renamed
  // over the target.
  if (::access(dir.c_str(), W_OK) != 0) {
    return fail("Tallowind cannot update itself: its folder " + dir.string() + " is not writable. " +
                std::string(kHowToUpdate));
  }
  auto key = parse_minisign_public_key_base64(options_.pubkey_base64);
  if (!key) return fail("The update key of this build is invalid: " + key.error());

  // Progress is sent at most every 100 ms (and once more at the end), summing the chunks between.
  std::uint64_t pending = 0;
  auto last_sent = std::chrono::steady_clock::now();
  // Sends the bytes summed since the last event, and nothing when none are pending.
  const auto send_progress = [&] {
    if (pending == 0) return;
    on_event({{"event", "Progress"}, {"data", {{"chunkLength", pending}}}});
    pending = 0;
    last_sent = std::chrono::steady_clock::now();
  };
  Transfer t;
  t.max_bytes = options_.max_package_bytes;
  t.cancelled = &cancelled_;
  // contentLength is null when the server sent no length.
  t.on_start = [&](std::optional<std::uint64_t> length) {
    on_event({{"event", "Started"},
              {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json(nullptr)}}}});
  };
  t.on_chunk = [&](std::size_t n) {
    pending += n;
    // Chunks of 16 KiB arriving every 20 ms are reported as one event of about 80 KiB per 100 ms.
    if (std::chrono::steady_clock::now() - last_sent >= std::chrono::milliseconds(100)) send_progress();
  };
  // A timeout of 0 sets no overall limit; only the stall rule in fetch ends a slow download.
  auto fetched = fetch(offer.url, options_.allow_loopback_http, t, 0,
                       "Tallowind/" + options_.current_version + " (linux)");
  if (!fetched) {
    if (fetched.error().rfind("The update address", 0) == 0) return fail(fetched.error());
    return fail("Could not download the update: " + fetched.error());
  }
  if (fetched.value().status != 200) {
    return fail("Could not download the update: the server answered with status " +
                std::to_string(fetched.value().status));
  }
  // An empty body never calls the write callback, so Started is sent here and still comes before
  // Finished.
  if (!t.started) t.on_start(t.content_length);
  send_progress();
  on_event({{"event", "Finished"}});

  // Nothing is written before the signature and its trusted comment verify.
  const std::string& package = fetched.value().body;
  // offer.signature holds the decoded .minisig text; the trusted comment returned on success is
  // not used further.
  if (auto verified = verify_minisign(key.value(), package, offer.signature); !verified) {
    return fail("The update was refused: its signature is not valid (" + verified.error() + ")");
  }
  // The whole package, up to max_package_bytes, is held in memory and written in one go.
  if (Status replaced = replace_file(target, package); !replaced) {
    return fail("Tallowind could not replace " + target.string() + ": " + replaced.error() + ". " +
                std::string(kHowToUpdate));
  }
  return {};
}

}  // namespace tallowind::app
