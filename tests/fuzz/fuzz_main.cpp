// One libFuzzer target; TALLOWIND_FUZZ_ENTRY names the entry function of fuzz_entries.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tallowind::fuzz::TALLOWIND_FUZZ_ENTRY(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
