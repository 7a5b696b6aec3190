/*
 * Wraps minizip's unzip and zip handles, which ZipReader and ZipWriter keep as void* and which unz
 * and zf cast back. A reader comes from open, which checks with its own open and fstat that the
 * path is a regular file before minizip sees it. entries walks the central directory once and
 * records each entry's directory position, so go_to can return to an entry without a name search.
 * read_current streams the current entry through a caller's sink, with a byte limit and its own
 * size and CRC check. A writer runs create, then begin_entry, write and end_entry for each entry,
 * then finish.
 */
#include "transfer/move_zip.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tallowind::transfer {

namespace {

std::string errno_text(int err) { return std::system_category().message(err); }

// The library's codes as text; ZIP_ERRNO carries the system's own.
std::string zip_error_text(int code) {
  // errno is read right away, before any other call can overwrite what the library's failed call
  // left.
  if (code == ZIP_ERRNO) return errno_text(errno);
  switch (code) {
    case ZIP_PARAMERROR:
      return "ZIP parameter error";
    case ZIP_BADZIPFILE:
      return "bad ZIP file";
    case ZIP_INTERNALERROR:
      return "ZIP internal error";
    default:
      return "ZIP error " + std::to_string(code);
  }
}

unzFile unz(void* h) { return static_cast<unzFile>(h); }
zipFile zf(void* h) { return static_cast<zipFile>(h); }

// 1980-01-01 00:00:00 as MS-DOS date (33) and time (0).
constexpr uLong kDosDateTime = 33UL << 16;
// A regular file, readable by all, writable by its owner, in the high half of the attributes.
constexpr uLong kUnixRegular644 = 0100644UL << 16;
// Made by Unix (3), format 2.0: readers take the mode from the external attributes.
constexpr uLong kVersionMadeBy = (3UL << 8) | 20UL;

}  // namespace

std::variant<std::unique_ptr<ZipReader>, ZipReader::OpenError> ZipReader::open(const std::filesystem::path& path) {
  // Opened first by ourselves for the system's text; non-blocking so that a pipe never waits.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenError{OpenFailure::cannot_open, errno_text(errno)};
  struct stat st {};
  // When fstat fails, st stays zeroed, so the path is reported as not_zip rather than as a folder.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool directory = !regular && S_ISDIR(st.st_mode);
  ::close(fd);
  if (directory) return OpenError{OpenFailure::cannot_open, errno_text(EISDIR)};
  if (!regular) return OpenError{OpenFailure::not_zip, "not a regular file"};
  unzFile handle = unzOpen64(path.c_str());
  if (handle == nullptr) return OpenError{OpenFailure::not_zip, "not a ZIP archive"};
  return std::unique_ptr<ZipReader>(new ZipReader(handle));
}

ZipReader::~ZipReader() {
  if (handle_ != nullptr) unzClose(unz(handle_));
}

