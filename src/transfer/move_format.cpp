/*
 * Converts move manifests and move results between structs and JSON, and formats the creation time
 * and the partial-file path. Reading goes through parse_strict, which refuses duplicate keys and
 * deep nesting. manifest_from_json then takes either an object with the ten manifest keys or an
 * array of ten values in kManifestKeys order, and checks each value's type and range. Writing
 * produces the object form, with its keys in that same order.
 */
#include "transfer/move_format.h"

#include <ctime>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

namespace tallowind::transfer {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Deeper nesting than this is no manifest or result of ours.
constexpr int kMaxDepth = 64;

// Parses with duplicate keys of any object refused and nesting bounded.
Result<json> parse_strict(std::string_view text) {
  // One key set per open object, pushed and popped with it, so the same key in two different
  // objects is allowed: {"a":{"a":1}} passes, {"a":1,"a":2} does not.
  std::vector<std::set<std::string>> keys;
  bool duplicate = false;
  auto check = [&](int depth, json::parse_event_t event, json& parsed) {
    // Thrown rather than returned as false, since a false return only drops the value from the
    // result; the catch below turns the throw into a failure.
    if (depth > kMaxDepth) throw std::runtime_error("nested too deeply");
    switch (event) {
      case json::parse_event_t::object_start:
        keys.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case json::parse_event_t::key:
        // nlohmann's parser keeps only the last of two equal keys, so the callback must notice the
        // repeat itself; the flag lets parsing finish and the failure comes after.
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) duplicate = true;
        break;
      default:
        break;
    }
    return true;
  };
  try {
    json value = json::parse(text.begin(), text.end(), check);
    if (duplicate) return fail("a key is given twice");
    return value;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

bool read_text(const json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

// An integer in [lo, hi]; floating-point values are not integers here.
template <class T>
bool read_int(const json& v, T& out) {
  // nlohmann stores non-negative integers as unsigned and negative ones as signed, so both
  // branches are needed. For an int32 field, 3000000000 fails the first branch and -5 passes the
  // second.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0) return false;
      if (static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return false;
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
    }
    out = static_cast<T>(i);
    return true;
  }
  // Floats such as 3.0, strings, booleans and null all end here.
  return false;
}

constexpr const char* kManifestKeys[] = {"formatVersion", "appVersion", "schemaVersion", "createdAt", "platform",
                                         "projects",      "chapters",   "characters",    "fonts",     "databaseBytes"};

// The manifest from the ten values in key order.
Result<MoveManifest> manifest_from(const json* values[10]) {
  MoveManifest m;
  // && stops at the first value of the wrong type or range, and the partly filled m is dropped.
  const bool ok = read_int(*values[0], m.format_version) && read_text(*values[1], m.app_version) &&
                  read_int(*values[2], m.schema_version) && read_text(*values[3], m.created_at) &&
                  read_text(*values[4], m.platform) && read_int(*values[5], m.projects) &&
                  read_int(*values[6], m.chapters) && read_int(*values[7], m.characters) &&
                  read_int(*values[8], m.fonts) && read_int(*values[9], m.database_bytes);
  if (!ok) return fail("a manifest value is not of its type");
  return m;
}

Result<MoveManifest> manifest_from_json(const json& doc) {
  const json* values[10];
  if (doc.is_array()) {
    // The array form must be exactly ten values long, in kManifestKeys order.
    if (doc.size() != 10) return fail("the manifest array does not hold ten values");
    for (std::size_t i = 0; i < 10; ++i) values[i] = &doc[i];
  } else if (doc.is_object()) {
    // The object form needs all ten keys; any other key is ignored.
    for (std::size_t i = 0; i < 10; ++i) {
      auto it = doc.find(kManifestKeys[i]);
      if (it == doc.end()) return fail(std::string("the manifest has no ") + kManifestKeys[i]);
      values[i] = &*it;
    }
  } else {
    return fail("the manifest is not a record");
  }
  return manifest_from(values);
}

ordered_json optional_text(const std::optional<std::string>& v) { return v ? ordered_json(*v) : ordered_json(); }

}  // namespace

// ordered_json keeps insertion order, so the written file lists the keys in kManifestKeys order.
ordered_json to_json(const MoveManifest& m) {
  ordered_json j = ordered_json::object();
  j["formatVersion"] = m.format_version;
  j["appVersion"] = m.app_version;
  j["schemaVersion"] = m.schema_version;
  j["createdAt"] = m.created_at;
  j["platform"] = m.platform;
  j["projects"] = m.projects;
  j["chapters"] = m.chapters;
  j["characters"] = m.characters;
  j["fonts"] = m.fonts;
  j["databaseBytes"] = m.database_bytes;
  return j;
}

std::string manifest_file_text(const MoveManifest& manifest) { return to_json(manifest).dump(2); }

Result<MoveManifest> parse_move_manifest(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc) return fail(doc.error());
  return manifest_from_json(doc.value());
}

