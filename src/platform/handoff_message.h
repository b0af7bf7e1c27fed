#pragma once
// The message a second launch sends to the running instance: its working
// folder and its command line. Every field is length-prefixed, so a "|" or any
// other character inside an argument arrives as it was sent.
//
// Layout (integers unsigned 32-bit little-endian):
//   tag 1542, version 1, field count N >= 1,
//   N times: byte length, UTF-8 bytes (field 0 is the working folder, then the arguments),
//   one NUL byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace chronodeck::platform {

// Marks a message as a hand-off; the number every release has used, so
// launches of different builds still understand each other.
inline constexpr std::uint32_t kHandoffMessageTag = 1542;
inline constexpr std::uint32_t kHandoffVersion = 1;
// A command line never comes near this; anything longer is refused unread.
inline constexpr std::size_t kMaxHandoffBytes = 1 << 20;

struct Handoff {
  std::string working_folder;     // empty when the second launch could not read it
  std::vector<std::string> args;  // the command line, the program as started first
  bool operator==(const Handoff&) const = default;
};

struct HandoffError {
  std::string text;
};

// Expects valid UTF-8 without NUL bytes in every field (the receiver refuses anything else).
std::string encode_handoff(const Handoff& handoff);

// The hand-off, or what is wrong with the bytes: wrong tag or version, a field
// running past the end, bytes after the end, invalid UTF-8 or a NUL in a
// field, more than kMaxHandoffBytes in all.
std::variant<Handoff, HandoffError> decode_handoff(std::string_view bytes);

}  // namespace chronodeck::platform
