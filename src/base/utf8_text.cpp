/*
 * Walks byte strings one UTF-8 sequence at a time. The scans ask sequence_length, directly or
 * through next_code_point, for the step at the current position: a positive answer is a
 * well-formed sequence that decode_at may read, a negative one counts the bytes to pass over. The
 * step is never zero, so each loop moves on and ends. No state is kept between calls, and trimmed
 * or split results are views that live only as long as the caller's text.
 */
#include "base/utf8_text.h"

#include <cstdint>

namespace chronodeck::base {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The defaults are the full continuation range, so only leads with a narrower second byte need to
// give their own.
struct LeadRule {
  int continuation_count = 0;  // -1: the byte cannot start a sequence
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
};

// The well-formed byte sequences of Unicode Table 3-7: the lead byte fixes the
// length and the range of the second byte; later bytes are 80..BF.
LeadRule lead_rule(unsigned char b) {
  if (b < 0x80) return {0};
  if (b >= 0xC2 && b <= 0xDF) return {1};
  // A second byte of 80..9F here would spell a value below U+0800, which fits in two bytes; after
  // ED, A0..BF would spell the surrogates D800..DFFF.
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1};
}

// Length of the well-formed sequence at `pos`, or, as a negative number, the
// length of the maximal ill-formed prefix there (at least one byte).
int sequence_length(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  const LeadRule rule = lead_rule(lead);
  if (rule.continuation_count < 0) return -1;
  for (int i = 1; i <= rule.continuation_count; ++i) {
    // The text ends inside the sequence, so the i bytes present form the prefix.
    if (pos + i >= s.size()) return -i;
    const auto b = static_cast<unsigned char>(s[pos + i]);
    const unsigned char min = i == 1 ? rule.second_min : 0x80;
    const unsigned char max = i == 1 ? rule.second_max : 0xBF;
    // The byte that breaks the sequence is not counted, because it may start one of its own: E2 82
    // 41 gives -2, and 41 is then read as "A".
    if (b < min || b > max) return -i;
  }
  return rule.continuation_count + 1;
}

// Needs a position and positive length from sequence_length, as nothing is checked again. The
// shifted mask strips the lead byte's length bits: for E2 82 AC, length 3, it is 0F and leaves 2,
// and two rounds of six bits give 82 and then 20AC.
char32_t decode_at(std::string_view s, std::size_t pos, int length) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (length == 1) return b0;
  char32_t c = b0 & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  return c;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const int n = sequence_length(bytes, pos);
    if (n < 0) return false;
    pos += static_cast<std::size_t>(n);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const int n = sequence_length(bytes, pos);
    if (n > 0) {
      out.append(bytes.substr(pos, static_cast<std::size_t>(n)));
      pos += static_cast<std::size_t>(n);
    } else {
      out.append(kReplacement);
      pos += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

char32_t next_code_point(std::string_view bytes, std::size_t& pos) {
  const int n = sequence_length(bytes, pos);
  if (n < 0) {
    pos += static_cast<std::size_t>(-n);
    return 0xFFFD;
  }
  const char32_t c = decode_at(bytes, pos, n);
  pos += static_cast<std::size_t>(n);
  return c;
}

// Splits the value into groups of six bits from the top, the reverse of decode_at: U+20AC gives
// E2, 82, AC. Surrogates are not refused here, so the caller must pass a scalar value.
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

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_control_character(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool has_control_character(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // An ill-formed byte arrives as U+FFFD, which is outside the set, so a lone byte 85 is not
    // taken for NEL.
    if (is_control_character(next_code_point(text, pos))) return true;
  }
  return false;
}

std::string_view trim_start_unicode_white_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const int n = sequence_length(text, pos);
    // The negative length is tested first, since decode_at must not see an ill-formed sequence.
    if (n < 0 || !is_unicode_white_space(decode_at(text, pos, n))) break;
    pos += static_cast<std::size_t>(n);
  }
  return text.substr(pos);
}

std::vector<std::string_view> split_unicode_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  std::size_t piece_start = 0;
  bool in_piece = false;
  while (pos < text.size()) {
    int n = sequence_length(text, pos);
    const bool space = n > 0 && is_unicode_white_space(decode_at(text, pos, n));
    if (n < 0) n = -n;  // not expected for valid text; treat the bytes as part of a piece
    // A piece is stored when white space follows it, so further blanks in the run add nothing: "
    // ab  c" stores "ab" at the first blank after it.
    if (space && in_piece) {
      pieces.push_back(text.substr(piece_start, pos - piece_start));
      in_piece = false;
    } else if (!space && !in_piece) {
      piece_start = pos;
      in_piece = true;
    }
    pos += static_cast<std::size_t>(n);
  }
  // A piece that reaches the end has no white space after it to store it.
  if (in_piece) pieces.push_back(text.substr(piece_start));
  return pieces;
}

}  // namespace chronodeck::base
