/*
 * Turns JSON arguments into typed values, giving an empty optional and one stored error when
 * something is wrong. The typed readers go through lookup, which finds the key or records why it
 * can't, and then check the type themselves. Since fail keeps the first error and lookup refuses
 * after it, call order decides which problem is reported.
 */
#include "base/arg_reader.h"

#include <limits>

namespace chronodeck::base {

std::string describe_json_value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case Json::value_t::string:
      return "string " + v.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    // Covers the library's discarded marker, left by a parse that failed without throwing.
    default:
      return "value";
  }
}

ArgReader::ArgReader(std::string_view command, const Json& args) : command_(command), args_(args) {}

void ArgReader::fail(const char* key, const std::string& detail) {
  if (failed_) return;
  failed_ = true;
  error_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + detail;
}

const Json* ArgReader::lookup(const char* key) {
  if (failed_) return nullptr;
  if (args_.is_binary()) {
    fail(key, "command " + command_ + " expected a value for key " + key + " but the IPC call used a bytes payload");
    return nullptr;
  }
  if (!args_.is_object()) {
    fail(key, "command " + command_ + " missing required key " + key);
    return nullptr;
  }
  auto it = args_.find(key);
  // A key holding null counts as found here; the typed readers then reject it by its type.
  if (it == args_.end()) {
    fail(key, "command " + command_ + " missing required key " + key);
    return nullptr;
  }
  return &*it;
}

std::optional<std::string> ArgReader::text(const char* key) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    fail(key, "invalid type: " + describe_json_value(*v) + ", expected a string");
    return std::nullopt;
  }
  return v->get<std::string>();
}

// Absence and null are settled before text is called, because text would report both as errors.
// Arguments that aren't an object fall through to it, so they still fail instead of counting as
// absent.
std::optional<std::optional<std::string>> ArgReader::optional_text(const char* key) {
  if (failed_) return std::nullopt;
  if (args_.is_object()) {
    auto it = args_.find(key);
    if (it == args_.end() || it->is_null()) return std::optional<std::string>{};
  }
  auto t = text(key);
  if (!t) return std::nullopt;
  return std::optional<std::string>{std::move(*t)};
}

// The limits of T must fit in a signed 64-bit integer for the bound casts to hold. For u16, 70000
// and -1 give "invalid value", while 1.0 is held as floating point and gives "invalid type".
template <typename T>
std::optional<T> ArgReader::integer(const char* key, const char* expected) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
  // one above the signed 64-bit maximum as int64 would wrap before the range check.
  if (v->is_number_unsigned()) {
    auto n = v->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      fail(key, "invalid value: integer `" + v->dump() + "`, expected " + expected);
      return std::nullopt;
    }
    return static_cast<T>(n);
  }
  if (v->is_number_integer()) {
    auto n = v->get<std::int64_t>();
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        n > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
      fail(key, "invalid value: integer `" + v->dump() + "`, expected " + expected);
      return std::nullopt;
    }
    return static_cast<T>(n);
  }
  fail(key, "invalid type: " + describe_json_value(*v) + ", expected " + expected);
  return std::nullopt;
}

std::optional<std::uint16_t> ArgReader::u16(const char* key) { return integer<std::uint16_t>(key, "u16"); }
std::optional<std::uint32_t> ArgReader::u32(const char* key) { return integer<std::uint32_t>(key, "u32"); }
std::optional<std::int32_t> ArgReader::i32(const char* key) { return integer<std::int32_t>(key, "i32"); }

std::optional<TextMap> ArgReader::text_map(const char* key) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  if (!v->is_object()) {
    fail(key, "invalid type: " + describe_json_value(*v) + ", expected a map");
    return std::nullopt;
  }
  TextMap out;
  for (auto it = v->begin(); it != v->end(); ++it) {
    // One non-string value, null included, rejects the whole map; entries already gathered are
    // dropped.
    if (!it->is_string()) {
      fail(key, "invalid type: " + describe_json_value(*it) + ", expected a string");
      return std::nullopt;
    }
    out.emplace_back(it.key(), it->get<std::string>());
  }
  return out;
}

}  // namespace chronodeck::base
