#pragma once
// Hexadecimal digits for the texts that name a character by its number (the
// log's escapes, a refused deep link's "U+202E"): one formatter for all, in
// the letter case each text's convention asks for.
#include <cstdint>
#include <string>

namespace chronodeck::base {

enum class HexLetters { lower, upper };

// Appends the lowest `digits` hexadecimal digits of `value`, zero-padded.
inline void append_hex_digits(std::string& out, std::uint32_t value, int digits, HexLetters letters) {
  const char* alphabet = letters == HexLetters::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(alphabet[(value >> shift) & 0xF]);
}

}  // namespace chronodeck::base
