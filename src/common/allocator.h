#pragma once
// How the C library's allocator keeps memory. By default glibc hands freed memory at the top of
// the heap back to the system once 128 KiB are free, and serves blocks past a moving threshold
// with fresh mappings; a command that builds a few megabytes of text (the whole binder as JSON, a
// 10,000-word chapter saved every few seconds) then faults the same pages in again on every call.

namespace tallowind {

// Keeps freed memory for reuse: blocks up to 64 MiB come from the heap, the heap is trimmed only
// past 256 MiB free, and it grows 16 MiB at a time. Call once at the start, before threads.
void keep_freed_memory();

}  // namespace tallowind
