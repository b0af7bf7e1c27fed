/*
 * Turns a page address into a key, finds the embedded entry with exactly that key and decompresses
 * it into a new buffer, with a MIME type chosen by the key's ending. Nothing is cached, so each
 * request decompresses again.
 */
#include "framework/asset_provider.h"

#include <brotli/decode.h>

namespace chronodeck::framework {

std::string asset_key_for_path(std::string_view path) {
  const auto cut = path.find_first_of("?#");
  std::string key(path.substr(0, cut));
  // "?win=strip" alone is empty after the cut and gives the index page too; "app.js#top" becomes
  // "/app.js".
  if (key.empty() || key == "/") return "/index.html";
  if (key.front() != '/') key.insert(key.begin(), '/');
  return key;
}

std::string mime_type_for(std::string_view key) {
  auto ends = [&](std::string_view ext) {
    return key.size() >= ext.size() && key.substr(key.size() - ext.size()) == ext;
  };
  if (ends(".html")) return "text/html";
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".json")) return "application/json";
  if (ends(".woff2")) return "font/woff2";
  return "application/octet-stream";
}

std::optional<Asset> AssetProvider::get(std::string_view key) const {
  for (const auto& a : assets_) {
    if (key != a.key) continue;
    Asset out;
    out.bytes.resize(a.size);
    // Goes in as the room in the buffer and comes back as the bytes produced, so a stream shorter
    // than `size` is caught below.
    size_t decoded = a.size;
    auto rc = BrotliDecoderDecompress(a.compressed_size, a.compressed, &decoded,
                                      reinterpret_cast<std::uint8_t*>(out.bytes.data()));
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != a.size) return std::nullopt;
    out.mime_type = mime_type_for(key);
    return out;
  }
  return std::nullopt;
}

platform::PageFiles page_files_of(std::span<const EmbeddedAsset> assets) {
  // The provider's span only points at the entries: their array must outlive the returned
  // function.
  return [provider = AssetProvider(assets)](std::string_view path) { return provider.get(asset_key_for_path(path)); };
}

}  // namespace chronodeck::framework