ordered_json to_json(const MoveResult& r) {
  ordered_json j = ordered_json::object();
  j["ok"] = r.ok;
  j["error"] = optional_text(r.error);
  // Absent values are written as null, which parse_move_result reads back as not set.
  j["manifest"] = r.manifest ? to_json(*r.manifest) : ordered_json();
  j["backupFile"] = optional_text(r.backup_file);
  return j;
}

Result<MoveResult> parse_move_result(std::string_view text) {
  auto parsed = parse_strict(text);
  if (!parsed) return fail(parsed.error());
  const json& doc = parsed.value();
  if (!doc.is_object()) return fail("the result is not a record");
  MoveResult r;
  auto ok = doc.find("ok");
  // ok must be present and boolean. error and backupFile may be missing, null or text, and
  // manifest may be missing, null or a full manifest.
  if (ok == doc.end() || !ok->is_boolean()) return fail("the result has no ok");
  r.ok = ok->get<bool>();
  auto text_or_null = [&](const char* key, std::optional<std::string>& out) {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text_or_null("error", r.error) || !text_or_null("backupFile", r.backup_file)) {
    return fail("a result value is not of its type");
  }
  if (auto it = doc.find("manifest"); it != doc.end() && !it->is_null()) {
    auto manifest = manifest_from_json(*it);
    if (!manifest) return fail(manifest.error());
    r.manifest = std::move(manifest).value();
  }
  return r;
}

std::string format_created_at(std::chrono::sys_time<std::chrono::nanoseconds> moment) {
  using namespace std::chrono;
  // floor, unlike truncation, keeps nanos non-negative for moments before the epoch.
  const auto seconds = floor<std::chrono::seconds>(moment);
  const auto nanos = (moment - seconds).count();
  const std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char base[32];
  std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = base;
  // The fraction uses the fewest of 3, 6 or 9 digits that hold it exactly: 120000000 ns gives
  // .120, 250000 ns gives .000250, 1500 ns gives .000001500, and 0 gives no fraction.
  if (nanos != 0) {
    char digits[16];
    if (nanos % 1'000'000 == 0) {
      std::snprintf(digits, sizeof digits, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    } else if (nanos % 1'000 == 0) {
      std::snprintf(digits, sizeof digits, ".%06lld", static_cast<long long>(nanos / 1'000));
    } else {
      std::snprintf(digits, sizeof digits, ".%09lld", static_cast<long long>(nanos));
    }
    out += digits;
  }
  return out + "+00:00";
}

std::filesystem::path partial_path_for(const std::filesystem::path& destination) {
  std::filesystem::path partial = destination;
  // replace_extension drops the destination's extension and inserts a dot if kMoveExtension lacks
  // one, so a/b.x becomes a/b followed by kMoveExtension and .partial, in the destination's own
  // folder.
  partial.replace_extension(std::string(kMoveExtension) + ".partial");
  return partial;
}

}  // namespace tallowind::transfer
