/*
 * Raises glibc's mmap, trim and top-pad thresholds so freed memory stays for reuse.
 */
#include "common/allocator.h"

#include <malloc.h>

namespace tallowind {

void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);
}

}  // namespace tallowind
