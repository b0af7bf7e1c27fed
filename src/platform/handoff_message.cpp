/*
 * Turns a hand-off into bytes and back. The encoder appends the header, the length-prefixed fields
 * and the end marker; the decoder walks the same order through a reader that shrinks its view with
 * each read and stops at the first mismatch. Nothing partly decoded is returned: the caller gets a
 * complete hand-off or one error text.
 */
#include "platform/handoff_message.h"

#include <optional>

#include "base/utf8_text.h"

namespace chronodeck::platform {
namespace {

// Lowest byte first whatever the machine's byte order: 1542 is 0x0606 and becomes 06 06 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  std::optional<std::uint32_t> u32() {
    if (rest_.size() < 4) return std::nullopt;
    std::uint32_t v = 0;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the higher
    // bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(rest_[static_cast<size_t>(i)]);
    rest_.remove_prefix(4);
    return v;
  }
  // The result points into the caller's buffer. When too few bytes remain, nothing is consumed.
  std::optional<std::string_view> bytes(std::uint32_t n) {
    if (rest_.size() < n) return std::nullopt;
    auto out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return out;
  }
  std::size_t remaining() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

HandoffError error(std::string what) { return HandoffError{"unreadable hand-off message: " + std::move(what)}; }

}  // namespace

std::string encode_handoff(const Handoff& handoff) {
  std::string out;
  put_u32(out, kHandoffMessageTag);
  put_u32(out, kHandoffVersion);
  // The working folder counts as a field even when empty, so the count is at least 1.
  put_u32(out, static_cast<std::uint32_t>(1 + handoff.args.size()));
  auto put_field = [&out](const std::string& field) {
    put_u32(out, static_cast<std::uint32_t>(field.size()));
    out += field;
  };
  put_field(handoff.working_folder);
  for (const auto& arg : handoff.args) put_field(arg);
  out.push_back('\0');
  return out;
}

std::variant<Handoff, HandoffError> decode_handoff(std::string_view bytes) {
  if (bytes.size() > kMaxHandoffBytes) return error("longer than " + std::to_string(kMaxHandoffBytes) + " bytes");
  Reader in(bytes);
  const auto tag = in.u32();
  if (!tag) return error("truncated header");
  if (*tag != kHandoffMessageTag) return error("unknown tag " + std::to_string(*tag));
  const auto version = in.u32();
  if (!version) return error("truncated header");
  if (*version != kHandoffVersion) return error("unsupported version " + std::to_string(*version));
  const auto count = in.u32();
  if (!count) return error("truncated header");
  // Refusing zero here also keeps the reserve of count - 1 below from wrapping around.
  if (*count == 0) return error("no working folder");
  // Each field needs at least its length: a count beyond that is garbage, and
  // checking it first keeps a forged count from reserving memory.
  if (*count > in.remaining() / 4) return error("truncated field list");

  Handoff handoff;
  handoff.args.reserve(*count - 1);
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto length = in.u32();
    if (!length) return error("truncated field list");
    const auto field = in.bytes(*length);
    if (!field) return error("truncated field " + std::to_string(i));
    if (field->find('\0') != std::string_view::npos || !base::is_valid_utf8(*field))
      return error("field " + std::to_string(i) + " is not NUL-free UTF-8");
    if (i == 0) {
      handoff.working_folder = std::string(*field);
    } else {
      handoff.args.emplace_back(*field);
    }
  }
  // The length check has to come first, since an empty rest has no byte to look at.
  const auto end = in.bytes(1);
  if (!end || (*end)[0] != '\0') return error("missing end marker");
  if (in.remaining() != 0) return error("bytes after the end marker");
  return handoff;
}

}  // namespace chronodeck::platform
