// The credential-store commands against the desktop session's Secret Service.
// Run under tests/run-with-keyring.sh (a private D-Bus session with an
// unlocked gnome-keyring); without a reachable service these tests skip.
// Test keys are our own, never the program's real ones.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "brix_http/sse_state.h"
#include "framework/command_env.h"
#include "oauth/oauth_state.h"
#include "platform/secret_store.h"
#include "secrets/credential_entry.h"
#include "secrets/secret_commands.h"
#include "support/fake_host.h"
#include "support/test_system.h"
#include "support/unreachable_secret_store.h"

namespace chronodeck::secrets {
namespace {

// Both keys are removed before and after each test of the store, so a test that needs another key
// must add it to remove_test_entries().
const std::string kKey = "chronodeck_test_refresh_token";
const std::string kBetaKey = "chronodeck_test_refresh_token_beta";
// Mixes one-byte, two-byte and four-byte UTF-8 characters, the last of which needs a surrogate
// pair in UTF-16.
const std::string kValue = "žluťoučký 😀";

// The stored form as docs/credential-store.md fixes it, written out here on
// purpose rather than taken from the store, so that a change to the store's
// form fails these tests.
const SecretSchema* documented_schema() {
  // Static, because callers keep using the returned pointer. With SECRET_SCHEMA_NONE the schema's
  // name takes part in the matching, so an entry stored under another name is not found even if
  // its attributes agree.
  static const SecretSchema schema = {"cz.quorvex.chronodeck.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &schema;
}

// Stores arbitrary bytes under the documented attributes, bypassing the commands, so that tests
// can create entries the set command would never write. An entry with the same attributes is
// replaced.
void plant_raw_entry(const std::string& key, const std::string& bytes) {
  // Must outlive the attribute table, which holds only pointers to its strings.
  const std::string target = key + ".Chronodeck";
  GError* error = nullptr;
  // The length is passed along because the bytes may contain zeros; the value keeps its own copy.
  SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
  // Made without destroy functions, so freeing the table leaves the literals and the strings of
  // `key` and `target` alone. The const_casts only satisfy the C signature.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>("Chronodeck"));
  g_hash_table_insert(attributes, const_cast<char*>("username"), const_cast<char*>(key.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("target"), const_cast<char*>(target.c_str()));
  const gboolean stored = secret_service_store_sync(nullptr, documented_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                    "planted by a test", value, nullptr, &error);
  g_hash_table_unref(attributes);
  secret_value_unref(value);
  ASSERT_TRUE(stored) << (error ? error->message : "");
}

// The raw bytes stored for `key` and its attributes, looked up by the documented target alone.
struct RawEntry {
  std::string bytes;
  std::string service;
  std::string username;
};

// Returns nullopt unless exactly one entry matches, so a duplicate fails a test just as a missing
// entry does.
std::optional<RawEntry> read_raw_entry(const std::string& key) {
  const std::string target = key + ".Chronodeck";
  GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(query, const_cast<char*>("target"), const_cast<char*>(target.c_str()));
  GError* error = nullptr;
  // SECRET_SEARCH_ALL is what makes duplicates visible, since the search otherwise stops at one
  // match. LOAD_SECRETS fetches the values along with the items, which the read below depends on.
  GList* items = secret_service_search_sync(
      nullptr, documented_schema(), query,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS | SECRET_SEARCH_ALL), nullptr,
      &error);
  g_hash_table_unref(query);
  std::optional<RawEntry> out;
  if (items && !items->next) {
    auto* item = static_cast<SecretItem*>(items->data);
    SecretValue* value = secret_item_get_secret(item);
    gsize length = 0;
    // The pointer belongs to `value`, so the bytes have to be copied into the result before the
    // value is released.
    const gchar* bytes = secret_value_get(value, &length);
    GHashTable* attributes = secret_item_get_attributes(item);
    // Built with the length, so the zero bytes of UTF-16 text do not cut it short. The attribute
    // strings belong to the table and are copied before it is released.
    out = RawEntry{std::string(bytes, length), static_cast<const char*>(g_hash_table_lookup(attributes, "service")),
                   static_cast<const char*>(g_hash_table_lookup(attributes, "username"))};
    g_hash_table_unref(attributes);
    secret_value_unref(value);
  }
  // The list owns a reference to each item, so both are released, also when several items matched
  // and none was used.
  g_list_free_full(items, g_object_unref);
  // A failed search is not told apart from one without a match: both give nullopt, and the
  // caller's assertion reports it.
  if (error) g_error_free(error);
  return out;
}

std::string utf16le_of_test_value() {
  // ž l u ť o u č k ý space U+1F600 (a surrogate pair)
  const char16_t units[] = u"žluťoučký 😀";
  std::string out;
  // The array's size counts the terminating zero, and i + 1 leaves it out: nine letters, a space
  // and two surrogates make 12 units, or 24 bytes.
  for (std::size_t i = 0; i + 1 < sizeof units / sizeof units[0]; ++i) {
    // Low byte first: ž is U+017E and becomes 7E 01.
    out.push_back(static_cast<char>(units[i] & 0xFF));
    out.push_back(static_cast<char>(units[i] >> 8));
  }
  return out;
}

class SecretCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asks the store directly for an entry that need not exist. Only the kind of a possible error
    // matters, because it tells whether a service can be reached.
    auto probe = store->get(platform::SecretAddress{"Chronodeck", "probe", "probe.Chronodeck"});
    if (auto* error = std::get_if<platform::SecretStoreError>(&probe)) {
      // Other errors do not skip: a service that is reachable but misbehaves should make the tests
      // fail.
      if (error->kind == platform::SecretStoreError::Kind::unavailable) {
        GTEST_SKIP() << "no Secret Service reachable (run these under tests/run-with-keyring.sh): " << error->detail;
      }
    }
    // Clears what an interrupted earlier run may have left, since the tests begin by assuming that
    // the keys are absent.
    remove_test_entries();
  }
  // GoogleTest calls this after a failed or skipped test as well.
  void TearDown() override { remove_test_entries(); }

