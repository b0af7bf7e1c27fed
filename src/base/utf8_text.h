#pragma once
// UTF-8 checks and the few Unicode rules the program needs: validating stream
// lines and files, lossy decoding of answer bodies and command lines, code
// points for the secret store's UTF-16, and Unicode white space (the
// live-event name rule and the sign-in redirect's request line). One rule
// throughout: the well-formed sequences of the Unicode standard, so overlong
// forms, surrogates and values past U+10FFFF are ill-formed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chronodeck::base {

bool is_valid_utf8(std::string_view bytes);

// Valid text unchanged; every maximal ill-formed subsequence becomes one
// U+FFFD, as the Unicode standard recommends (and browsers do).
std::string utf8_lossy(std::string_view bytes);

// The code point at `pos`, moving `pos` past it. A maximal ill-formed
// subsequence there gives U+FFFD and is passed over whole (the same rule as
// utf8_lossy). `pos` must be before the end.
char32_t next_code_point(std::string_view bytes, std::size_t& pos);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t c);

// Unicode White_Space, by code point.
bool is_unicode_white_space(char32_t c);

// The characters that outside text may not carry into a URL handed on, nor
// raw into a line of the log: the C0 controls, DEL and the C1 controls (NEL
// among them), the line and paragraph separators, and the bidirectional
// embeddings, overrides and isolates, which make a viewer show text in another
// order than it stands. Each can end a line or disguise one in some viewer.
bool is_control_character(char32_t c);
// Whether `text` holds one. Ill-formed bytes are no characters and do not count.
bool has_control_character(std::string_view text);

// Both expect valid UTF-8.
std::string_view trim_start_unicode_white_space(std::string_view text);
// Pieces between runs of white space; empty pieces are skipped.
std::vector<std::string_view> split_unicode_white_space(std::string_view text);

}  // namespace chronodeck::base
