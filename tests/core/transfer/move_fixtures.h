#pragma once
// Move-file fixtures: archives built entry by entry (any name, mode or method, so hostile files can
// be made), database files in the shapes a move file may carry, and a populated data folder.

#include <minizip/zip.h>
#include <sqlite3.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/statement.h"
#include "platform/start.h"
#include "storage_fixtures.h"
#include "transfer/move_format.h"

namespace tallowind::testing {

namespace fs = std::filesystem;

struct TestEntry {
  std::string name;
  std::string bytes;
  unsigned mode = 0100644;  // Unix mode in the external attributes
  bool deflate = true;
};

// Writes an archive holding exactly these entries, in order.
inline void write_zip(const fs::path& file, const std::vector<TestEntry>& entries) {
  zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  if (zf == nullptr) throw std::runtime_error("cannot create " + file.string());
  for (const TestEntry& e : entries) {
    zip_fileinfo info{};
    info.dosDate = 33UL << 16;
    info.external_fa = static_cast<uLong>(e.mode) << 16;
    if (zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.deflate ? Z_DEFLATED : 0,
                                e.deflate ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0) != ZIP_OK ||
        zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zf) != ZIP_OK) {
      throw std::runtime_error("cannot write entry " + e.name);
    }
  }
  if (zipClose(zf, nullptr) != ZIP_OK) throw std::runtime_error("cannot finish " + file.string());
}

inline std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Rewrites what an archive written by write_zip declares of the entry `name`, in its local header
// and in the directory alike: `change` gets the checksum and the uncompressed size.
inline void redeclare_entry(const fs::path& file, const std::string& name,
                            const std::function<void(std::uint32_t& crc, std::uint32_t& size)>& change) {
  std::string zip = read_bytes(file);
  auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(zip[at])) |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(zip[at + 1])) << 8; };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bool found = false;
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
    if (zip.compare(at + 46, u16(at + 28), name) != 0 || u16(at + 28) != name.size()) continue;
    std::uint32_t crc = u32(at + 16);
    std::uint32_t size = u32(at + 24);
    change(crc, size);
    const std::size_t local = u32(at + 42);
    put32(at + 16, crc);
    put32(at + 24, size);
    put32(local + 14, crc);
    put32(local + 22, size);
    found = true;
  }
  if (!found) throw std::runtime_error("no entry " + name);
  write_bytes(file, zip);
}

// The bytes of a migrated database file as an export writes it (one file, rollback journal), after
// `change` ran on it.
inline std::string database_bytes(const std::function<void(sqlite3*)>& change = {}) {
  TempFolder tmp;
  {
    auto opened = db::open_database(tmp.path() / "data");
    if (!opened) throw std::runtime_error(opened.error());
    if (change) change(opened.value().get());
    must_exec(opened.value().get(), "VACUUM INTO '" + (tmp.path() / "copy.db").string() + "'");
  }
  {
    auto copy = raw_connection(tmp.path() / "copy.db");
    must_exec(copy.get(), "PRAGMA journal_mode=DELETE");
  }
  return read_bytes(tmp.path() / "copy.db");
}

inline transfer::MoveManifest test_manifest(int schema = 23) {
  transfer::MoveManifest m;
  m.app_version = "9.9.9";
  m.schema_version = schema;
  m.created_at = "2026-01-02T03:04:05+00:00";
  m.projects = 1;
  return m;
}

// A move file of a manifest, a database and the extra entries given.
inline void write_move_file(const fs::path& file, const std::string& db, const std::vector<TestEntry>& extra = {},
                            const transfer::MoveManifest& manifest = test_manifest()) {
  std::vector<TestEntry> entries = {{"manifest.json", transfer::manifest_file_text(manifest)}, {"tallowind.db", db}};
  entries.insert(entries.end(), extra.begin(), extra.end());
  write_zip(file, entries);
}

// Every file under a folder, as paths relative to it (links listed, never followed).
inline std::set<std::string> files_under(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
    out.insert(fs::relative(it->path(), folder).string());
  }
  return out;
}

// Opens the data folder as a start does (staged move applied, migrations, kept settings).
inline db::Connection start_in(const fs::path& data_dir) {
  auto opened = db::open_database(data_dir, platform::app_move_hooks());
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(opened).value();
}

}  // namespace tallowind::testing