  void remove_test_entries() {
    // The outcome is dropped on purpose; removing a key that is not there counts as success
    // anyway.
    for (const auto& key : {kKey, kBetaKey}) secret_delete_command(env, Json{{"key", key}});
  }

  CommandOutcome get(const std::string& key) { return secret_get_command(env, Json{{"key", key}}); }
  CommandOutcome set(const std::string& key, const std::string& value) {
    return secret_set_command(env, Json{{"key", key}, {"value", value}});
  }
  CommandOutcome remove(const std::string& key) { return secret_delete_command(env, Json{{"key", key}}); }

  // Declared before `env`, whose initializer dereferences it: members are initialized in the order
  // of their declaration.
  std::unique_ptr<platform::SecretStore> store = platform::make_system_secret_store();
  test_support::FakeHost host;
  oauth::OauthState oauth;
  brix_http::SseState sse;
  framework::CommandEnv env{host, oauth, sse, *store, test_support::test_system()};
};

TEST_F(SecretCommandsTest, RoundTripOfNonAsciiTextAndEmoji) {
  auto absent = get(kKey);
  // An absent entry is a success with JSON null, not an error, so callers can tell "nothing
  // stored" from "could not read".
  ASSERT_TRUE(absent.ok()) << absent.error_text();
  EXPECT_TRUE(absent.json().is_null());

  ASSERT_TRUE(set(kKey, kValue).ok());
  auto read = get(kKey);
  ASSERT_TRUE(read.ok()) << read.error_text();
  EXPECT_EQ(read.json(), kValue);

  // A second set under the same key replaces the value without a removal in between.
  ASSERT_TRUE(set(kKey, "second").ok());
  EXPECT_EQ(get(kKey).json(), "second");

  auto removed = remove(kKey);
  ASSERT_TRUE(removed.ok()) << removed.error_text();
  EXPECT_TRUE(get(kKey).json().is_null());
  // Removing twice must succeed both times, which is what lets the fixture clean up without
  // looking first.
  auto removed_again = remove(kKey);
  ASSERT_TRUE(removed_again.ok()) << removed_again.error_text();
  EXPECT_TRUE(removed_again.json().is_null());
}

TEST_F(SecretCommandsTest, TheStoredFormIsTheDocumentedOne) {
  ASSERT_TRUE(set(kKey, kValue).ok());
  // Read through libsecret rather than the get command, since an error made alike in writing and
  // reading would cancel itself out.
  auto raw = read_raw_entry(kKey);
  ASSERT_TRUE(raw) << "expected exactly one entry with the documented schema and target";
  EXPECT_EQ(raw->bytes, utf16le_of_test_value());
  EXPECT_EQ(raw->service, "Chronodeck");
  EXPECT_EQ(raw->username, kKey);

  // Replacing leaves one entry, not two.
  ASSERT_TRUE(set(kKey, "x").ok());
  raw = read_raw_entry(kKey);
  ASSERT_TRUE(raw);
  // The letter and its zero high byte. The length is given because a plain literal would end at
  // that zero, and the size also shows that no terminator is stored.
  EXPECT_EQ(raw->bytes, std::string("x\0", 2));
}

TEST_F(SecretCommandsTest, TheValueMayHold1280Utf16UnitsAndAFailedSetKeepsTheOldEntry) {
  std::string emoji_1280_units;
  // Each emoji takes two UTF-16 units, so 640 of them reach 1280 units, or 2560 bytes, which is
  // exactly the limit.
  for (int i = 0; i < 640; ++i) emoji_1280_units += "😀";
  ASSERT_EQ(utf16_length(emoji_1280_units), 1280u);

  ASSERT_TRUE(set(kKey, emoji_1280_units).ok());
  EXPECT_EQ(get(kKey).json(), emoji_1280_units);

  // Both are one unit too long, at 1281 units or 2562 bytes. The second is only 1281 bytes in
  // UTF-8, which shows that the limit applies to the encoded form.
  for (const std::string& too_long : {emoji_1280_units + "a", std::string(1281, 'a')}) {
    auto refused = set(kKey, too_long);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error_text(),
              "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
  }
  // The length is checked before anything is written, so the refused values leave the earlier one
  // in place.
  EXPECT_EQ(get(kKey).json(), emoji_1280_units);
}

TEST_F(SecretCommandsTest, EntriesThatAreNotWholeUtf16AreRefused) {
  // The first has an odd number of bytes. The second is D83D, a high surrogate with nothing after
  // it. The third is the letter a followed by DC00, a low surrogate with no high one before it.
  for (const std::string& planted : {std::string("abc"), std::string("\x3D\xD8", 2), std::string("a\0\x00\xDC", 4)}) {
    // Names the planted bytes in a failure, escaped, since they are not printable text.
    SCOPED_TRACE(::testing::PrintToString(planted));
    // Each round replaces the previous entry, because the attributes stay the same.
    plant_raw_entry(kKey, planted);
    auto read = get(kKey);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error_text(), "Data is not UTF-8 encoded");
  }
}