Result<std::vector<ZipEntryInfo>> ZipReader::entries() {
  std::vector<ZipEntryInfo> out;
  int rc = unzGoToFirstFile(unz(handle_));
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    // The first call only learns size_filename; the second fills a buffer of that size.
    rc = unzGetCurrentFileInfo64(unz(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (rc != UNZ_OK) break;
    std::string name(info.size_filename, '\0');
    // The extra byte in the size lets the library write its terminator into the string's own
    // trailing NUL.
    rc = unzGetCurrentFileInfo64(unz(handle_), &info, name.data(), static_cast<uLong>(name.size() + 1), nullptr, 0,
                                 nullptr, 0);
    if (rc != UNZ_OK) break;
    ZipEntryInfo entry;
    unz64_file_pos pos{};
    if (unzGetFilePos64(unz(handle_), &pos) != UNZ_OK) return fail("the archive's directory is damaged");
    entry.directory_offset = pos.pos_in_zip_directory;
    entry.index = pos.num_of_file;
    entry.name = std::move(name);
    entry.declared_size = info.uncompressed_size;
    // A high version byte of 3 means made by Unix; the mode sits in the high half of external_fa.
    // For example, 0100644 << 16 keeps 0100000, a regular file.
    if ((info.version >> 8) == 3) entry.unix_type = static_cast<std::uint32_t>((info.external_fa >> 16) & 0170000U);
    out.push_back(std::move(entry));
    rc = unzGoToNextFile(unz(handle_));
  }
  // The walk ends normally only on UNZ_END_OF_LIST_OF_FILE; any other code, including a failed
  // info call above, means a damaged directory.
  if (rc != UNZ_END_OF_LIST_OF_FILE) return fail("the archive's directory is damaged (ZIP error " + std::to_string(rc) + ")");
  return out;
}

bool ZipReader::go_to(const ZipEntryInfo& entry) {
  unz64_file_pos pos{};
  pos.pos_in_zip_directory = entry.directory_offset;
  pos.num_of_file = entry.index;
  return unzGoToFilePos64(unz(handle_), &pos) == UNZ_OK;
}

bool ZipReader::locate(std::string_view name) {
  // A name with a NUL can never match an entry the library compares as a C string.
  if (name.find('\0') != std::string_view::npos) return false;
  // The 1 asks the library for a case-sensitive match, so "Fonts/" never matches "fonts/".
  return unzLocateFile(unz(handle_), std::string(name).c_str(), 1) == UNZ_OK;
}

EntryRead ZipReader::read_current(std::uint64_t limit, const std::function<Status(const char*, std::size_t)>& sink,
                                  std::string& error) {
  unz_file_info64 info{};
  // The declared size and CRC are read before opening, for the check after the last byte.
  if (unzGetCurrentFileInfo64(unz(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return EntryRead::damaged;
  }
  if (unzOpenCurrentFile(unz(handle_)) != UNZ_OK) return EntryRead::damaged;
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const int n = unzReadCurrentFile(unz(handle_), buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      unzCloseCurrentFile(unz(handle_));
      return EntryRead::damaged;
    }
    if (n == 0) break;
    // Only up to one byte past the limit is ever handed on.
    std::size_t take = static_cast<std::size_t>(n);
    // For example, with limit 100, total 90 and a 65536-byte read, take becomes 11 and total
    // reaches 101, which ends the read as too_large.
    if (total + take > limit + 1) take = static_cast<std::size_t>(limit + 1 - total);
    if (auto st = sink(buffer.data(), take); !st) {
      unzCloseCurrentFile(unz(handle_));
      error = st.error();
      return EntryRead::sink_failed;
    }
    total += take;
    if (total > limit) {
      unzCloseCurrentFile(unz(handle_));
      return EntryRead::too_large;
    }
    // The CRC covers only the bytes taken; a trimmed take always ends the read above, so a done
    // read has a CRC over the whole entry.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(take));
  }
  // The library compares the checksum only when the entry gave every byte its header declares: an
  // entry that declares more than it holds would pass unchecked. So both are compared here, on
  // the bytes that actually came.
  const bool whole = total == info.uncompressed_size && crc == info.crc;
  if (unzCloseCurrentFile(unz(handle_)) != UNZ_OK || !whole) return EntryRead::damaged;
  return EntryRead::done;
}

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const std::filesystem::path& path) {
  // errno is cleared so that a failure which sets no errno is reported as EIO rather than as a
  // stale error.
  errno = 0;
  zipFile handle = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (handle == nullptr) return fail(errno_text(errno != 0 ? errno : EIO));
  return std::unique_ptr<ZipWriter>(new ZipWriter(handle));
}

ZipWriter::~ZipWriter() {
  // An archive whose finish was never called is still closed here, and any error is dropped.
  if (handle_ != nullptr) zipClose(zf(handle_), nullptr);
}

Status ZipWriter::begin_entry(std::string_view name, bool deflate, bool zip64) {
  zip_fileinfo info{};
  info.dosDate = kDosDateTime;
  info.external_fa = kUnixRegular644;
  const std::string n(name);
  errno = 0;
  const int rc = zipOpenNewFileInZip4_64(zf(handle_), n.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         deflate ? Z_DEFLATED : 0, deflate ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS,
                                         DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, 0, zip64 ? 1 : 0);
  if (rc != ZIP_OK) return fail(zip_error_text(rc));
  return {};
}

Status ZipWriter::write(const char* data, std::size_t size) {
  while (size > 0) {
    // zipWriteInFileInZip takes an unsigned length, so data goes in pieces of at most 1 MiB; 3.5
    // MiB takes four calls.
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, 1U << 20));
    errno = 0;
    const int rc = zipWriteInFileInZip(zf(handle_), data, piece);
    if (rc != ZIP_OK) return fail(zip_error_text(rc));
    data += piece;
    size -= piece;
  }
  return {};
}

Status ZipWriter::end_entry() {
  errno = 0;
  const int rc = zipCloseFileInZip(zf(handle_));
  if (rc != ZIP_OK) return fail(zip_error_text(rc));
  return {};
}

Status ZipWriter::finish() {
  errno = 0;
  const int rc = zipClose(zf(handle_), nullptr);
  // The handle is cleared before rc is checked, so the destructor never closes it a second time,
  // even after a failed close.
  handle_ = nullptr;
  if (rc != ZIP_OK) return fail(zip_error_text(rc));
  return {};
}

}  // namespace tallowind::transfer
