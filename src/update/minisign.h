#pragma once
// Verification of update packages signed in the minisign format (Ed25519) with
// the prehashed algorithm: the signature covers the file's BLAKE2b-512 digest,
// and the global signature covers that signature and the trusted comment.
// Nothing is trusted before both signatures check out.
//
// The legacy algorithm (the file itself signed) is refused: the global
// signature does not cover the algorithm bytes, so a prehashed signature
// relabelled as legacy would verify against a 64-byte "file" that is the
// digest of the real one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace chronodeck::update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The key as the build setting holds it: base64 of the public-key file (an
// untrusted comment line, then the key line). An error text when it is none.
std::variant<MinisignPublicKey, std::string> parse_public_key_setting(std::string_view base64_of_file);
// The public-key file's text, or only its key line.
std::variant<MinisignPublicKey, std::string> parse_public_key_file(std::string_view text);

// What a good signature vouches for besides the bytes: the trusted comment's
// text, covered by the global signature.
struct SignedComment {
  std::string text;
};

// Checks `data` against a signature file given as base64 of its text (as the
// update endpoint sends it). The trusted comment when the signature is good;
// otherwise the reason.
std::variant<SignedComment, std::string> verify_minisign(std::string_view data, std::string_view signature_base64,
                                                         const MinisignPublicKey& key);

// The failure texts (the facility's own, shown after "Aktualizace selhala: ").
inline constexpr const char* kNoSignature = "the update has no signature";
inline constexpr const char* kUnreadableSignature = "the update's signature cannot be read";
inline constexpr const char* kUnknownAlgorithm = "the update's signature uses an unsupported algorithm";
inline constexpr const char* kKeyMismatch = "the update was signed with another key than this program trusts";
inline constexpr const char* kBadSignature = "the update's signature does not match its content";
inline constexpr const char* kBadGlobalSignature = "the update's trusted comment is not signed by the trusted key";

}  // namespace chronodeck::update
