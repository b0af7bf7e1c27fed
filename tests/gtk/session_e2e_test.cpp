// The whole program against the brix stand-in: signed in from the stored
// refresh token, an action issued in a mirror window reaches the server and
// the new state reaches every window. Also the page's log lines in the log
// file and page storage that survives a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "live_program.h"
#include "log/log.h"
#include "support/standin_process.h"

namespace chronodeck {
namespace {

using namespace std::chrono_literals;
using test_support::invoke_from_page;
using test_support::LiveProgram;
using test_support::run_in_page;
using test_support::spin_until;
using test_support::StandinProcess;

constexpr const char* kDemoRefreshToken = "demo-refresh-token-chronodeck";

// The stand-in's request log, filtered by path.
Json requests(const StandinProcess& standin, const std::string& path) {
  return standin.call("GET", "/__standin/requests?path=" + path);
}

// Every page keeps the last `vx:state` it received.
constexpr const char* kCaptureState =
    "const ipc = window.__CHRONODECK_IPC__; const prev = ipc.onEvent;"
    "ipc.onEvent = (e, p) => { if (e === 'vx:state') window.__lastState = p; if (prev) prev(e, p); };"
    "return true;";

std::optional<Json> last_state(WebKitWebView* view) {
  auto text = run_in_page(view, "return window.__lastState ?? null;", nullptr);
  if (!text) return std::nullopt;
  auto j = Json::parse(*text, nullptr, false);
  if (j.is_discarded() || j.is_null()) return std::nullopt;
  return j;
}

// Mirrors whose page loads at start (the main window's loads at its first show).
const char* const kMirrors[] = {"hotspot", "panel", "update"};
// Shown windows whose view reads the state follow it; the others do not get it.
const char* const kFollowing[] = {"panel", "main"};

TEST(SessionEndToEnd, MirrorActionReachesTheServerAndEveryWindowFollowingTheState) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under Xvfb)";
  // On a free port; the pages are pointed at it as a program run under automation is.
  StandinProcess standin({"--demo"});
  if (!standin.started()) GTEST_SKIP() << "the stand-in did not start (is Node.js installed?)";
  auto program = LiveProgram::start("session-e2e", "", standin.http());
  ASSERT_TRUE(program);
  const auto log_folder = program->data_dir() / "logs";
  ASSERT_FALSE(log::open_log_file(log_folder));

  auto stored = invoke_from_page(program->view("panel"), "secret_set",
                                 Json{{"key", "brix_refresh_token"}, {"value", kDemoRefreshToken}});
  ASSERT_EQ(stored["ok"], true) << stored.dump();
  for (const char* label : kMirrors) ASSERT_TRUE(run_in_page(program->view(label), kCaptureState, nullptr));
  for (const char* label : kFollowing) program->host().window(label)->show();
  // Its page loads at this first show; the window is mapped once the page is ready.
  ASSERT_TRUE(spin_until(
      [&] {
        return run_in_page(program->view("main"), "return document.visibilityState;", nullptr) ==
               std::optional<std::string>("\"visible\"");
      },
      10s));
  ASSERT_TRUE(run_in_page(program->view("main"), kCaptureState, nullptr));

  // Ask the owner to connect now that a refresh token is stored.
  ASSERT_EQ(invoke_from_page(program->view("main"), "plugin:event|emit", Json{{"event", "vx:brix-connect"}})["ok"],
            true);
  std::optional<Json> online;
  ASSERT_TRUE(spin_until(
      [&] {
        online = last_state(program->view("main"));
        return online && (*online)["connection"] == "online" && !(*online)["requests"].empty();
      },
      20s))
      << (online ? "connection " + (*online)["connection"].dump() + ", " +
                       std::to_string((*online)["requests"].size()) + " requests, error " + (*online)["error"].dump()
                 : "no state")
      << "; server saw: " << [&] {
           std::string paths;
           for (const auto& r : requests(standin, "*"))
             paths += r["method"].get<std::string>() + " " + r["path"].get<std::string>() + " " +
                      std::to_string(r.value("status", 0)) + "; ";
           return paths;
         }();
  const bool paused_before = (*online)["paused"].get<bool>();

