// The dispatcher and the shell and window commands through it, on a desktop
// without a display.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "brix_http/sse_state.h"
#include "command/dispatcher.h"
#include "config/app_config.h"
#include "framework/framework_commands.h"
#include "oauth/oauth_state.h"
#include "support/command_answer.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "support/test_system.h"
#include "support/unreachable_secret_store.h"

namespace chronodeck {
namespace {

using test_support::Answer;
using test_support::FakeHost;

// Each test gets its own host, states and dispatcher, so nothing recorded in one test shows up in
// another. Members are constructed in the order they are declared, not in the order of the
// initializer list: env_ is built from host_, oauth_, sse_ and secrets_, and dispatcher_ from env_
// and framework_, so moving a declaration up would hand on a member that does not exist yet.
class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest()
      : context_(config::build_app_context()),
        env_{host_, oauth_, sse_, secrets_, test_support::test_system()},
        framework_(host_, context_),
        dispatcher_(env_, framework_) {
    // There is deliberately no window for show_update here: WindowCommandsDoTheirOperationsInOrder
    // uses that command for the missing-window case.
    for (const char* label : {"strip", "panel", "finish", "add", "main", "settings"}) host_.add_window(label);
  }
  // The destructor body runs before the members are destroyed, so the streams are stopped while
  // the host and the other states are still there.
  ~DispatcherTest() override { sse_.stop_all(); }

  // The callback holds its own share of the answer, so a late answer has a place to go even after
  // the test has dropped its pointer. For an async command the returned answer is not done yet and
  // needs wait_for; caller is the label of the window the command is taken to come from.
  std::shared_ptr<Answer> call(const std::string& name, const Json& args, const std::string& caller = "main") {
    auto answer = std::make_shared<Answer>();
    dispatcher_.dispatch(caller, name, args, [answer](const CommandOutcome& o) { answer->take(o); });
    return answer;
  }
  // Runs the main-thread queue until the answer arrives (async commands).
  void wait_for(const std::shared_ptr<Answer>& answer) {
    // Gives up after five seconds without failing the test, so the caller has to check done or the
    // value afterwards.
    host_.drain_until([&] { return answer->done; }, std::chrono::seconds(5));
  }

  FakeHost host_;
  config::AppContext context_;
  oauth::OauthState oauth_;
  brix_http::SseState sse_;
  test_support::UnreachableSecretStore secrets_;
  framework::CommandEnv env_;
  framework::FrameworkCommands framework_;
  command::Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, UnknownNamesAreRejectedWithTheNameAsInvoked) {
  // Names are matched exactly: a capital letter or a trailing blank is enough to miss show_panel.
  // The empty name gives "Command  not found", with two blanks in a row.
  for (const char* name : {"Show_Panel", "show_panel ", "nope", ""}) {
    auto a = call(name, Json::object());
    ASSERT_TRUE(a->done);
    EXPECT_FALSE(a->ok);
    EXPECT_EQ(a->value, std::string("Command ") + name + " not found");
  }
}

TEST_F(DispatcherTest, AsyncCommandsAnswerLaterWhileSyncOnesAnswerAtOnce) {
  // Nothing listens on port 1: the wait fails on the worker pool and answers on the main thread.
  auto pending = call("oauth_redirect", Json{{"port", 1}});
  // This cannot race with the worker: its answer goes through the main-thread queue, and nothing
  // runs that queue before wait_for below.
  EXPECT_FALSE(pending->done);
  // An argument key the command does not know is ignored, and a sync command does not wait for the
  // async one still pending.
  auto sync = call("show_panel", Json{{"extra", true}});
  ASSERT_TRUE(sync->done);
  EXPECT_TRUE(sync->ok);
  wait_for(pending);
  ASSERT_TRUE(pending->done);
  EXPECT_FALSE(pending->ok);
  EXPECT_TRUE(pending->value.is_string());

  // Both url and headers are missing here, and the text names url, the first one read. Even an
  // argument error of this command is collected with wait_for, like its other answers.
  auto bad = call("http_request", Json{{"method", "GET"}});
  wait_for(bad);
  EXPECT_EQ(bad->value, "invalid args `url` for command `http_request`: command http_request missing required key url");
}

TEST_F(DispatcherTest, WindowCommandsDoTheirOperationsInOrder) {
  struct Case {
    const char* command;
    const char* label;
    std::vector<std::string> ops;
  };
  // The operations are compared as whole lists, so order and repeats count. The panel is taken off
  // the top and put back on it, while the add window leaves the top before it is shown.
  const Case cases[] = {
      {"show_panel", "panel", {"show", "on_top:0", "on_top:1"}},
      {"show_finish", "finish", {"show", "on_top:1", "focus"}},
      {"show_add", "add", {"on_top:0", "show", "focus"}},
      {"show_main", "main", {"show", "unminimize", "focus"}},
      {"show_settings", "settings", {"show", "unminimize", "focus"}},
  };
  for (const auto& c : cases) {
    // The host hands out its windows by a general type; the cast holds because the fixture's
    // windows all come from FakeHost.
    auto* w = static_cast<test_support::FakeWindow*>(host_.window(c.label));
    // Drops whatever was recorded before, so the comparison sees this command's operations alone.
    w->ops.clear();
    auto a = call(c.command, Json::object());
    EXPECT_EQ(a->value, nullptr) << c.command;
    EXPECT_EQ(w->ops, c.ops) << c.command;
  }
  // Missing windows are skipped and still answered.
  EXPECT_EQ(call("show_update", Json::object())->value, nullptr);
  // A number sent as text is refused, not converted, and the error names the argument that failed
  // although y is valid.
  EXPECT_EQ(call("monitor_work_area", Json{{"x", "10"}, {"y", 0}})->value,
            "invalid args `x` for command `monitor_work_area`: invalid type: string \"10\", expected i32");
  // With no monitor to ask, the answer is four zeros and not an error.
  EXPECT_EQ(call("primary_work_area", Json::object())->value, Json::array({0, 0, 0, 0}));
}

TEST_F(DispatcherTest, OpenCommandsHandOnlySafeAddressesToTheShell) {
  call("open_request", Json{{"tno", "T1234"}});
  // The blank and the shell characters keep this number from becoming an address, and so does the
  // empty text in the next call. Neither leaves an entry in host_.opened.
  call("open_request", Json{{"tno", "T1 && rm -rf"}});
  call("open_request", Json{{"tno", ""}});
  call("open_external", Json{{"url", "https://brix.example/a?b=1"}});
  call("open_external", Json{{"url", "file:///etc/passwd"}});
  // From here on the host reports a failure for each opening. The mailto address is still handed
  // over and recorded, but the page gets null and does not learn of the failure.
  host_.open_error = "no handler";
  auto dropped = call("open_external", Json{{"url", "mailto:a@b.cz"}});
  EXPECT_EQ(dropped->value, nullptr);
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"brix://T1234", "https://brix.example/a?b=1", "mailto:a@b.cz"}));
  EXPECT_EQ(call("open_request", Json{{"tno", 42}})->value,
            "invalid args `tno` for command `open_request`: invalid type: integer `42`, expected a string");
}

