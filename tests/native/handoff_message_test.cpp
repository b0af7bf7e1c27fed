/*
 * Holds the encoder and decoder of the handoff message to one byte layout, and the decoder to
 * answering bad input with an error. A message is a tag, a version and a field count, then the
 * fields, each with its length in front, and a closing NUL. Good messages go through
 * encode_handoff and back through decode_handoff. Bad ones are put together by hand with u32, or
 * made by cutting or changing an encoded message.
 */
#include "platform/handoff_message.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace chronodeck::platform {
namespace {

using namespace std::string_literals;

// Null when decoding failed. The pointer leads into the variant passed in, so callers keep that in
// a local variable while they use it.
const Handoff* ok(const std::variant<Handoff, HandoffError>& decoded) { return std::get_if<Handoff>(&decoded); }

// Four bytes with the lowest first, whatever the byte order of the machine: 1542 is 0x0606 and
// gives 06 06 00 00.
std::string u32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>((v >> 24) & 0xFF)};
}

TEST(HandoffMessage, RoundTripKeepsEveryFieldAsSent) {
  // Because lengths are sent, a field may hold bars, tabs or line breaks, or be empty. The field
  // count tells no arguments from three empty ones: it is 1 in one case and 4 in the other.
  const Handoff cases[] = {
      {"/home/eva", {"/usr/bin/chronodeck"}},
      {"/home/eva", {"/usr/bin/chronodeck", "chronodeck://open/T123?a=1|b=2"}},
      {"/a|b", {"|", "||", "a|b|", "|lead", ""}},
      {"", {"/usr/bin/chronodeck"}},
      {"", {}},
      {"", {"", "", ""}},
      {"/home/eva/Dokumenty/Příliš žluťoučký kůň", {"chronodeck", "úkol 🙂", "tab\there", "line\nbreak"}},
  };
  for (const auto& handoff : cases) {
    const auto decoded = decode_handoff(encode_handoff(handoff));
    // The error text after << is read only when the check fails, which is when the variant does
    // hold an error.
    ASSERT_NE(ok(decoded), nullptr) << std::get<HandoffError>(decoded).text;
    EXPECT_EQ(*ok(decoded), handoff);
  }
}

// Launches of different builds must understand each other, so the layout is fixed.
TEST(HandoffMessage, WireLayout) {
  // The count is 2 because the leading "/w" counts as a field beside the one argument. Five
  // numbers, 2 + 3 bytes of text and the end marker make 26 bytes. The marker needs the s suffix,
  // since a plain "\0" would append nothing.
  const std::string expected = u32(1542) + u32(1) + u32(2) + u32(2) + "/w" + u32(3) + "a|b" + "\0"s;
  EXPECT_EQ(encode_handoff({"/w", {"a|b"}}), expected);
}

TEST(HandoffMessage, BadInputIsAnErrorNeverACrash) {
  const std::string header = u32(1542) + u32(1);
  // Each row departs from a good message in one respect. A count of 0 is refused because the
  // leading field must be there. The counts and lengths of 0xFFFFFFFF are far beyond the bytes
  // that follow. The last row is well formed but 17 bytes over the cap: four numbers and the end
  // marker come on top of the text.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short header", u32(1542).substr(0, 3)},
      {"other tag", u32(1543) + u32(1) + u32(1) + u32(0) + "\0"s},
      {"other version", u32(1542) + u32(2) + u32(1) + u32(0) + "\0"s},
      {"no count", header},
      {"no fields", header + u32(0) + "\0"s},
      {"count beyond the bytes", header + u32(0xFFFFFFFF) + u32(0) + "\0"s},
      {"length beyond the bytes", header + u32(1) + u32(100) + "abc" + "\0"s},
      {"huge length", header + u32(1) + u32(0xFFFFFFFF) + "abc" + "\0"s},
      {"missing end marker", header + u32(1) + u32(2) + "/w"},
      {"end marker not NUL", header + u32(1) + u32(2) + "/w" + "x"},
      {"bytes after the end", header + u32(1) + u32(2) + "/w" + "\0"s + "x"},
      {"NUL inside a field", header + u32(1) + u32(3) + "a\0b"s + "\0"s},
      {"invalid UTF-8", header + u32(1) + u32(2) + "\xC3\x28" + "\0"s},
      {"overlong UTF-8", header + u32(1) + u32(2) + "\xC0\xAF" + "\0"s},
      {"over the size cap", header + u32(1) + u32(kMaxHandoffBytes) + std::string(kMaxHandoffBytes, 'a') + "\0"s},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_handoff(c.bytes);
    const auto* err = std::get_if<HandoffError>(&decoded);
    ASSERT_NE(err, nullptr) << c.name;
    EXPECT_FALSE(err->text.empty()) << c.name;
  }
}

TEST(HandoffMessage, EveryTruncationIsRefused) {
  // The empty last argument makes the closest cut a hard one: without the final byte all fields
  // are complete and just the end marker is absent.
  const std::string whole = encode_handoff({"/home/eva", {"/usr/bin/chronodeck", "chronodeck://x", ""}});
  for (size_t n = 0; n < whole.size(); ++n) {
    const auto decoded = decode_handoff(std::string_view(whole).substr(0, n));
    EXPECT_TRUE(std::holds_alternative<HandoffError>(decoded)) << n;
  }
}

TEST(HandoffMessage, GarbledBytesNeverCrashTheDecoder) {
  const std::string whole = encode_handoff({"/home/eva", {"/usr/bin/chronodeck", "chronodeck://x|y"}});
  // The fixed seed gives the same bytes in each run, so a failing round can be repeated.
  std::mt19937 rng(1542);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes = whole;
    // One to four bytes are overwritten, and every third round is also cut short, possibly to
    // nothing. A byte may be replaced by its own value, so a message can come through intact.
    const int flips = 1 + round % 4;
    for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<char>(byte(rng));
    if (round % 3 == 0) bytes.resize(rng() % bytes.size());
    const auto decoded = decode_handoff(bytes);
    // Success is therefore allowed here; what must hold is that an accepted argument has no NUL in
    // it.
    if (const auto* h = ok(decoded)) {
      for (const auto& arg : h->args) EXPECT_EQ(arg.find('\0'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace chronodeck::platform
