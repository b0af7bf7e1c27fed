/*
 * Checks the decision whether a start of the program runs under automation. decide_automation
 * takes the arguments, the inspector address, the server address and the release flag, and answers
 * with settings, with an error or with neither. Neither means a normal start, because the argument
 * or the inspector address is lacking. Once both are present, a release build or a server that is
 * not a bare loopback origin gives an error instead of a silent normal start.
 */
#include "platform/gtk/automation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chronodeck::platform::gtk {
namespace {

TEST(AutomationDecision, NeedsTheArgumentAndTheInspectorAddressAndALoopbackServer) {
  const std::vector<std::string> with_arg = {"/usr/bin/chronodeck", "--automation"};
  const std::vector<std::string> without_arg = {"/usr/bin/chronodeck"};
  // Both addresses are pointers because null and empty are separate inputs that must act alike. An
  // empty server_url in an enabled case means that no server was given and the compiled one stays.
  // A given server comes back without its trailing slash, as the case on port 43121 shows.
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* inspector;
    const char* server;
    bool release;
    bool enabled;
    std::string server_url;  // when enabled
    bool error;
  } cases[] = {
      {"normal start", without_arg, nullptr, nullptr, false, false, "", false},
      {"argument alone", with_arg, nullptr, nullptr, false, false, "", false},
      {"empty inspector address", with_arg, "", nullptr, false, false, "", false},
      {"inspector address alone", without_arg, "127.0.0.1:4444", "http://127.0.0.1:1", false, false, "", false},
      {"the argument as the program's name", {"--automation"}, "127.0.0.1:4444", nullptr, false, false, "", false},
      {"both, compiled server", with_arg, "127.0.0.1:4444", nullptr, false, true, "", false},
      {"both, empty server", with_arg, "127.0.0.1:4444", "", false, true, "", false},
      {"loopback server", with_arg, "127.0.0.1:4444", "http://127.0.0.1:43121/", false, true, "http://127.0.0.1:43121",
       false},
      {"localhost over https", with_arg, "127.0.0.1:4444", "https://localhost:8443", false, true,
       "https://localhost:8443", false},
      {"IPv6 loopback", with_arg, "127.0.0.1:4444", "http://[::1]:9000", false, true, "http://[::1]:9000", false},
      {"remote server", with_arg, "127.0.0.1:4444", "https://brix.example.com", false, false, "", true},
      {"loopback look-alike", with_arg, "127.0.0.1:4444", "http://127.0.0.1.example.com", false, false, "", true},
      {"user in the address", with_arg, "127.0.0.1:4444", "http://u@127.0.0.1:1", false, false, "", true},
      {"a path", with_arg, "127.0.0.1:4444", "http://127.0.0.1:1/api", false, false, "", true},
      {"a query", with_arg, "127.0.0.1:4444", "http://127.0.0.1:1?x", false, false, "", true},
      {"another scheme", with_arg, "127.0.0.1:4444", "file:///tmp/x", false, false, "", true},
      {"not an address", with_arg, "127.0.0.1:4444", "127.0.0.1:1", false, false, "", true},
      {"release build", with_arg, "127.0.0.1:4444", "http://127.0.0.1:1", true, false, "", true},
  };
  for (const auto& c : cases) {
    const auto decision = decide_automation(c.args, c.inspector, c.server, c.release);
    EXPECT_EQ(decision.settings.has_value(), c.enabled) << c.name;
    EXPECT_EQ(decision.error.has_value(), c.error) << c.name;
    // A failed EXPECT does not stop the test, so this guard keeps an unexpectedly empty optional
    // from being dereferenced.
    if (decision.settings) {
      EXPECT_EQ(decision.settings->server_url, c.server_url) << c.name;
    }
  }
}

}  // namespace
}  // namespace chronodeck::platform::gtk