TEST_F(DispatcherTest, QuitAndMessageBox) {
  EXPECT_EQ(call("quit_app", Json::object())->value, nullptr);
  EXPECT_TRUE(host_.exit_requests.empty()) << "the loop is asked to end only after the answer";
  // Quitting is queued behind the answer; running the queue is what produces the exit request,
  // with code 0.
  host_.drain();
  EXPECT_EQ(host_.exit_requests, std::vector<int>{0});
  // The length 12 is given because the text holds a NUL: 6 bytes, the NUL and 5 more. Without it
  // the string would end at "before" and the cut made by the command would go untested.
  auto box = call("show_error_dialog", Json{{"title", "T"}, {"message", std::string("before\0after", 12)}});
  EXPECT_EQ(box->value, nullptr);
  ASSERT_EQ(host_.warning_boxes.size(), 1u);
  EXPECT_EQ(host_.warning_boxes[0].second, "before");
  EXPECT_EQ(call("show_error_dialog", Json{{"message", "x"}})->value,
            "invalid args `title` for command `show_error_dialog`: command show_error_dialog missing required key "
            "title");
}

TEST_F(DispatcherTest, OpenLogMakesAMissingLogFolderUserOnlyInsideAnOpenParent) {
  test_support::TempDir home("chronodeck-open-log");
  const auto parent = home.path / "cz.quorvex.chronodeck";
  std::filesystem::create_directories(parent);
  // Set explicitly because the mode create_directories gives depends on the umask of the process.
  // The parent has to be readable by others for the check below to mean anything.
  std::filesystem::permissions(parent, std::filesystem::perms(0755));
  host_.local_data = parent;
  EXPECT_EQ(call("open_log", Json::object())->value, nullptr);
  EXPECT_EQ(host_.opened, (std::vector<std::string>{(parent / "logs").string()}));
  struct stat st {};
  ASSERT_EQ(::stat((parent / "logs").c_str(), &st), 0);
  // The mask removes the file type bits from st_mode. The new folder has 0700 although its parent
  // has 0755, so the mode is not taken over from the parent.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DispatcherTest, AnythingABodyThrowsIsAnsweredAsAnError) {
  // A framework body as well as the program's own: each runs in the one guard.
  framework_.add("plugin:deep-link|get_current",
                 [](const std::string&, const Json&) -> CommandOutcome { throw std::runtime_error("boom"); });
  // The text of a standard exception is appended to the fixed prefix.
  EXPECT_EQ(call("plugin:deep-link|get_current", Json::object())->value, "internal error: boom");
  // Adding a body under the same name replaces the earlier one. An int carries no message, so the
  // answer below is the prefix alone, without a colon.
  framework_.add("plugin:deep-link|get_current", [](const std::string&, const Json&) -> CommandOutcome { throw 42; });
  auto odd = call("plugin:deep-link|get_current", Json::object());
  EXPECT_TRUE(odd->done);
  EXPECT_EQ(odd->value, "internal error");
}

