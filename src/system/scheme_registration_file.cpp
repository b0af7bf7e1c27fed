/*
 * Builds a Windows .reg file that registers a program as handler of the chronodeck scheme. The
 * path is made valid UTF-8, escaped and set into the text, and the whole text is then turned into
 * UTF-16 little-endian behind a byte order mark. Nothing is written to disk or registry here; the
 * caller gets the bytes.
 */
#include "system/scheme_registration_file.h"

#include "base/utf8_text.h"

namespace chronodeck::system {
namespace {

void put_unit(std::string& out, char16_t unit) {
  out += static_cast<char>(unit & 0xff);
  out += static_cast<char>(unit >> 8);
}

// Decodes valid UTF-8 (the input went through base::utf8_lossy).
void put_utf16le(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t len;
    if (b < 0x80)
      cp = b, len = 1;
    else if (b < 0xe0)
      cp = b & 0x1f, len = 2;
    else if (b < 0xf0)
      cp = b & 0x0f, len = 3;
    else
      cp = b & 0x07, len = 4;
    // For the bytes E2 82 AC cp goes 0x2, 0x82, 0x20AC. Reading at i + k relies on the input being
    // valid, with no sequence cut short.
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put_unit(out, static_cast<char16_t>(0xd800 + (cp >> 10)));
      put_unit(out, static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
      put_unit(out, static_cast<char16_t>(cp));
    }
  }
}

}  // namespace

std::string escape_registry_path(std::string_view program_path) {
  std::string doubled;
  for (char c : program_path) {
    // Backslashes must be doubled before quotes are escaped; the other way round, the backslash
    // added before a quote would be doubled too.
    doubled += c;
    if (c == '\\') doubled += '\\';
  }
  std::string out;
  for (char c : doubled) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string scheme_registration_text(std::string_view program_path) {
  const std::string path = escape_registry_path(base::utf8_lossy(program_path));
  const char* const crlf = "\r\n";
  std::string t;
  t += std::string("Windows Registry Editor Version 5.00") + crlf;
  t += crlf;
  t += std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\chronodeck]") + crlf;
  t += std::string("@=\"URL:cz.quorvex.chronodeck protocol\"") + crlf;
  t += std::string("\"URL Protocol\"=\"\"") + crlf;
  t += crlf;
  t += std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\chronodeck\\DefaultIcon]") + crlf;
  t += "@=\"" + path + ",0\"" + crlf;
  t += crlf;
  t += std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\chronodeck\\shell\\open\\command]") + crlf;
  // For C:\a.exe the line reads @="\"C:\\a.exe\" \"%1\"". The stored command has both parts in
  // quotes, so a path with spaces stays one argument.
  t += "@=\"\\\"" + path + "\\\" \\\"%1\\\"\"" + crlf;
  return t;
}

std::string scheme_registration_file(std::string_view program_path) {
  std::string out = "\xff\xfe";
  put_utf16le(out, scheme_registration_text(program_path));
  return out;
}

}  // namespace chronodeck::system
