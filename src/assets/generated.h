#pragma once
// The shape of the asset data that the build generates from the built interface folder.

#include <cstddef>

namespace tallowind::assets::generated {

struct RawAsset {
  const char* key;
  std::size_t offset;  // into the blob
  std::size_t size;    // compressed
  std::size_t plain_size;
};

struct RawPageHash {
  const char* page;
  const char* hash;
};

extern const RawAsset kAssets[];
extern const std::size_t kAssetCount;
extern const char* const kScriptHashes[];
extern const std::size_t kScriptHashCount;
extern const RawPageHash kPageHashes[];
extern const std::size_t kPageHashCount;

}  // namespace tallowind::assets::generated

extern "C" const unsigned char tallowind_asset_blob[];
