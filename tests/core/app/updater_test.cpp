#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/app_config.h"
#include "app/app_state.h"
#include "app/updater.h"
#include "bridge/core.h"
#include "platform/threads/thread_runtime.h"
#include "test_core.h"

namespace tallowind::app {
namespace {

namespace fs = std::filesystem;

// Reads a fixture file whole, in binary mode so signature and package bytes stay exact.
std::string fixture(const std::string& name) {
  std::ifstream in(fs::path(TALLOWIND_FIXTURES) / "updater" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string base64(const std::string& bytes) {
  // sodium_base64_ENCODED_LEN counts a trailing NUL, so the buffer is one byte longer than the
  // text.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Drops that NUL so the string holds only Base64 characters.
  out.resize(out.size() - 1);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// --- Semantic versions

struct VersionOrder {
  // The gtest case name, so each row is reported by its label.
  const char* name;
  const char* a;
  const char* b;
  // Sign of compare_semver(a, b): 1 when a ranks above b, -1 below, 0 equal.
  int expected;
};

// Prints the two versions in failure messages.
void PrintTo(const VersionOrder& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class SemVerOrder : public testing::TestWithParam<VersionOrder> {};

TEST_P(SemVerOrder, ComparesByPrecedence) {
  const auto& c = GetParam();
  const auto a = parse_semver(c.a);
  const auto b = parse_semver(c.b);
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(compare_semver(a.value(), b.value()), c.expected);
  // Swapping the operands must flip the sign, so each row also checks antisymmetry.
  EXPECT_EQ(compare_semver(b.value(), a.value()), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SemVerOrder,
    testing::Values(VersionOrder{"same", "1.4.30", "1.4.30", 0}, VersionOrder{"patch_up", "1.4.31", "1.4.30", 1},
                    VersionOrder{"minor_up_patch_down", "1.5.0", "1.4.30", 1},
                    VersionOrder{"major_up", "2.0.0", "1.99.99", 1},
                    VersionOrder{"numbers_not_text", "1.4.100", "1.4.30", 1},
                    VersionOrder{"older_patch", "1.4.9", "1.4.30", -1},
                    VersionOrder{"pre_release_below_release", "1.4.31-beta.1", "1.4.31", -1},
                    VersionOrder{"pre_release_of_next_above_current", "1.4.31-beta.1", "1.4.30", 1},
                    VersionOrder{"pre_release_of_current_below_it", "1.4.30-rc.1", "1.4.30", -1},
                    VersionOrder{"alpha_below_alpha_1", "1.0.0-alpha", "1.0.0-alpha.1", -1},
                    VersionOrder{"numeric_below_alphanumeric", "1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
                    VersionOrder{"beta_2_below_beta_11", "1.0.0-beta.2", "1.0.0-beta.11", -1},
                    VersionOrder{"beta_below_rc", "1.0.0-beta.11", "1.0.0-rc.1", -1},
                    VersionOrder{"build_metadata_ignored", "1.4.30+build.9", "1.4.30", 0},
                    VersionOrder{"leading_v", "v1.5.0", "1.4.30", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SemVer, RefusesWhatIsNotASemanticVersion) {
  for (const char* text : {"", "1.4", "1.4.30.1", "01.4.30", "1.04.30", "1.4.x", "1.4.30-", "1.4.30-01",
                           "1..30", " 1.4.30", "1.4.30+", "1.4.30-beta..1", "-1.4.30", "1.4.30 ",
                           "99999999999999999999.0.0"}) {
    // Quotes the text so the empty string and the cases with leading or trailing spaces are
    // visible in a failure.
    EXPECT_FALSE(parse_semver(text).ok()) << '"' << text << '"';
  }
}

// --- The service's answer

TEST(UpdateAnswer, ReadsOurFormat) {
  // The fixture signature is sent as Base64 and must come back as the same raw bytes.
  const std::string sig = fixture("package.bin.minisig");
  const auto offer = parse_update_answer(nlohmann::json{{"version", "v1.5.0"},
                                                        {"notes", "Faster export."},
                                                        {"pub_date", "2026-12-01T10:00:00Z"},
                                                        {"url", "https://updates.tallowind.app/p"},
                                                        {"signature", base64(sig)},
                                                        {"unknown", 1}}
                                             .dump());
  ASSERT_TRUE(offer.ok()) << offer.error();
  // The leading "v" is stripped, and the extra "unknown" key is ignored rather than refused.
  EXPECT_EQ(offer.value().version, "1.5.0");
  EXPECT_EQ(offer.value().notes, "Faster export.");
  EXPECT_EQ(offer.value().pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(offer.value().signature, sig);
}

TEST(UpdateAnswer, RefusesMalformedAnswers) {
  // A minimal valid answer; each case removes one key or replaces one value so that exactly one
  // rule fails.
  const nlohmann::json good{{"version", "1.5.0"}, {"url", "https://x/p"}, {"signature", base64("sig")}};
  struct Case {
    const char* name;
    std::string body;
    const char* why;
  };
  const auto without = [&](const char* key) {
    auto j = good;
    j.erase(key);
    return j.dump();
  };
  const auto with = [&](const char* key, nlohmann::json value) {
    auto j = good;
    j[key] = std::move(value);
    return j.dump();
  };
  for (const auto& c : std::vector<Case>{
           {"not JSON", "<html>", "not JSON"},
           {"a list", "[]", "not an object"},
           {"no version", without("version"), "`version` is missing"},
           {"no url", without("url"), "`url` is missing"},
           {"no signature", without("signature"), "`signature` is missing"},
           {"version not semantic", with("version", "1.5"), "`version` is not a semantic version"},
           {"notes not text", with("notes", 3), "`notes` is not a text"},
           {"signature not Base64", with("signature", "###"), "`signature` is not Base64"},
       }) {
    const auto offer = parse_update_answer(c.body);
    ASSERT_FALSE(offer.ok()) << c.name;
    // Every refusal shares the same prefix and ends with the reason named in the case.
    EXPECT_EQ(offer.error(), std::string("The update service sent an invalid answer: ") + c.why) << c.name;
  }
}

// --- The facility against an update service on this computer

class UpdateService {
 public:
  UpdateService() {
    // Answers with answer_status_, and attaches the JSON body only for 200, so 204 and 500 reach
    // the updater with an empty body.
    server_.Get("/api/desktop/update", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.status = answer_status_;
      if (answer_status_ == 200) res.set_content(answer_, "application/json");
    });
    server_.Get("/package", [this](const httplib::Request&, httplib::Response& res) {
      std::string package;
      int delay_ms;
      {
        std::lock_guard lock(mutex_);
        package = package_;
        delay_ms = chunk_delay_ms_;
      }
      res.set_content_provider(package.size(), "application/octet-stream",
                               [package, delay_ms](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The delay is applied before every chunk, so chunk_delay(150)
                                 // keeps an install running long enough for a second call to
                                 // overlap it.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
                                 // At most 10 bytes per call, so a package yields many chunks and
                                 // many Progress events.
                                 const std::size_t n = std::min<std::size_t>(10, package.size() - offset);
                                 return sink.write(package.data() + offset, n);
                               });
    });
    // Binds an ephemeral port on loopback first, so url() knows the port before the server thread
    // starts.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~UpdateService() {
    // stop() ends listen_after_bind, which lets the thread be joined.
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Makes the service offer a version: the answer's url points back at this server's /package, and
  // the signature is Base64-encoded as the updater expects.
  void offer(const std::string& version, const std::string& package, const std::string& signature) {
    std::lock_guard lock(mutex_);
    answer_status_ = 200;
    answer_ = nlohmann::json{{"version", version},
                             {"notes", "Notes"},
                             {"url", url("/package")},
                             {"signature", base64(signature)}}
                  .dump();
    package_ = package;
  }
  void answer_status(int status) {
    std::lock_guard lock(mutex_);
    answer_status_ = status;
  }
  void chunk_delay(int ms) {
    std::lock_guard lock(mutex_);
    chunk_delay_ms_ = ms;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  // 204 until offer() is called, so a fresh service has nothing on offer.
  int answer_status_ = 204;
  std::string answer_;
  std::string package_;
  int chunk_delay_ms_ = 0;
};

class UpdaterTest : public testing::Test {
 protected:
  void SetUp() override {
    // Folder name carries the process id and the test name, so parallel test processes and
    // different tests never share a folder.
    dir_ = fs::temp_directory_path() / ("tallowind-updater-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that stopped before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = dir_ / "tallowind";
    std::ofstream(target_) << "the running version";
    // Executable like an installed program, so the test can check the installed file keeps the
    // execute bit.
    fs::permissions(target_, fs::perms(0755));
  }
  void TearDown() override {
    // A test makes the folder read-only; owner permissions are restored first so remove_all can
    // delete its contents.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  UpdaterOptions options(const std::string& pubkey_file_text) const {
    UpdaterOptions o;
    o.endpoint = service_.url("/api/desktop/update");
    // Options take the key as Base64 of the public key file's text, so a fixture key file is
    // encoded here.
    o.pubkey_base64 = base64(pubkey_file_text);
    o.current_version = "1.4.30";
    o.target = target_;
    // The test server speaks plain http on loopback; without this flag check() refuses the
    // address, as ReportsServiceFailures shows.
    o.allow_loopback_http = true;
    return o;
  }

  // Checks and installs; answers the outcome and the events received.
  std::pair<Status, std::vector<nlohmann::json>> check_and_install(Updater& updater) {
    auto offer = updater.check();
    EXPECT_TRUE(offer.ok() && offer.value()) << (offer.ok() ? "no offer" : offer.error());
    std::vector<nlohmann::json> events;
    // Installs the version that check() offered, collecting each event the updater reports.
    Status s = updater.download_and_install(offer.value()->version,
                                            [&](const nlohmann::json& e) { events.push_back(e); });
    return {s, events};
  }

  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    // Lists the test folder, so a test can assert that no temporary or backup file is left beside
    // the program.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  UpdateService service_;
  fs::path dir_;
  fs::path target_;
};

TEST_F(UpdaterTest, InstallsASignedNewerVersionWithProgressEvents) {
  const std::string package = fixture("package.bin");
  service_.offer("1.5.0", package, fixture("package.bin.minisig"));
  Updater updater(options(fixture("test.pub")));
  auto [status, events] = check_and_install(updater);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(read_file(target_), package);
  // The replaced program must still be executable by its owner.
  EXPECT_TRUE((fs::status(target_).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"tallowind"});

  // At least Started, one Progress and Finished.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
  EXPECT_EQ(events.back(), (nlohmann::json{{"event", "Finished"}}));
  std::uint64_t received = 0;
  // Every event between the first and the last must be Progress; their chunkLength values must add
  // up to the package size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(received, package.size());
}

TEST_F(UpdaterTest, RefusesAPackageThatDoesNotVerifyAndLeavesTheProgramAlone) {
  const std::string package = fixture("package.bin");
  const std::string signature = fixture("package.bin.minisig");
  std::string tampered_comment = signature;
  // Changes the file name inside the signature's trusted comment, keeping its length, so only the
  // trusted comment check fails.
  tampered_comment.replace(tampered_comment.find("file:package.bin"), 16, "file:package.exe");
  std::string tampered_package = package;
  // Flips one bit of the fourth byte, so the package no longer matches its signature.
  tampered_package[3] ^= 0x20;
  struct Case {
    const char* name;
    std::string package;
    std::string signature;
    std::string pubkey;
    const char* detail;
  };
  const std::string shipped_key = [] {
    // Decodes the configured key back to its file text, because options() Base64-encodes what it
    // is given; this key did not make the fixture signature.
    const auto b64 = std::string(app_config().updater.pubkey);
    std::string text(b64.size(), '\0');
    std::size_t len = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), b64.data(), b64.size(), nullptr,
                      &len, nullptr, sodium_base64_VARIANT_ORIGINAL);
    text.resize(len);
    return text;
  }();
  for (const auto& c : std::vector<Case>{
           {"tampered file", tampered_package, signature, fixture("test.pub"), "signature verification failed"},
           {"tampered trusted comment", package, tampered_comment, fixture("test.pub"),
            "trusted comment verification failed"},
           {"another key", package, signature, shipped_key, "the signature was made with another key"},
       }) {
    service_.offer("1.5.0", c.package, c.signature);
    Updater updater(options(c.pubkey));
    auto [status, events] = check_and_install(updater);
    ASSERT_FALSE(status.ok()) << c.name;
    EXPECT_EQ(status.error(), std::string("The update was refused: its signature is not valid (") + c.detail + ")")
        << c.name;
    // A refused update leaves the program untouched and leaves nothing else in the folder.
    EXPECT_EQ(read_file(target_), "the running version") << c.name;
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"tallowind"}) << c.name;
  }
}

TEST_F(UpdaterTest, OffersOnlyAGreaterVersion) {
  Updater updater(options(fixture("test.pub")));
  const std::string package = fixture("package.bin");
  const std::string signature = fixture("package.bin.minisig");
  // Equal, older, equal up to build metadata, and a pre-release of the next patch; only the last
  // ranks above 1.4.30.
  for (const char* version : {"1.4.30", "1.4.29", "1.4.30+later", "1.4.31-beta.1"}) {
    service_.offer(version, package, signature);
    auto offer = updater.check();
    ASSERT_TRUE(offer.ok()) << offer.error();
    EXPECT_EQ(offer.value().has_value(), std::string(version) == "1.4.31-beta.1") << version;
  }
  // Nothing on offer: no install, whatever version the page names.
  service_.answer_status(204);
  // With 204 the check succeeds but offers nothing.
  auto none = updater.check();
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
  // Naming a version is not enough: the install needs an offer from the last check.
  const Status s = updater.download_and_install("1.4.31-beta.1", [](const nlohmann::json&) {});
  EXPECT_EQ(s.error(), "No update is on offer; check for updates first");
  EXPECT_EQ(read_file(target_), "the running version");
}

TEST_F(UpdaterTest, ReportsServiceFailures) {
  Updater updater(options(fixture("test.pub")));
  service_.answer_status(500);
  // A non-200 status other than 204 becomes an error that names the status.
  EXPECT_EQ(updater.check().error(), "The update service answered with status 500");

  UpdaterOptions https_only = options(fixture("test.pub"));
  https_only.allow_loopback_http = false;
  Updater shipped(https_only);
  // Without the loopback flag an http endpoint is refused before any request is made.
  EXPECT_EQ(shipped.check().error(), "The update address must use https: " + https_only.endpoint);

  UpdaterOptions nobody = options(fixture("test.pub"));
  // Port 1 on loopback has no listener here, so the request fails to connect.
  nobody.endpoint = "http://127.0.0.1:1/api/desktop/update";
  Updater unreachable(nobody);
  // rfind with position 0 only matches at the start, so this checks a prefix; the rest of the text
  // depends on the connection error.
  EXPECT_EQ(unreachable.check().error().rfind("Could not reach the update service: ", 0), 0u);
}

TEST_F(UpdaterTest, RunsOneInstallAtATime) {
  service_.offer("1.5.0", fixture("package.bin"), fixture("package.bin.minisig"));
  service_.chunk_delay(150);
  Updater updater(options(fixture("test.pub")));
  ASSERT_TRUE(updater.check().ok());
  std::promise<void> started;
  // exchange makes only the first event fulfil the promise; a second set_value on a std::promise
  // throws.
  std::atomic<bool> signalled{false};
  auto first = std::async(std::launch::async, [&] {
    return updater.download_and_install("1.5.0", [&](const nlohmann::json&) {
      if (!signalled.exchange(true)) started.set_value();
    });
  });
  // Waits until the first install has received an event, so it is certainly in progress when the
  // second call starts.
  started.get_future().wait();
  // The second call runs while the first is held up by the chunk delay.
  const Status second = updater.download_and_install("1.5.0", [](const nlohmann::json&) {});
  EXPECT_EQ(second.error(), "An update is already being installed");
  // The first install still completes despite the refused second call.
  const Status s = first.get();
  EXPECT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(read_file(target_), fixture("package.bin"));
}

TEST_F(UpdaterTest, SaysHowToUpdateWhenItsFolderIsNotWritable) {
  service_.offer("1.5.0", fixture("package.bin"), fixture("package.bin.minisig"));
  // Read and execute only, so nothing can be created in or removed from the folder.
  fs::permissions(dir_, fs::perms(0555));
  // A user who may write anyway, such as root, makes the refusal impossible to provoke.
  if (::access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write into any folder";
  Updater updater(options(fixture("test.pub")));
  auto [status, events] = check_and_install(updater);
  // The message names the canonical folder path, so the expectation resolves any symlinks in the
  // temp path the same way.
  EXPECT_EQ(status.error(), "Tallowind cannot update itself: its folder " + fs::canonical(dir_).string() +
                                " is not writable. Install the new version the way this copy was installed (for "
                                "example with your package manager), or download it from "
                                "https://tallowind.app/download.");
  // No events: the refusal comes before the download starts.
  EXPECT_TRUE(events.empty());
}

// Channel messages as the page would receive them.
class RecordingOutlet : public bridge::Outlet {
 public:
  // Events are ignored; only channel messages matter to these tests.
  void emit(std::string_view, const nlohmann::json&) override {}
  // Records each channel message with its sequence number; locked because the runtime's thread may
  // send while the test reads.
  void send(std::string_view channel, const nlohmann::json& message, std::uint64_t seq) override {
    std::lock_guard lock(mutex);
    messages.push_back({{"channel", channel}, {"seq", seq}, {"message", message}});
  }
  std::mutex mutex;
  std::vector<nlohmann::json> messages;
};

TEST_F(UpdaterTest, FrameOperationsAnswerThroughTheCore) {
  service_.offer("1.5.0", fixture("package.bin"), fixture("package.bin.minisig"));
  Updater updater(options(fixture("test.pub")));
  AppState state{app_config(), fail("unknown path")};
  // The core reaches the updater through the state, so the frame commands act on this updater.
  state.updater = &updater;
  // One worker thread runs the core's work.
  platform::ThreadRuntime runtime{1};
  RecordingOutlet outlet;
  bridge::Core core{state, runtime, outlet};
  const auto call = [&](const std::string& name, const std::string& body) {
    return bridge::testing::answer_of(core, name, body);
  };

  const auto checked = call("frame/updater_check", "{}");
  ASSERT_EQ(checked.kind, bridge::Reply::Kind::json) << checked.body;
  // date is null because the offer has no pub_date; notes become body and the configured version
  // becomes currentVersion.
  EXPECT_EQ(checked.body, R"({"version":"1.5.0","currentVersion":"1.4.30","date":null,"body":"Notes"})");

  // Missing version, missing onEvent, and an onEvent that is not a channel reference; the last is
  // reported as missing too.
  for (const auto& [body, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"onEvent":"__CHANNEL__:c1"})", "missing required key version"},
           {R"({"version":"1.5.0"})", "missing required key onEvent"},
           {R"({"version":"1.5.0","onEvent":"not a channel"})", "missing required key onEvent"},
       }) {
    const auto refused = call("frame/updater_download_and_install", body);
    EXPECT_EQ(refused.kind, bridge::Reply::Kind::error);
    EXPECT_EQ(refused.body, "command frame/updater_download_and_install " + error);
  }
  // None of the refused calls touched the program.
  EXPECT_EQ(read_file(target_), "the running version");

  const auto installed = call("frame/updater_download_and_install", R"({"version":"1.5.0","onEvent":"__CHANNEL__:c1"})");
  ASSERT_EQ(installed.kind, bridge::Reply::Kind::json) << installed.body;
  EXPECT_EQ(read_file(target_), fixture("package.bin"));
  // Locks the outlet while reading what the runtime's thread wrote.
  std::lock_guard lock(outlet.mutex);
  ASSERT_GE(outlet.messages.size(), 3u);
  // The reply counts the channel messages that were sent, and that count must match what the
  // outlet received.
  EXPECT_EQ(installed.channel_messages, outlet.messages.size());
  EXPECT_EQ(outlet.messages.front()["message"]["event"], "Started");
  EXPECT_EQ(outlet.messages.back()["message"]["event"], "Finished");
  // The last message's seq equals the number of messages sent.
  EXPECT_EQ(outlet.messages.back()["seq"], outlet.messages.size());
}

}  // namespace
}  // namespace tallowind::app
