/*
 * Handlers for the page's window commands: they show or hide windows found by label, or answer a
 * monitor's work area as JSON. Most of them go through with_window, which looks the window up and
 * runs a short list of steps on it; the order of those steps and the topmost flag are what tell
 * the windows apart.
 */
#include "windows/window_commands.h"

#include "base/arg_reader.h"
#include "platform/host.h"

namespace chronodeck::windows {
namespace {

using platform::Window;

template <typename Ops>
CommandOutcome with_window(framework::CommandEnv& env, const char* label, Ops ops) {
  // A window that does not exist is skipped without an error, so the page gets null either way and
  // cannot tell the difference.
  if (Window* w = env.host.window(label)) ops(*w);
  return CommandOutcome::null();
}

// Show above other windows and take the keyboard.
CommandOutcome show_on_top(framework::CommandEnv& env, const char* label) {
  return with_window(env, label, [](Window& w) {
    w.show();
    w.set_always_on_top(true);
    w.focus();
  });
}

CommandOutcome hide(framework::CommandEnv& env, const char* label) {
  return with_window(env, label, [](Window& w) { w.hide(); });
}

// Answers a plain four-element array in the order of the source, so the page reads the values by
// position.
Json work_area_json(const platform::WorkArea& a) { return Json::array({a[0], a[1], a[2], a[3]}); }

}  // namespace

CommandOutcome show_panel_command(framework::CommandEnv& env, const Json&) {
  // Toggling the topmost flag puts the panel back above windows that took the top meanwhile.
  return with_window(env, "panel", [](Window& w) {
    // Unlike show_on_top, this does not call focus, so showing the panel does not ask for the
    // keyboard.
    w.show();
    w.set_always_on_top(false);
    w.set_always_on_top(true);
  });
}

CommandOutcome hide_panel_command(framework::CommandEnv& env, const Json&) { return hide(env, "panel"); }

CommandOutcome monitor_work_area_command(framework::CommandEnv& env, const Json& args) {
  ArgReader reader("monitor_work_area", args);
  auto x = reader.i32("x");
  auto y = reader.i32("y");
  // Both arguments are read before this test, and the optionals are dereferenced only after it,
  // when neither can be empty.
  if (reader.failed()) return CommandOutcome::error(reader.error());
  return CommandOutcome::value(work_area_json(env.host.monitor_work_area(*x, *y)));
}

CommandOutcome primary_work_area_command(framework::CommandEnv& env, const Json&) {
  return CommandOutcome::value(work_area_json(env.host.primary_work_area()));
}

CommandOutcome show_finish_command(framework::CommandEnv& env, const Json&) { return show_on_top(env, "finish"); }
CommandOutcome hide_finish_command(framework::CommandEnv& env, const Json&) { return hide(env, "finish"); }
CommandOutcome show_send_command(framework::CommandEnv& env, const Json&) { return show_on_top(env, "send"); }
CommandOutcome hide_send_command(framework::CommandEnv& env, const Json&) { return hide(env, "send"); }

CommandOutcome show_add_command(framework::CommandEnv& env, const Json&) {
  // The add window opens as an ordinary window.
  return with_window(env, "add", [](Window& w) {
    // Cleared before showing, so the window does not appear with a topmost flag left from earlier.
    w.set_always_on_top(false);
    w.show();
    w.focus();
  });
}
CommandOutcome hide_add_command(framework::CommandEnv& env, const Json&) { return hide(env, "add"); }

CommandOutcome show_main_command(framework::CommandEnv& env, const Json&) {
  return with_window(env, "main", [](Window& w) {
    // Showing alone may leave a minimized window minimized, so it is also restored before it is
    // given the focus.
    w.show();
    w.unminimize();
    w.focus();
  });
}

CommandOutcome show_update_command(framework::CommandEnv& env, const Json&) { return show_on_top(env, "update"); }
CommandOutcome hide_update_command(framework::CommandEnv& env, const Json&) { return hide(env, "update"); }

CommandOutcome show_settings_command(framework::CommandEnv& env, const Json&) {
  return with_window(env, "settings", [](Window& w) {
    w.show();
    w.unminimize();
    w.focus();
  });
}
CommandOutcome hide_settings_command(framework::CommandEnv& env, const Json&) { return hide(env, "settings"); }

}  // namespace chronodeck::windows
