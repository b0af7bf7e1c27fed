#pragma once
// How a text stored under a key becomes a credential-store entry, kept the
// same in every version so that older entries stay readable:
//   service "Chronodeck", user = the key, target name = "<key>.Chronodeck";
//   the secret is the text as UTF-16 little-endian without a terminating zero.
// The limits are those of the most restrictive store the program runs on,
// checked before the store is called so that every platform refuses alike.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/secret_store.h"

namespace chronodeck::secrets {

inline constexpr const char* kCredentialService = "Chronodeck";
inline constexpr const char* kCredentialComment = "Chronodeck credential store 1";
inline constexpr std::size_t kMaxUserBytes = 513;
inline constexpr std::size_t kMaxTargetBytes = 32'767;
inline constexpr std::size_t kMaxAliasBytes = 256;
inline constexpr std::size_t kMaxCommentBytes = 256;
inline constexpr std::size_t kMaxSecretUtf16Bytes = 2'560;
inline constexpr const char* kBadSecretEncodingText = "Data is not UTF-8 encoded";

// "Attribute '<name>' is longer than platform limit of <limit> chars"
std::string too_long_text(std::string_view name, std::size_t limit);

// The entry for `key`, or the too-long text of the first limit it breaks.
std::variant<platform::SecretAddress, std::string> make_credential_entry(const std::string& key);

// Number of UTF-16 code units of a UTF-8 text (an ill-formed sequence counts as one U+FFFD).
std::size_t utf16_length(std::string_view utf8);

// The too-long text when the value cannot be stored.
std::optional<std::string> check_secret_value(std::string_view utf8);

platform::SecretBytes encode_secret(std::string_view utf8);

// The text, or nothing when the bytes are not whole, well-formed UTF-16.
std::optional<std::string> decode_secret(const platform::SecretBytes& secret);

// The rejection text of a store error.
std::string store_error_text(const platform::SecretStoreError& error);

}  // namespace chronodeck::secrets
