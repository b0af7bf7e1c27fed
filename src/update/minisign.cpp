/*
 * Decodes minisign public keys and checks a package against its signature file. Both arrive as
 * base64 of a whole text file, whose key and signature lines are base64 again, so each is decoded
 * twice with a split into lines between. verify_minisign checks the file's shape first, then the
 * algorithm, the key id, the package's signature and last the global signature. Each failure
 * returns its own text, and the trusted comment is handed out only at the end.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <vector>

namespace chronodeck::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The space at the end belongs to the prefix: the signed text starts after it, so dropping it here
// would put an extra space into the signed bytes and fail the global check.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Strict decoding of the whole text. Given an `end` pointer, libsodium stops at the first foreign
// character and still reports success, so the comparison with the text's end is what refuses
// trailing characters. The buffer holds three bytes for every four characters, plus three for the
// division's remainder.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::string_view trim_line(std::string_view line) {
  // As minisign reads them: only the line break goes; the trusted comment is signed as it stands.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Empty lines at the end are dropped, but one in the middle stays and counts, so it makes the
// callers' line counts fail.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(trim_line(text.substr(start, end - start)));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The static runs sodium_init once, even with several threads, and keeps the outcome for the life
// of the process. A result of 1 means already initialised and counts as ready.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::variant<MinisignPublicKey, std::string> parse_public_key_file(std::string_view text) {
  auto lines = lines_of(text);
  if (!lines.empty() && lines[0].substr(0, kUntrustedPrefix.size()) == kUntrustedPrefix) lines.erase(lines.begin());
  if (lines.size() != 1) return std::string("the update signing key is not a minisign public key");
  auto raw = decode_base64(lines[0]);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key. The size is checked
  // first, so the indexing and the copies into the fixed arrays stay in range. The second letter
  // is a small 'd' in a key, whereas the signature check asks for a capital 'D'.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return std::string("the update signing key is not a minisign public key");
  }
  MinisignPublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.key_id.begin());
  std::copy(raw->begin() + 10, raw->end(), key.key.begin());
  return key;
}

std::variant<MinisignPublicKey, std::string> parse_public_key_setting(std::string_view base64_of_file) {
  if (base64_of_file.empty()) return std::string("no update signing key is built into this program");
  auto file = decode_base64(base64_of_file);
  if (!file) return std::string("the update signing key is not base64");
  return parse_public_key_file(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

std::variant<SignedComment, std::string> verify_minisign(std::string_view data, std::string_view signature_base64,
                                                         const MinisignPublicKey& key) {
  if (!ensure_sodium()) return std::string("the signature check cannot start");
  // decode_base64 refuses anything after the base64 text, so a final line break or space has to go
  // first.
  while (!signature_base64.empty() && (signature_base64.back() == '\n' || signature_base64.back() == ' ')) {
    signature_base64.remove_suffix(1);
  }
  if (signature_base64.empty()) return std::string(kNoSignature);
  auto file = decode_base64(signature_base64);
  if (!file) return std::string(kUnreadableSignature);
  const auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature.
  if (lines.size() != 4 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix) {
    return std::string(kUnreadableSignature);
  }
  auto sig = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature, which therefore
  // starts at offset 10 below.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES) {
    return std::string(kUnreadableSignature);
  }

  // Only the prehashed algorithm: the algorithm bytes are signed by nothing,
  // so accepting the legacy one lets a relabelled signature vouch for the
  // 64-byte digest of a release as if it were the release.
  if ((*sig)[0] != 'E' || (*sig)[1] != 'D') return std::string(kUnknownAlgorithm);
  if (!std::equal(key.key_id.begin(), key.key_id.end(), sig->begin() + 2)) return std::string(kKeyMismatch);

  const std::uint8_t* signature = sig->data() + 10;
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                     nullptr, 0);
  if (crypto_sign_verify_detached(signature, digest.data(), digest.size(), key.key.data()) != 0) {
    return std::string(kBadSignature);
  }

  // The global signature covers the signature and the trusted comment's text.
  const std::string_view trusted = lines[2].substr(kTrustedPrefix.size());
  // Only the 64 signature bytes go in, without the algorithm and key id before them, followed
  // directly by the comment's text.
  std::vector<std::uint8_t> signed_comment(signature, signature + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0) {
    return std::string(kBadGlobalSignature);
  }
  return SignedComment{std::string(trusted)};
}

}  // namespace chronodeck::update
