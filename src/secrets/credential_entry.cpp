/*
 * Maps a key and a text to what the credential store takes, and the stored bytes back to text.
 * Callers check first and encode afterwards: make_credential_entry and check_secret_value report a
 * broken limit as text, while encode_secret applies no limit itself. Decoding is strict where
 * encoding is lenient, so ill-formed units give nothing instead of altered text.
 */
#include "secrets/credential_entry.h"

#include <cstdint>

#include "base/utf8_text.h"

namespace chronodeck::secrets {
namespace {

void append_unit(std::vector<unsigned char>& out, std::uint16_t unit) {
  out.push_back(static_cast<unsigned char>(unit & 0xFF));
  out.push_back(static_cast<unsigned char>(unit >> 8));
}

}  // namespace

std::string too_long_text(std::string_view name, std::size_t limit) {
  return "Attribute '" + std::string(name) + "' is longer than platform limit of " + std::to_string(limit) + " chars";
}

std::variant<platform::SecretAddress, std::string> make_credential_entry(const std::string& key) {
  platform::SecretAddress address{kCredentialService, key, key + "." + kCredentialService};
  // Sizes count bytes, not characters. The user is tested first, so a key of 514 bytes is reported
  // under that name.
  if (address.user.size() > kMaxUserBytes) return too_long_text("user", kMaxUserBytes);
  if (address.target.empty() || address.target.size() > kMaxTargetBytes)
    return too_long_text("target", kMaxTargetBytes);
  static_assert(std::string_view(kCredentialComment).size() <= kMaxCommentBytes);
  return address;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  // next_code_point moves pos on itself, hence the empty step.
  for (std::size_t pos = 0; pos < utf8.size();) units += base::next_code_point(utf8, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::optional<std::string> check_secret_value(std::string_view utf8) {
  // Two bytes per unit: 1,280 units fill the 2,560 bytes exactly and pass, 1,281 do not.
  if (utf16_length(utf8) * 2 > kMaxSecretUtf16Bytes)
    return too_long_text("password encoded as UTF-16", kMaxSecretUtf16Bytes);
  return std::nullopt;
}

platform::SecretBytes encode_secret(std::string_view utf8) {
  platform::SecretBytes out;
  // Reserving the exact size keeps the vector from growing, which would leave parts of the secret
  // in freed memory.
  out.bytes().reserve(utf16_length(utf8) * 2);
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = base::next_code_point(utf8, pos);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 here, giving the units 0xD83D and 0xDE00.
      c -= 0x10000;
      append_unit(out.bytes(), static_cast<std::uint16_t>(0xD800 | (c >> 10)));
      append_unit(out.bytes(), static_cast<std::uint16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      append_unit(out.bytes(), static_cast<std::uint16_t>(c));
    }
  }
  return out;
}

std::optional<std::string> decode_secret(const platform::SecretBytes& secret) {
  // No bytes at all pass this test and decode to an empty text.
  if (secret.size() % 2 != 0) return std::nullopt;
  const unsigned char* p = secret.data();
  const std::size_t units = secret.size() / 2;
  auto unit_at = [p](std::size_t i) { return static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)); };

  // Sized up front (at most 3 UTF-8 bytes per unit) so the text never moves
  // and leaves no copy behind; wiped if it turns out to be ill-formed.
  std::string out;
  out.reserve(units * 3);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t u = unit_at(i);
    char32_t c = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate in the last place gets 0 as its partner, which the range test below
      // rejects.
      const std::uint16_t low = i + 1 < units ? unit_at(i + 1) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        platform::wipe_bytes(out.data(), out.size());
        return std::nullopt;
      }
      c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      platform::wipe_bytes(out.data(), out.size());
      return std::nullopt;
    }
    base::append_utf8(out, c);
  }
  return out;
}

std::string store_error_text(const platform::SecretStoreError& error) {
  if (error.kind == platform::SecretStoreError::Kind::unavailable) {
    return "Couldn't access platform secure storage: " + error.detail;
  }
  return "Platform secure storage failure: " + error.detail;
}

}  // namespace chronodeck::secrets
