#pragma once
// File steps of the move that must survive a power cut: flushing files and folders to disk,
// renaming without replacing, and writing a small file whole or not at all.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tallowind::transfer {

// A test seam: `hook` is called with the name of every step of an export, a staging or an apply
// as it is reached (the crash test stops the process there). None by default.
using MoveStepHook = void (*)(std::string_view step);
void set_move_step_hook(MoveStepHook hook);
void move_step(std::string_view step);

// The system's text of an error number.
std::string system_text(int err);

// Flushes a file's or a folder's contents to disk; the system's text on failure.
Status sync_path(const std::filesystem::path& path);

// Renames `from` to `to` only when nothing is at `to`; the system's text on failure (EEXIST when
// the name is taken).
Status rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `bytes` to a new file beside `target`, flushes it and renames it over `target`, then
// flushes the folder: readers see the old content or the new, never a part.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole small file; fails when it cannot be read or holds more than `limit` bytes.
Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace tallowind::transfer
