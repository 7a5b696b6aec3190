#pragma once
// The ZIP archive under a move file: reading the central directory and one entry at a time as a
// bounded stream, and writing entries with the move file's fixed date, mode and large-file flag.
// Nothing here extracts to disk: callers decide where every byte goes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"

namespace tallowind::transfer {

// One entry of the central directory as the archive declares it (sizes and modes are claims).
struct ZipEntryInfo {
  std::string name;  // the raw bytes of the name, a NUL included if the archive holds one
  std::uint64_t declared_size = 0;
  // The Unix file type bits of the external attributes when the entry was made on Unix, else 0.
  std::uint32_t unix_type = 0;
  // Where the entry sits in the directory (for go_to).
  std::uint64_t directory_offset = 0;
  std::uint64_t index = 0;
};

// What reading a bounded entry gave.
enum class EntryRead {
  done,       // the whole entry came, within the limit: its declared size, checksum right
  too_large,  // more than the limit came
  damaged,    // reading or inflating failed, or the bytes that came are not the declared size or checksum
  sink_failed // the sink refused a piece; its text is in the error
};

class ZipReader {
 public:
  enum class OpenFailure { cannot_open, not_zip };
  struct OpenError {
    OpenFailure kind;
    std::string text;  // the system's text (cannot_open) or the library's (not_zip)
  };

  // Opens the archive at `path`; only a regular file is read.
  static std::variant<std::unique_ptr<ZipReader>, OpenError> open(const std::filesystem::path& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Every entry in archive order; an error text when the directory cannot be walked.
  Result<std::vector<ZipEntryInfo>> entries();

  // Makes an entry listed by entries() the current one.
  bool go_to(const ZipEntryInfo& entry);

  // Whether an entry of exactly this name exists; makes it the current entry.
  bool locate(std::string_view name);

  // Streams the current entry into `sink`, stopping once more than `limit` bytes came. The sink
  // answers an error text to stop the read.
  EntryRead read_current(std::uint64_t limit, const std::function<Status(const char*, std::size_t)>& sink,
                         std::string& error);

 private:
  explicit ZipReader(void* handle) : handle_(handle) {}
  void* handle_;
};

// Writes one archive entry after another into a file that the caller created.
class ZipWriter {
 public:
  // Opens `path` for writing (emptying it). Fails with the system's text.
  static Result<std::unique_ptr<ZipWriter>> create(const std::filesystem::path& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an entry: Deflate at the default level or stored, dated 1980-01-01 00:00:00, Unix mode
  // 100644, the large-file flag as given.
  Status begin_entry(std::string_view name, bool deflate, bool zip64);
  Status write(const char* data, std::size_t size);
  Status end_entry();
  // Writes the central directory and closes the file.
  Status finish();

 private:
  explicit ZipWriter(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace tallowind::transfer
