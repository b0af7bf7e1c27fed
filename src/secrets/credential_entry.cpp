#include "secrets/credential_entry.h"

#include <cstdint>

namespace app_lib::secrets {
namespace {

// Next code point of `s` at `pos`; ill-formed bytes give U+FFFD and are passed over one at a time.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int length = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + length > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<std::size_t>(length);
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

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
  if (address.user.size() > kMaxUserBytes) return too_long_text("user", kMaxUserBytes);
  if (address.target.empty() || address.target.size() > kMaxTargetBytes)
    return too_long_text("target", kMaxTargetBytes);
  static_assert(std::string_view(kCredentialComment).size() <= kMaxCommentBytes);
  return address;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) units += next_code_point(utf8, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::optional<std::string> check_secret_value(std::string_view utf8) {
  if (utf16_length(utf8) * 2 > kMaxSecretUtf16Bytes)
    return too_long_text("password encoded as UTF-16", kMaxSecretUtf16Bytes);
  return std::nullopt;
}

platform::SecretBytes encode_secret(std::string_view utf8) {
  platform::SecretBytes out;
  out.bytes().reserve(utf16_length(utf8) * 2);
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = next_code_point(utf8, pos);
    if (c >= 0x10000) {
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
    append_utf8(out, c);
  }
  return out;
}

std::string store_error_text(const platform::SecretStoreError& error) {
  if (error.kind == platform::SecretStoreError::Kind::unavailable) {
    return "Couldn't access platform secure storage: " + error.detail;
  }
  return "Platform secure storage failure: " + error.detail;
}

}  // namespace app_lib::secrets