TEST_F(SecretCommandsTest, KeysAreSeparateEntries) {
  ASSERT_TRUE(set(kKey, "stable").ok());
  ASSERT_TRUE(set(kBetaKey, "beta").ok());
  // Removing one key must match that entry's own attributes, not merely the service name both
  // entries share.
  ASSERT_TRUE(remove(kKey).ok());
  EXPECT_TRUE(get(kKey).json().is_null());
  EXPECT_EQ(get(kBetaKey).json(), "beta");
}

// These never reach the store: a store that is not there proves it.
class SecretLimitsTest : public ::testing::Test {
 protected:
  test_support::FakeHost host;
  oauth::OauthState oauth;
  brix_http::SseState sse;
  // Answers with its own error text, so a different text shows that the command refused the
  // arguments before it got this far.
  test_support::UnreachableSecretStore store;
  framework::CommandEnv env{host, oauth, sse, store, test_support::test_system()};
};

TEST_F(SecretLimitsTest, AKeyOver513BytesIsRefusedByEveryCommand) {
  const std::string too_long_text = "Attribute 'user' is longer than platform limit of 513 chars";
  // One byte over the limit. The error calls the key "user", and all three commands must use the
  // same words.
  const std::string key_514(514, 'k');
  EXPECT_EQ(secret_get_command(env, Json{{"key", key_514}}).error_text(), too_long_text);
  EXPECT_EQ(secret_set_command(env, Json{{"key", key_514}, {"value", "v"}}).error_text(), too_long_text);
  EXPECT_EQ(secret_delete_command(env, Json{{"key", key_514}}).error_text(), too_long_text);

  // 513 bytes is within the limit: the call goes on to the store.
  const std::string key_513(513, 'k');
  // The store's own message is the proof that the key passed the length check.
  EXPECT_EQ(secret_get_command(env, Json{{"key", key_513}}).error_text(),
            "Couldn't access platform secure storage: not available in this test");
  // A key of 257 two-byte letters is 514 bytes.
  std::string czech_514;
  for (int i = 0; i < 257; ++i) czech_514 += "ž";
  // Only 257 characters, yet refused: the limit counts the bytes of the UTF-8 form.
  EXPECT_EQ(secret_get_command(env, Json{{"key", czech_514}}).error_text(), too_long_text);
}

