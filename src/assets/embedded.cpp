// The asset table compiled into the executable, built once from the generated data.

#include "assets/asset_table.h"
#include "assets/generated.h"

namespace tallowind::assets {

// Builds the table once, on first use, under the thread-safe initialisation rules for
// function-local statics. Each entry is a view into the generated blob at its offset. A page
// listed with a null hash still gets an entry, with an empty hash list.
const AssetTable& AssetTable::embedded() {
  static const AssetTable table = [] {
    using namespace generated;
    std::vector<AssetEntry> entries;
    for (std::size_t i = 0; i < kAssetCount; ++i) {
      const RawAsset& raw = kAssets[i];
      entries.push_back({raw.key,
                         std::string_view(reinterpret_cast<const char*>(tallowind_asset_blob) + raw.offset, raw.size),
                         raw.plain_size});
    }
    std::vector<std::string> hashes(kScriptHashes, kScriptHashes + kScriptHashCount);
    std::unordered_map<std::string, std::vector<std::string>> pages;
    for (std::size_t i = 0; i < kPageHashCount; ++i) {
      auto& list = pages[kPageHashes[i].page];
      if (kPageHashes[i].hash != nullptr) list.emplace_back(kPageHashes[i].hash);
    }
    return AssetTable(std::move(entries), std::move(hashes), std::move(pages));
  }();
  return table;
}

}  // namespace tallowind::assets