  // The main window is a mirror: its action travels to the owner, which sends the command.
  auto sent =
      invoke_from_page(program->view("main"), "plugin:event|emit",
                       Json{{"event", "vx:action"}, {"payload", {{"name", "togglePause"}, {"args", Json::object()}}}});
  ASSERT_EQ(sent["ok"], true);
  Json commands;
  ASSERT_TRUE(spin_until(
      [&] {
        commands = requests(standin, "/api/ext/v1/me/timer/commands");
        return commands.is_array() && !commands.empty();
      },
      10s));
  const auto body = Json::parse(commands.back()["body"].get<std::string>(), nullptr, false);
  EXPECT_EQ(body["command"], paused_before ? "resume_all" : "pause_all") << commands.back().dump();
  EXPECT_EQ(commands.back()["headers"]["authorization"].get<std::string>().rfind("Bearer ", 0), 0u);

  for (const char* label : kFollowing) {
    std::optional<Json> state;
    EXPECT_TRUE(spin_until(
        [&] {
          state = last_state(program->view(label));
          return state && (*state)["paused"] == !paused_before;
        },
        10s))
        << label << ": " << (state ? state->dump() : "no state");
    EXPECT_EQ((*state)["connection"], "online") << label;
  }
  // Hidden windows and views that do not read the state (the hotspot) are not woken every second.
  for (const char* label : {"hotspot", "update"}) {
    EXPECT_FALSE(last_state(program->view(label))) << label;
  }

  // Nothing of the sign-in reached the log: neither the refresh token nor the access token.
  log::close_log_file();
  std::ifstream file(log_folder / "Chronodeck.log");
  std::stringstream text;
  text << file.rdbuf();
  const std::string bearer = commands.back()["headers"]["authorization"].get<std::string>();
  EXPECT_EQ(text.str().find(kDemoRefreshToken), std::string::npos);
  EXPECT_EQ(text.str().find(bearer.substr(7)), std::string::npos);
}

TEST(SessionEndToEnd, PageLogLinesReachTheLogFile) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under Xvfb)";
  auto program = LiveProgram::start("page-log");
  ASSERT_TRUE(program);
  const auto folder = program->data_dir() / "logs";
  ASSERT_FALSE(log::open_log_file(folder));
  auto forwarded = invoke_from_page(program->view("panel"), "plugin:log|log",
                                    Json{{"level", 4}, {"message", "page says hello"}, {"location", "test"}});
  log::close_log_file();
  ASSERT_EQ(forwarded["ok"], true);
  std::ifstream file(folder / "Chronodeck.log");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("[webview:panel][WARN] page says hello"), std::string::npos) << text.str();
}

TEST(SessionEndToEnd, PageStorageSurvivesARestart) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under Xvfb)";
  const char* kWrite = "localStorage.setItem('vx:test-key', 'kept ' + a.n); return true;";
  const char* kRead = "return localStorage.getItem('vx:test-key');";
  {
    auto first = LiveProgram::start("storage");
    ASSERT_TRUE(first);
    first->keep_data();
    ASSERT_TRUE(run_in_page(first->view("panel"), kWrite, Json{{"n", 7}}));
    // Another window of the same run shares the storage.
    EXPECT_EQ(run_in_page(first->view("update"), kRead, nullptr), std::optional<std::string>("\"kept 7\""));
  }
  auto second = LiveProgram::start("storage-reopened", "storage");
  ASSERT_TRUE(second);
  EXPECT_EQ(run_in_page(second->view("panel"), kRead, nullptr), std::optional<std::string>("\"kept 7\""));
}

}  // namespace
}  // namespace chronodeck
