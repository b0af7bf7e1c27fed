// The one UTF-8 rule of the program: the well-formed sequences of the Unicode
// standard. Overlong forms, surrogates, values past U+10FFFF and cut-off
// sequences are ill-formed; each maximal ill-formed subsequence becomes one
// U+FFFD in lossy text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8_text.h"

namespace chronodeck {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string replacements(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kFffd;
  return out;
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
  std::string lossy;
};

const std::vector<Utf8Case> kCases = {
    {"ascii", "abc", true, "abc"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"highest scalar value", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
    {"last before the surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
    {"first after the surrogates", "\xEE\x80\x80", true, "\xEE\x80\x80"},
    {"overlong NUL in two bytes", std::string("\xC0\x80", 2), false, replacements(2)},
    {"overlong slash in two bytes", "\xC1\xAF", false, replacements(2)},
    {"overlong in three bytes", "\xE0\x80\xAF", false, replacements(3)},
    {"overlong in four bytes", "\xF0\x80\x80\xAF", false, replacements(4)},
    {"high surrogate", "\xED\xA0\x80", false, replacements(3)},
    {"low surrogate", "\xED\xBF\xBF", false, replacements(3)},
    {"surrogate pair as two sequences", "\xED\xA0\xBD\xED\xB8\x80", false, replacements(6)},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, replacements(4)},
    {"bytes that never start a sequence", "\xF5\xFF", false, replacements(2)},
    {"lone continuation byte", "a\x80z", false, "a" + kFffd + "z"},
    {"cut-off sequence is one replacement", "a\xE2\x82", false, "a" + kFffd},
    {"cut-off four-byte sequence before ASCII", "\xF0\x9F\x98z", false, kFffd + "z"},
};

TEST(Utf8Text, WellFormedSequencesOnly) {
  for (const auto& c : kCases) {
    EXPECT_EQ(base::is_valid_utf8(c.bytes), c.valid) << c.name;
    EXPECT_EQ(base::utf8_lossy(c.bytes), c.lossy) << c.name;
  }
}

TEST(Utf8Text, CodePointsFollowTheLossyRule) {
  // Decoding code point by code point and encoding again gives the lossy text.
  for (const auto& c : kCases) {
    std::string round_trip;
    for (std::size_t pos = 0; pos < c.bytes.size();) base::append_utf8(round_trip, base::next_code_point(c.bytes, pos));
    EXPECT_EQ(round_trip, base::utf8_lossy(c.bytes)) << c.name;
  }
  std::size_t pos = 0;
  EXPECT_EQ(base::next_code_point("\xF0\x9F\x98\x80!", pos), U'\U0001F600');
  EXPECT_EQ(pos, 4u);
}

TEST(Utf8Text, ControlCharactersAreTheC0AndC1ControlsTheSeparatorsAndTheDirectionControls) {
  struct Range {
    char32_t first, last;
    bool control;
  };
  const Range ranges[] = {
      {0x00, 0x1F, true},                               // C0, tab and line breaks among them
      {0x20, 0x7E, false},                              // printable ASCII
      {0x7F, 0x9F, true},                               // DEL and C1, NEL (U+0085) among them
      {0xA0, 0x2027, false},                            // no-break space, ordinary letters and marks
      {0x2028, 0x2029, true},                           // line and paragraph separators
      {0x202A, 0x202E, true},                           // embeddings, pop, overrides
      {0x202F, 0x2065, false}, {0x2066, 0x2069, true},  // isolates
      {0x206A, 0xFFFD, false}, {0x10000, 0x10FFFF, false},
  };
  for (const auto& r : ranges) {
    for (char32_t c = r.first; c <= r.last; ++c) {
      ASSERT_EQ(base::is_control_character(c), r.control) << std::hex << static_cast<unsigned>(c);
      std::string text = "a";
      base::append_utf8(text, c);
      ASSERT_EQ(base::has_control_character(text + "z"), r.control) << std::hex << static_cast<unsigned>(c);
    }
  }
  // Ill-formed bytes are no characters: a lone C1 byte or a cut-off separator is not one.
  EXPECT_FALSE(base::has_control_character("a\x85z"));
  EXPECT_FALSE(base::has_control_character("a\xE2\x80"));
  EXPECT_FALSE(base::has_control_character(""));
}

TEST(AsciiCase, OnlyAsciiLettersFoldTogether) {
  struct Pair {
    std::string a, b;
    bool equal;
  };
  const std::vector<Pair> pairs = {
      {"Content-Type", "content-type", true},
      {"HTTPS", "https", true},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: not ASCII
      {"\xE2\x84\xAA", "k", false},     // Kelvin sign
      {"[", "{", false},                // differ by the case bit but are not letters
      {"ab", "abc", false},
  };
  for (const auto& p : pairs) EXPECT_EQ(base::equals_ignoring_ascii_case(p.a, p.b), p.equal) << p.a << " / " << p.b;
  EXPECT_EQ(base::ascii_lower("MailTo:ÄB"), "mailto:Äb");
}

}  // namespace
}  // namespace chronodeck
