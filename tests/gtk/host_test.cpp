// The real windows and pages under an X server: commands from a page's bridge,
// window operations, events between windows, and the page's confinement.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <filesystem>

#include <fstream>
#include <sstream>

#include "live_program.h"
#include "log/log.h"
#include "platform/gtk/web_engine.h"
#include "support/scripted_server.h"

namespace chronodeck {
namespace {

using namespace std::chrono_literals;
using test_support::invoke_from_page;
using test_support::run_in_page;
using test_support::spin_until;

class HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { program_ = test_support::LiveProgram::start("host-test"); }
  static void TearDownTestSuite() { program_.reset(); }
  void SetUp() override {
    if (!program_) GTEST_SKIP() << "no X display (run under Xvfb)";
    host_ = &program_->host();
  }
  static WebKitWebView* view(const char* label) { return program_->view(label); }
  // Whether the window is mapped on the display, not only meant to be shown.
  bool mapped(const char* label) const {
    auto* w = static_cast<platform::gtk::GtkAppWindow*>(host_->window(label));
    return gtk_widget_get_visible(GTK_WIDGET(w->gtk_window())) != FALSE;
  }

  static inline std::unique_ptr<test_support::LiveProgram> program_;
  platform::gtk::GtkHost* host_ = nullptr;
};

TEST_F(HostTest, TenWindowsOnlyStripAndHotspotVisible) {
  ASSERT_EQ(host_->windows().size(), 10u);
  for (auto* w : host_->windows()) {
    const bool should_show = w->label() == "strip" || w->label() == "hotspot";
    EXPECT_EQ(w->is_visible(), should_show) << w->label();
  }
  EXPECT_EQ(host_->window("finish")->title(), "Odeslat tento úkol");
  EXPECT_EQ(host_->window("strip")->outer_position().y, 0);
}

TEST_F(HostTest, PagesAreServedFromTheAppOriginAsSecureContexts) {
  auto text = run_in_page(view("panel"),
                          "return { origin: location.origin, search: location.search, secure: isSecureContext,"
                          " uuid: typeof crypto.randomUUID, subtle: typeof crypto.subtle,"
                          " root: !!document.getElementById('root') };",
                          nullptr);
  ASSERT_TRUE(text);
  auto j = Json::parse(*text);
  EXPECT_EQ(j["origin"], "app://localhost");
  EXPECT_EQ(j["search"], "?win=panel");
  EXPECT_EQ(j["secure"], true);
  EXPECT_EQ(j["uuid"], "function");
  EXPECT_EQ(j["subtle"], "object");
  EXPECT_EQ(j["root"], true);
}

TEST_F(HostTest, CommandsFromAPageAreAnsweredOnce) {
  auto* panel = view("panel");
  auto shown = invoke_from_page(panel, "show_main", Json::object());
  EXPECT_EQ(shown, (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_TRUE(spin_until([this] { return host_->window("main")->is_visible(); }, 2s));

  auto missing = invoke_from_page(panel, "Show_Panel", Json::object());
  EXPECT_EQ(missing["error"], "Command Show_Panel not found");
  EXPECT_EQ(missing["isString"], true);

  auto bad = invoke_from_page(panel, "open_request", Json{{"tno", 42}});
  EXPECT_EQ(bad["error"],
            "invalid args `tno` for command `open_request`: invalid type: integer `42`, expected a string");

  auto refused = invoke_from_page(panel, "plugin:window|set_resizable", Json{{"label", "panel"}, {"value", true}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("not allowed"), std::string::npos);

  auto area = invoke_from_page(panel, "monitor_work_area", Json{{"x", 10}, {"y", 10}});
  ASSERT_EQ(area["ok"], true);
  ASSERT_EQ(area["value"].size(), 4u);
  EXPECT_GT(area["value"][2].get<int>(), 0);
  invoke_from_page(panel, "hide_panel", Json::object());
}

TEST_F(HostTest, WindowManagerCloseHidesAndShowStillWorks) {
  auto* main_window = host_->window("main");
  main_window->show();
  ASSERT_TRUE(spin_until([&] { return main_window->is_visible(); }, 2s));
  gtk_window_close(static_cast<platform::gtk::GtkAppWindow*>(main_window)->gtk_window());
  EXPECT_TRUE(spin_until([&] { return !main_window->is_visible(); }, 2s));
  auto again = invoke_from_page(view("strip"), "show_main", Json::object());
  EXPECT_EQ(again["ok"], true);
  EXPECT_TRUE(spin_until([&] { return main_window->is_visible(); }, 2s));
  main_window->hide();
}

TEST_F(HostTest, ShowMainBringsAMinimisedMainWindowBackWithTheKeyboard) {
  auto* main_window = host_->window("main");
  main_window->show();
  ASSERT_TRUE(spin_until([&] { return main_window->is_visible(); }, 2s));
  gtk_window_iconify(static_cast<platform::gtk::GtkAppWindow*>(main_window)->gtk_window());
  ASSERT_TRUE(spin_until([&] { return main_window->is_minimized(); }, 3s));
  auto shown = invoke_from_page(view("panel"), "show_main", Json::object());
  EXPECT_EQ(shown, (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_TRUE(spin_until(
      [&] { return main_window->is_visible() && !main_window->is_minimized() && main_window->is_focused(); }, 3s));
  main_window->hide();
}

// A hidden window is mapped only once its page is ready; the keyboard asked for
// meanwhile must follow the mapping, wherever the keyboard was before.
TEST_F(HostTest, AWindowShownFromHiddenTakesTheKeyboardFromTheWindowThatHadIt) {
  // Gone with the test, also when a check ends it early.
  const std::unique_ptr<GtkWidget, void (*)(GtkWidget*)> keeper(gtk_window_new(GTK_WINDOW_TOPLEVEL),
                                                                gtk_widget_destroy);
  GtkWidget* other = keeper.get();
  gtk_window_set_title(GTK_WINDOW(other), "another program");
  gtk_widget_show(other);
  for (const auto& [label, command] : {std::pair{"main", "show_main"}, std::pair{"update", "show_update"}}) {
    auto* window = host_->window(label);
    const auto shown = [&] { return mapped(label); };
    // Its page has loaded, so the show waits only for the page to ready itself.
    window->show();
    ASSERT_TRUE(spin_until(shown, 5s)) << label;
    window->hide();
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(GTK_WINDOW(other)) != FALSE; }, 3s)) << label;

    EXPECT_EQ(invoke_from_page(view("strip"), command, Json::object()), (Json{{"ok", true}, {"value", nullptr}}));
    EXPECT_TRUE(spin_until([&] { return shown() && window->is_focused(); }, 3s)) << label;
    EXPECT_FALSE(gtk_window_is_active(GTK_WINDOW(other))) << label;
    window->hide();
  }
}

TEST_F(HostTest, MainWindowTitleCarriesTheVersion) {
  // Nobody is signed in here, so the title has no user part.
  EXPECT_TRUE(spin_until(
      [this] { return host_->window("main")->title() == std::string("Chronodeck ") + CHRONODECK_PROJECT_VERSION; }, 5s))
      << host_->window("main")->title();
}

TEST_F(HostTest, EventsReachOnlyListeningWindows) {
  // Both windows listen to a marker sent after the event: once a window has the
  // marker, the event would have reached it before.
  const char* capture =
      "window.__got = []; const ipc = window.__CHRONODECK_IPC__; const prev = ipc.onEvent;"
      "ipc.onEvent = (e, p) => { if (e.startsWith('t-')) window.__got.push([e, p]); else if (prev) prev(e, p); };"
      "for (const event of a.events) await ipc.invoke('plugin:event|listen', { event }); return true;";
  ASSERT_TRUE(run_in_page(view("panel"), capture, Json{{"events", {"t-ev", "t-marker"}}}));
  ASSERT_TRUE(run_in_page(view("update"), capture, Json{{"events", {"t-marker"}}}));
  for (const char* event : {"t-ev", "t-marker"}) {
    auto sent = invoke_from_page(view("strip"), "plugin:event|emit", Json{{"event", event}, {"payload", {{"n", 1}}}});
    ASSERT_EQ(sent["ok"], true);
  }
  const auto got = [](WebKitWebView* v) { return run_in_page(v, "return window.__got;", nullptr).value_or(""); };
  const std::string marker_only = R"([["t-marker",{"n":1}]])";
  EXPECT_TRUE(spin_until([&] { return got(view("update")) == marker_only; }, 5s)) << got(view("update"));
  EXPECT_EQ(got(view("panel")), R"([["t-ev",{"n":1}],["t-marker",{"n":1}]])");
}

TEST_F(HostTest, ProgramsOpenedFromHereDoNotInheritTheEngineTuning) {
  // A handler of our own for a scheme of its own, found the way a browser is:
  // it writes down the environment it was started with.
  const char* data_home = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  if (!data_home || !home) GTEST_SKIP() << "needs the private HOME and XDG_DATA_HOME of run-with-keyring.sh";
  const std::filesystem::path folder = program_->data_dir() / "opened";
  std::filesystem::create_directories(folder);
  const std::filesystem::path seen = folder / "environment.txt", script = folder / "handler.sh";
  std::ofstream(script) << "#!/bin/sh\nenv > '" << seen.string() << ".part' && mv '" << seen.string() << ".part' '"
                        << seen.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(std::filesystem::path(data_home) / "applications");
  std::ofstream(std::filesystem::path(data_home) / "applications" / "chronodeck-env-check.desktop")
      << "[Desktop Entry]\nType=Application\nName=Environment check\nNoDisplay=true\nExec=" << script.string()
      << " %u\nMimeType=x-scheme-handler/chronodeck-env-check;\n";
  std::filesystem::create_directories(std::filesystem::path(home) / ".config");
  std::ofstream(std::filesystem::path(home) / ".config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/chronodeck-env-check=chronodeck-env-check.desktop\n";

  ASSERT_EQ(host_->open_with_default_handler("chronodeck-env-check://request/1"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(seen); }, 10s));
  std::ifstream in(seen);
  std::stringstream text;
  text << in.rdbuf();
  const std::string environment = "\n" + text.str();
  // What tunes this program's engine stays here; the rest of the environment goes along.
  const auto& tuned = platform::gtk::engine_variables_set_here();
  EXPECT_NE(std::find(tuned.begin(), tuned.end(), "NO_AT_BRIDGE"), tuned.end());
  for (const std::string& name : tuned) EXPECT_EQ(environment.find("\n" + name + "="), std::string::npos) << name;
  EXPECT_NE(environment.find("\nHOME=" + std::string(home) + "\n"), std::string::npos);
  EXPECT_NE(getenv("NO_AT_BRIDGE"), nullptr) << "the program itself keeps its tuning";
}

TEST_F(HostTest, NavigationAwayAndDirectServerRequestsAreRefused) {
  auto* hotspot = view("hotspot");
  // A server that would answer the page, were it allowed to ask.
  test_support::ScriptedServer server([](test_support::ServerConnection& c) {
    c.read_request();
    c.send("HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  });
  auto fetched = run_in_page(hotspot,
                             "try { await fetch(a.url); return 'reached'; }"
                             " catch (e) { return 'blocked'; }",
                             Json{{"url", server.url("/x")}});
  EXPECT_EQ(fetched, std::optional<std::string>("\"blocked\""));
  EXPECT_TRUE(server.requests().empty());

  // The refusal is logged as it is made: once the line is there, the page stayed.
  const auto folder = program_->data_dir() / "navigation-log";
  ASSERT_FALSE(log::open_log_file(folder));
  const auto logged = [&] {
    std::ifstream file(folder / "Chronodeck.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str().find("refused a navigation away from the application's page") != std::string::npos;
  };
  run_in_page(hotspot, "location.href = 'https://example.com/'; return 1;", nullptr);
  EXPECT_TRUE(spin_until(logged, 5s));
  log::close_log_file();
  EXPECT_EQ(std::string(webkit_web_view_get_uri(hotspot)), "app://localhost/index.html?win=hotspot");
}

}  // namespace
}  // namespace chronodeck

namespace chronodeck {
namespace {

// Bytes this process holds from the allocator, small blocks and mapped ones.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Every event a page gets passes its payload to the engine; none of it may stay
// behind in this process once the page has it.
TEST_F(HostTest, EventsSentTogetherReachEachWindowInOrderAndOnlyThoseItListensTo) {
  const char* capture =
      "window.__got = []; const ipc = window.__CHRONODECK_IPC__; const prev = ipc.onEvent;"
      "ipc.onEvent = (e, p, raw) => { if (e.startsWith('u-')) window.__got.push([e, p, raw]); else if (prev) prev(e, "
      "p, raw); };"
      "for (const event of a.events) await ipc.invoke('plugin:event|listen', { event }); return true;";
  ASSERT_TRUE(run_in_page(view("panel"), capture, Json{{"events", {"u-idle", "u-away"}}}));
  ASSERT_TRUE(run_in_page(view("update"), capture, Json{{"events", {"u-away"}}}));
  host_->emit_together({{"u-idle", 31}, {"u-unheard", true}, {"u-away", Json{{"rounds", 2}}}});
  const auto got = [](WebKitWebView* v) { return run_in_page(v, "return window.__got;", nullptr).value_or(""); };
  EXPECT_TRUE(spin_until([&] { return got(view("update")) != "[]"; }, 5s));
  EXPECT_TRUE(spin_until([&] { return got(view("panel")) != "[]"; }, 5s));
  const std::string away = R"(["u-away",{"rounds":2},"{\"rounds\":2}"])";
  EXPECT_EQ(got(view("update")), "[" + away + "]");
  EXPECT_EQ(got(view("panel")), R"([["u-idle",31,"31"],)" + away + "]");
}

TEST_F(HostTest, DeliveredEventsLeaveNoPayloadBehind) {
  ASSERT_TRUE(invoke_from_page(view("update"), "plugin:event|listen", Json{{"event", "t-big"}})["ok"] == true);
  const Json payload = {{"text", std::string(512 * 1024, 'x')}};
  const auto deliver = [&](int count) {
    for (int i = 0; i < count; ++i) host_->emit("t-big", payload);
    // Deliveries run in order: once this answer is back, the page has had every event.
    ASSERT_TRUE(run_in_page(view("update"), "return 1;", nullptr));
  };
  deliver(20);  // the engine's own buffers for payloads of this size
  const std::size_t before = heap_in_use();
  deliver(200);  // 100 MB of payloads
  const std::size_t grown = heap_in_use() > before ? heap_in_use() - before : 0;
  EXPECT_LT(grown, 20u * 1024 * 1024) << "grew by " << grown / 1024 << " kB";
}

// A hidden window is mapped only once its page is ready to show it, and never
// later than a short limit: a page that never answers still gets its window.
TEST_F(HostTest, ShowWaitsForThePageAndAStuckPageStillGetsItsWindow) {
  auto* update = host_->window("update");
  const auto shown = [&] { return mapped("update"); };
  ASSERT_TRUE(run_in_page(view("update"),
                          "const ipc = window.__CHRONODECK_IPC__; window.__ownStep = ipc.beforeShow;"
                          "ipc.beforeShow = () => new Promise((resolve) => { window.__ready = resolve; });",
                          nullptr));

  // Shown by the page's answer.
  update->show();
  EXPECT_TRUE(update->is_visible());
  EXPECT_FALSE(shown());
  ASSERT_TRUE(
      spin_until([&] { return run_in_page(view("update"), "return !!window.__ready;", nullptr) == "true"; }, 3s));
  EXPECT_FALSE(shown());
  ASSERT_TRUE(run_in_page(view("update"), "window.__ready(); window.__ready = null;", nullptr));
  EXPECT_TRUE(spin_until(shown, 3s));
  update->hide();

  // Hidden again while the page readies itself: the show is dropped, also past the limit.
  update->show();
  update->hide();
  EXPECT_FALSE(update->is_visible());
  spin_until([] { return false; }, 800ms);
  EXPECT_FALSE(shown());

  // The page never answers: shown after the limit all the same.
  update->show();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(spin_until(shown, 3s));
  update->hide();
  run_in_page(view("update"), "window.__CHRONODECK_IPC__.beforeShow = window.__ownStep;", nullptr);
}

// The engine may report a page loaded before its scripts have set the page's
// step: the call before a show waits for the document's load, which follows them.
TEST_F(HostTest, TheStepBeforeAShowIsAwaitedFromAPageStillLoading) {
  auto* update = host_->window("update");
  const auto shown = [&] { return mapped("update"); };
  // The page as it is before its scripts have run: loading, without its step.
  ASSERT_TRUE(run_in_page(view("update"),
                          "const ipc = window.__CHRONODECK_IPC__; window.__ownStep = ipc.beforeShow;"
                          "ipc.beforeShow = null; window.__stepRan = false;"
                          "Object.defineProperty(document, 'readyState', { configurable: true, get: () => "
                          "'interactive' });",
                          nullptr));
  update->show();
  spin_until([] { return false; }, 300ms);
  EXPECT_FALSE(shown()) << "shown before the page could ready itself";

  // Its scripts set the step, and the document finishes loading.
  ASSERT_TRUE(run_in_page(view("update"),
                          "window.__CHRONODECK_IPC__.beforeShow = () => { window.__stepRan = true; return "
                          "window.__ownStep(); };"
                          "delete document.readyState; window.dispatchEvent(new Event('load'));",
                          nullptr));
  EXPECT_TRUE(spin_until(shown, 3s));
  EXPECT_EQ(run_in_page(view("update"), "return window.__stepRan;", nullptr), std::optional<std::string>("true"));
  update->hide();
  run_in_page(view("update"), "window.__CHRONODECK_IPC__.beforeShow = window.__ownStep;", nullptr);
}

// The settings and the dialogs load their page only when first needed: the
// settings at its first show, a dialog at its opening event, which its page
// gets once it listens.
TEST_F(HostTest, APageLoadedOnDemandLoadsAtItsFirstShowOrOpeningEvent) {
  const auto uri = [](const char* label) {
    const char* u = webkit_web_view_get_uri(view(label));
    return std::string(u ? u : "");
  };
  for (const char* label : {"finish", "send", "add", "settings"}) EXPECT_EQ(uri(label), "") << label;

  host_->window("settings")->show();
  EXPECT_TRUE(host_->window("settings")->is_visible());
  EXPECT_TRUE(spin_until([&] { return mapped("settings"); }, 5s));
  EXPECT_EQ(uri("settings"), "app://localhost/index.html?win=settings");
  EXPECT_TRUE(spin_until(
      [] { return run_in_page(view("settings"), "return document.visibilityState;", nullptr) == "\"visible\""; }, 3s));
  host_->window("settings")->hide();

  ASSERT_EQ(invoke_from_page(view("strip"), "plugin:event|emit", Json{{"event", "open-send"}})["ok"], true);
  EXPECT_TRUE(spin_until([&] { return mapped("send"); }, 5s)) << uri("send");
  EXPECT_EQ(uri("send"), "app://localhost/index.html?win=send");
  EXPECT_EQ(uri("finish"), "");
  host_->window("send")->hide();
}

// Mirrors stop following the state while their window is hidden; that relies on
// the page seeing its window's visibility.
TEST_F(HostTest, PagesSeeWhetherTheirWindowIsShown) {
  auto visibility = [&](const char* label) {
    return run_in_page(view(label), "return document.visibilityState;", nullptr);
  };
  EXPECT_EQ(visibility("strip"), std::optional<std::string>("\"visible\""));
  EXPECT_EQ(visibility("update"), std::optional<std::string>("\"hidden\""));
  host_->window("update")->show();
  EXPECT_TRUE(spin_until([&] { return visibility("update") == std::optional<std::string>("\"visible\""); }, 3s));
  host_->window("update")->hide();
  EXPECT_TRUE(spin_until([&] { return visibility("update") == std::optional<std::string>("\"hidden\""); }, 3s));
}

// A show that loads its window's page waits for the load only so long: a page
// that does not load still gets its window.
TEST_F(HostTest, AShowDoesNotWaitForAPageThatDoesNotLoad) {
  auto* finish = host_->window("finish");
  const auto shown = [&] { return mapped("finish"); };
  ASSERT_EQ(webkit_web_view_get_uri(view("finish")), nullptr) << "its page loads at its first show";
  // The pages share one web process: a page that keeps it busy holds up the
  // load of every other page.
  ASSERT_TRUE(run_in_page(
      view("hotspot"), "setTimeout(() => { const end = Date.now() + 6000; while (Date.now() < end); }, 0);", nullptr));
  spin_until([] { return false; }, 200ms);
  finish->show();
  EXPECT_TRUE(spin_until(shown, 4s));
  EXPECT_TRUE(finish->is_visible());
  // Once the web process is free the page loads, in the window already shown.
  EXPECT_TRUE(spin_until(
      [] { return run_in_page(view("finish"), "return document.readyState;", nullptr) == "\"complete\""; }, 20s));
  EXPECT_TRUE(shown());
  finish->hide();
}

}  // namespace
}  // namespace chronodeck

namespace chronodeck {
namespace {

// Defined last, so it runs last: it ends the shared web process on purpose.
TEST_F(HostTest, PagesComeBackAfterTheWebProcessEnds) {
  webkit_web_view_terminate_web_process(view("strip"));
  for (const char* label : {"strip", "main"}) {
    Json answer;
    EXPECT_TRUE(spin_until(
        [&] {
          answer = invoke_from_page(view(label), "plugin:app|version", Json::object());
          return answer.value("ok", false);
        },
        20s))
        << label << ": " << answer.dump();
  }
}

}  // namespace
}  // namespace chronodeck
