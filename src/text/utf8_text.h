#pragma once
// UTF-8 checks and the few Unicode rules that the server connection needs:
// validating stream lines, lossy decoding of answer bodies, and Unicode white
// space (the live-event name rule and the sign-in redirect's request line).
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::text {

bool is_valid_utf8(std::string_view bytes);

// Whether the text holds an ASCII control character (below 0x20, or DEL): an
// address with one is refused before it reaches the system's opener.
bool has_ascii_control(std::string_view text);

// Valid text unchanged; every maximal ill-formed subsequence becomes one
// U+FFFD, as the Unicode standard recommends (and browsers do).
std::string utf8_lossy(std::string_view bytes);

// Unicode White_Space, by code point.
bool is_unicode_white_space(char32_t c);

// Both expect valid UTF-8.
std::string_view trim_start_unicode_white_space(std::string_view text);
// Pieces between runs of white space; empty pieces are skipped.
std::vector<std::string_view> split_unicode_white_space(std::string_view text);

}  // namespace app_lib::text