TEST_F(DispatcherTest, StateFileThroughTheCommands) {
  // The process id keeps test programs running at the same time out of each other's folder, and
  // the removal clears what an earlier run with the same id may have left.
  const auto home = std::filesystem::temp_directory_path() / ("chronodeck-state-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  host_.roaming_data = home / "cz.quorvex.chronodeck";
  // Neither the file nor its folder exists yet: reading gives null and not an error, and the write
  // that follows has to create the folders itself.
  EXPECT_EQ(call("state_file_read", Json::object())->value, nullptr);
  // The text is stored and returned as it is; "abc" is not valid JSON and is accepted all the
  // same.
  EXPECT_EQ(call("state_file_write", Json{{"json", "abc"}})->value, nullptr);
  EXPECT_EQ(call("state_file_read", Json::object())->value, "abc");
  EXPECT_TRUE(std::filesystem::exists(home / "cz.quorvex.chronodeck" / "state.json"));
  std::filesystem::remove_all(home);
}

TEST_F(DispatcherTest, FrameworkCommandsPassThePermissionCheckFirst) {
  // Exiting and set_resizable are refused by the permission check, although the window named in
  // the second call exists and its arguments are complete.
  EXPECT_EQ(call("plugin:process|exit", Json::object())->ok, false);
  EXPECT_EQ(call("plugin:window|set_resizable", Json{{"label", "main"}, {"value", true}})->ok, false);
  EXPECT_EQ(call("plugin:app|version", Json::object())->value, CHRONODECK_PROJECT_VERSION);
  auto* main = static_cast<test_support::FakeWindow*>(host_.window("main"));
  main->ops.clear();
  call("plugin:window|set_position", Json{{"label", "main"}, {"value", {{"type", "physical"}, {"x", 10}, {"y", 20}}}});
  call("plugin:window|set_size",
       Json{{"label", "main"}, {"value", {{"type", "logical"}, {"width", 900}, {"height", 640}}}});
  // The unit given in type is kept up to the window: a physical position and a logical size reach
  // it as different operations, with no conversion between them.
  EXPECT_EQ(main->ops, (std::vector<std::string>{"pos_physical:10,20", "size_logical:900,640"}));
  // The size command itself is permitted, as the call above shows, so this refusal comes from the
  // value: no type, no height and a width that is text.
  EXPECT_FALSE(call("plugin:window|set_size", Json{{"label", "main"}, {"value", {{"width", "x"}}}})->ok);
  EXPECT_FALSE(call("plugin:opener|open_url", Json{{"url", "chronodeck://x"}})->ok);
  EXPECT_TRUE(call("plugin:opener|open_url", Json{{"url", "https://x.cz"}})->ok);
  // Control characters never reach the system's opener, whatever the scope allows.
  host_.opened.clear();
  // Besides ASCII control characters the list has U+0085, the line and paragraph separators U+2028
  // and U+2029, and the direction marks U+202E and U+2067, which can make an address read
  // differently from what it is. Some literals are split because a hex escape takes in every hex
  // digit after it: "\x85a" would be one escape and not a byte followed by the letter a.
  for (const char* url : {"https://x.cz/\n--flag", "https://x.cz/\r", "https://x.cz/\x7f", "https://x.cz/\ta",
                          "https://x.cz/\xC2\x85"
                          "a",
                          "https://x.cz/\xE2\x80\xA8"
                          "a",
                          "https://x.cz/\xE2\x80\xA9",
                          "https://x.cz/\xE2\x80\xAE"
                          "fdp.exe",
                          "https://x.cz/\xE2\x81\xA7"
                          "a"}) {
    EXPECT_FALSE(call("plugin:opener|open_url", Json{{"url", url}})->ok) << url;
  }
  EXPECT_TRUE(host_.opened.empty());
  // Page events: only listening windows get them, and a bad payload text is refused.
  call("plugin:event|listen", Json{{"event", "vx:state"}}, "panel");
  // The answer counts the windows reached.
  EXPECT_EQ(call("plugin:event|emit", Json{{"event", "vx:state"}, {"payloadJson", R"({"a":1})"}}, "strip")->value, 1);
  // With no listener the broken payload goes unnoticed and the count is 0. The same text for an
  // event that has a listener is refused in the next call.
  EXPECT_EQ(call("plugin:event|emit", Json{{"event", "nobody"}, {"payloadJson", "{oops"}}, "strip")->value, 0);
  EXPECT_FALSE(call("plugin:event|emit", Json{{"event", "vx:state"}, {"payloadJson", "{oops"}}, "strip")->ok);
  EXPECT_FALSE(call("plugin:event|emit", Json{{"event", "bad name!"}}, "strip")->ok);
  // The one good emit is the one delivery. It went to panel, which listens, and not to strip,
  // which sent it.
  ASSERT_EQ(host_.delivered.size(), 1u);
  EXPECT_EQ(host_.delivered[0].label, "panel");
  EXPECT_EQ(host_.delivered[0].payload, (Json{{"a", 1}}));
}

}  // namespace
}  // namespace chronodeck
