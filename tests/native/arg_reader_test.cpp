/*
 * Pins the exact error text that ArgReader gives for JSON command arguments. A reader is built
 * from a command name and the arguments, takes typed values key by key and keeps the first
 * failure, so a caller may read the whole shape and ask once at the end. The table runs through
 * read_all, whose order of reads decides which key is blamed. The other tests drive a reader
 * directly, for a bytes payload and for the order of a header map.
 */
#include <gtest/gtest.h>

#include "base/arg_reader.h"

namespace chronodeck {
namespace {

struct ArgCase {
  const char* name;
  const char* args_json;
  std::string expected_error;  // empty: accepted
};

// Reads the arguments of one command shape: key text, port u16, x i32, headers map.
std::string read_all(const Json& args) {
  // The values are dropped because just the error matters here. Reading goes on after a failure
  // and the first error must survive: in the case with port 70000, x and headers are missing too,
  // yet port is the key named.
  ArgReader r("cmd", args);
  r.text("key");
  r.u16("port");
  r.i32("x");
  r.text_map("headers");
  r.optional_text("body");
  return r.failed() ? r.error() : "";
}

TEST(ArgReader, ReportsTheFirstBadArgumentInTableOrder) {
  const ArgCase cases[] = {
      {"all good", R"({"key":"a","port":80,"x":-5,"headers":{"A":"b"}})", ""},
      {"body null is none", R"({"key":"a","port":80,"x":-5,"headers":{},"body":null})", ""},
      {"extra keys ignored", R"({"key":"a","port":80,"x":1,"headers":{},"other":1})", ""},
      {"missing first key named even when later ones are missing too", R"({})",
       "invalid args `key` for command `cmd`: command cmd missing required key key"},
      {"number for text", R"({"key":42})",
       "invalid args `key` for command `cmd`: invalid type: integer `42`, expected a string"},
      {"port out of range", R"({"key":"a","port":70000})",
       "invalid args `port` for command `cmd`: invalid value: integer `70000`, expected u16"},
      {"negative port", R"({"key":"a","port":-1})",
       "invalid args `port` for command `cmd`: invalid value: integer `-1`, expected u16"},
      {"fractional port", R"({"key":"a","port":1.5})",
       "invalid args `port` for command `cmd`: invalid type: floating point `1.5`, expected u16"},
      {"text for i32", R"({"key":"a","port":1,"x":"10"})",
       "invalid args `x` for command `cmd`: invalid type: string \"10\", expected i32"},
      {"i32 overflow", R"({"key":"a","port":1,"x":2147483648})",
       "invalid args `x` for command `cmd`: invalid value: integer `2147483648`, expected i32"},
      {"map with a number value", R"({"key":"a","port":1,"x":0,"headers":{"A":1}})",
       "invalid args `headers` for command `cmd`: invalid type: integer `1`, expected a string"},
      {"body of the wrong type", R"({"key":"a","port":1,"x":0,"headers":{},"body":5})",
       "invalid args `body` for command `cmd`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_all(Json::parse(c.args_json)), c.expected_error) << c.name;
  }
}

TEST(ArgReader, BytesPayloadIsNamed) {
  // A binary value is no object, so there is no key to look up; the message has to say so rather
  // than call the key missing.
  const Json bytes = Json::binary({1, 2, 3});
  ArgReader r("secret_get", bytes);
  r.text("key");
  EXPECT_EQ(r.error(),
            "invalid args `key` for command `secret_get`: command secret_get expected a value for key key but the IPC "
            "call used a bytes payload");
}

TEST(ArgReader, HeaderMapKeepsThePagesOrder) {
  const Json args = Json::parse(R"({"headers":{"Z":"1","A":"2","M":"3"}})");
  ArgReader r("http_request", args);
  auto headers = r.text_map("headers");
  ASSERT_TRUE(headers);
  ASSERT_EQ(headers->size(), 3u);
  // A sorted map would give A, M, Z, so Z in front and M at the end show that the order of the
  // text was kept.
  EXPECT_EQ((*headers)[0].first, "Z");
  EXPECT_EQ((*headers)[2].first, "M");
}

}  // namespace
}  // namespace chronodeck
