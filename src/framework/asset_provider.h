#pragma once
// The page's files, compiled into the program Brotli-compressed, looked up by
// exact path key ("/index.html"). The query of a page address takes no part.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace chronodeck::framework {

struct EmbeddedAsset {
  const char* key;  // begins with "/"
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t size;
};

// The set the page build produced (generated source, linked into the program).
std::span<const EmbeddedAsset> embedded_assets();

using Asset = platform::PageFile;

class AssetProvider {
 public:
  explicit AssetProvider(std::span<const EmbeddedAsset> assets) : assets_(assets) {}
  // Decompressed bytes for a key, or nothing when the key is not in the set or the stream is damaged.
  std::optional<Asset> get(std::string_view key) const;

 private:
  std::span<const EmbeddedAsset> assets_;
};

// The page files as the desktop host serves them: an address path is looked up by its key.
platform::PageFiles page_files_of(std::span<const EmbeddedAsset> assets);

// "/index.html?win=strip" -> "/index.html"; "/" -> "/index.html".
std::string asset_key_for_path(std::string_view path);
std::string mime_type_for(std::string_view key);

}  // namespace chronodeck::framework
