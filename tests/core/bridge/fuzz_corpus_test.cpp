// The fuzz targets' checked-in corpus, crashing inputs found so far included, replayed through the
// same entry functions: each input must pass (an entry aborts when its invariant breaks).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_entries.h"

namespace tallowind::fuzz {
namespace {

namespace fs = std::filesystem;

void replay(const std::string& target, void (*entry)(std::string_view)) {
  const fs::path folder = fs::path(TALLOWIND_FUZZ_CORPUS) / target;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::size_t fed = 0;
  for (const auto& file : fs::directory_iterator(folder)) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(file.path().filename().string());
    entry(data);
    ++fed;
  }
  EXPECT_GT(fed, 0u) << "no corpus for " << target;
}

TEST(FuzzCorpus, CallBody) { replay("call_body", call_body); }
TEST(FuzzCorpus, UrlGuard) { replay("url_guard", url_guard); }
TEST(FuzzCorpus, Utf8Text) { replay("utf8_text", utf8_text); }
TEST(FuzzCorpus, RtfText) { replay("rtf_text", rtf_text); }
TEST(FuzzCorpus, ScrivxReader) { replay("scrivx_reader", scrivx_reader); }

}  // namespace
}  // namespace tallowind::fuzz