TEST_F(SecretLimitsTest, ArgumentsAreReadInOrder) {
  // Neither key nor value is given, and the error names the key, so that is the one read first.
  EXPECT_EQ(secret_set_command(env, Json::object()).error_text(),
            "invalid args `key` for command `secret_set`: command secret_set missing required key key");
}

TEST(SecretEncoding, Utf16LittleEndianBothWays) {
  const platform::SecretBytes encoded = encode_secret(kValue);
  // Compared with bytes written out by hand before the round trip, which alone would also pass
  // with the wrong byte order.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(encoded.data()), encoded.size()), utf16le_of_test_value());
  EXPECT_EQ(decode_secret(encoded), kValue);
  EXPECT_EQ(decode_secret(platform::SecretBytes()), "");
}

// Without any session bus the store must say it cannot be reached, and must
// not fall back to anything else. Runs itself in a child process, since the
// Secret Service connection of this process may already be made.
TEST(SecretStoreWithoutService, SaysItCannotReachTheStore) {
  // The same test runs in both processes. The variable is set only for the child, which checks the
  // commands and returns; without it the parent goes on to start that child.
  if (std::getenv("CHRONODECK_TEST_NO_SESSION_BUS")) {
    test_support::FakeHost host;
    oauth::OauthState oauth;
    brix_http::SseState sse;
    auto store = platform::make_system_secret_store();
    framework::CommandEnv env{host, oauth, sse, *store, test_support::test_system()};
    const std::string prefix = "Couldn't access platform secure storage: ";
    // The list is built before the loop starts, so all three commands run even if the first
    // outcome fails a check.
    for (const auto& outcome :
         {secret_get_command(env, Json{{"key", kKey}}), secret_set_command(env, Json{{"key", kKey}, {"value", "v"}}),
          secret_delete_command(env, Json{{"key", kKey}})}) {
      ASSERT_FALSE(outcome.ok());
      // rfind with position 0 can match only at the very start, so this asks whether the text
      // begins with the prefix.
      EXPECT_EQ(outcome.error_text().rfind(prefix, 0), 0u) << outcome.error_text();
      // Some detail has to follow the prefix, though its wording depends on the system and is not
      // compared.
      EXPECT_GT(outcome.error_text().size(), prefix.size());
    }
    return;
  }
  // An array rather than a pointer to a literal, because mkstemp writes the chosen name over the
  // X's.
  char log_path[] = "/tmp/chronodeck-no-bus-XXXXXX";
  const int log_fd = ::mkstemp(log_path);
  ASSERT_GE(log_fd, 0);
  // The child replaces itself with a fresh start of this test program, filtered to this one test,
  // so no open connection is carried over. Its output goes to the log, and its bus address points
  // to a path that does not exist. If the start fails it exits with 127, which the last check
  // turns into a failure.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(log_fd, 1);
    ::dup2(log_fd, 2);
    ::setenv("CHRONODECK_TEST_NO_SESSION_BUS", "1", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/chronodeck-test-bus", 1);
    ::execl("/proc/self/exe", "native_tests", "--gtest_filter=SecretStoreWithoutService.*", "--gtest_brief=1",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // Waiting first means that the child has finished writing before its log is read.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::string child_output(8192, '\0');
  // The child's writes moved the file offset that both processes share, so the log is read from
  // position 0 explicitly. At most 8192 bytes are kept, and a failed read, -1, gives an empty
  // text.
  child_output.resize(std::max<ssize_t>(0, ::pread(log_fd, child_output.data(), child_output.size(), 0)));
  ::close(log_fd);
  ::unlink(log_path);
  // False if a signal ended the child; its exit status would then mean nothing.
  ASSERT_TRUE(WIFEXITED(status)) << child_output;
  // GoogleTest exits with a nonzero status when a check fails, so 0 means that the child's checks
  // passed.
  EXPECT_EQ(WEXITSTATUS(status), 0) << child_output;
}

}  // namespace
}  // namespace chronodeck::secrets
