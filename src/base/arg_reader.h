#pragma once
// Reads a command's named arguments in the order the command table gives them.
// The first missing or ill-typed argument is remembered as the dispatcher's
// argument error; later reads then fail too, so a body can read everything and
// check once.

#include <cstdint>
#include <utility>
#include <vector>

#include <optional>
#include <string>
#include <string_view>
#include "base/json.h"

namespace chronodeck::base {

// Header maps keep the order in which the page wrote them.
using TextMap = std::vector<std::pair<std::string, std::string>>;

class ArgReader {
 public:
  ArgReader(std::string_view command, const Json& args);
  // The reader keeps a reference: a temporary would dangle.
  ArgReader(std::string_view command, Json&& args) = delete;

  std::optional<std::string> text(const char* key);
  // Present and null, or absent: an engaged optional holding nullopt.
  std::optional<std::optional<std::string>> optional_text(const char* key);
  std::optional<std::uint16_t> u16(const char* key);
  std::optional<std::uint32_t> u32(const char* key);
  std::optional<std::int32_t> i32(const char* key);
  std::optional<TextMap> text_map(const char* key);

  bool failed() const { return failed_; }
  // "invalid args `<key>` for command `<command>`: <detail>"
  const std::string& error() const { return error_; }

 private:
  const Json* lookup(const char* key);
  void fail(const char* key, const std::string& detail);
  template <typename T>
  std::optional<T> integer(const char* key, const char* expected);

  std::string command_;
  const Json& args_;
  bool failed_ = false;
  std::string error_;
};

// The JSON reader's description of a value, as used in argument errors:
// "string \"x\"", "integer `42`", "floating point `1.5`", "boolean `true`", "null", "map", "sequence".
std::string describe_json_value(const Json& v);

}  // namespace chronodeck::base

// The command vocabulary every folder speaks, without a prefix.
namespace chronodeck {
using base::ArgReader;
using base::TextMap;
}  // namespace chronodeck
