/*
 * Fills a table of named handlers at construction and takes each page call down one path:
 * permission check, lookup by identifier, then the handler inside the guard, on the calling thread
 * or on the worker pool. Handlers check their JSON arguments before they act, and the outcome they
 * return becomes the reply. Window handlers share small registration helpers that find the window
 * by its label first.
 */
#include "framework/framework_commands.h"

#include <cmath>
#include <memory>

#include "base/arg_reader.h"
#include "base/ascii.h"
#include "base/utf8_text.h"
#include "log/log.h"
#include "platform/event_hub.h"
#include "platform/host.h"

namespace chronodeck::framework {
namespace {

constexpr const char* kTarget = "chronodeck::framework";

// Event names: letters, digits and "-", "/", ":", "_" (as the page uses them).
bool is_valid_event_name(const std::string& name) {
  // The limit is 128 bytes: "deck:tile/1" passes, while "a b" and an empty name are refused.
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    const bool ok = base::is_ascii_alnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Json display_json(const platform::Display& d) {
  Json j;
  j["name"] = d.name.empty() ? Json(nullptr) : Json(d.name);
  j["position"] = {{"x", d.x}, {"y", d.y}};
  j["size"] = {{"width", d.width}, {"height", d.height}};
  j["scaleFactor"] = d.scale;
  return j;
}

// A missing display is an ordinary answer, null, and not an error.
Json optional_display_json(const std::optional<platform::Display>& d) { return d ? display_json(*d) : Json(nullptr); }

// The "type" tag names the unit. set_position and set_size read the same field, so the page can
// hand such an object back as their `value`.
Json position_json(const platform::PhysicalPoint& p) { return {{"type", "physical"}, {"x", p.x}, {"y", p.y}}; }
Json size_json(const platform::PhysicalSize& s) {
  return {{"type", "physical"}, {"width", s.width}, {"height", s.height}};
}

// The text names the argument `value`, so this suits only commands that take their input under
// that name.
CommandOutcome invalid(const std::string& command, const std::string& detail) {
  return CommandOutcome::error("invalid args `value` for command `" + command + "`: " + detail);
}

// The type test comes first because get<double> throws on a string or null. Infinity and NaN are
// refused because lround has no defined result for them.
bool finite_number(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

}  // namespace

// The handlers added here capture `this`, and the host and context are kept as references. So this
// object must stay where it was built, and both arguments must outlive it.
FrameworkCommands::FrameworkCommands(platform::Host& host, const config::AppContext& context)
    : host_(host), context_(context) {
  add_event_commands();
  add_window_commands();
  add_app_commands();
}

void FrameworkCommands::add(const std::string& identifier, Handler handler) {
  // Adding an identifier a second time replaces the earlier handler. The table has no lock, so
  // nothing may be added while another thread is in `invoke`.
  handlers_[identifier] = Entry{std::move(handler), false};
}

void FrameworkCommands::add_blocking(const std::string& identifier, Handler handler) {
  handlers_[identifier] = Entry{std::move(handler), true};
}

void FrameworkCommands::invoke(const std::string& caller, const std::string& identifier, const Json& args,
                               Reply reply) {
  // Without a permission set every command is refused. The check comes before the lookup, so an
  // identifier outside the set gets the same answer whether or not a handler exists. Handlers
  // reached through here may therefore use the permission set without testing for it.
  if (!context_.permissions || !config::is_command_allowed(*context_.permissions, identifier)) {
    reply(CommandOutcome::error(identifier + " not allowed by the permission set"));
    return;
  }
  auto it = handlers_.find(identifier);
  if (it == handlers_.end()) {
    reply(CommandOutcome::error("Command " + identifier + " not found"));
    return;
  }
  // The reply is called before `invoke` returns. The handler is used straight from the table, so
  // it must not replace its own entry while it runs.
  if (!it->second.blocking) {
    const Handler& handler = it->second.handler;
    reply(run_guarded([&] { return handler(caller, args); }));
    return;
  }
  // The job takes copies of the handler, the caller and the arguments, because the references
  // given to `invoke` may no longer be valid when a worker starts it.
  run_guarded_on_worker_pool(
      host_, [handler = it->second.handler, caller, args] { return handler(caller, args); }, std::move(reply));
}

void FrameworkCommands::add_event_commands() {
  add("plugin:event|listen", [this](const std::string& caller, const Json& args) {
    ArgReader r("plugin:event|listen", args);
    auto event = r.text("event");
    // The values read above may be dereferenced only once `failed()` is false; the other handlers
    // that use a reader keep this order.
    if (r.failed()) return CommandOutcome::error(r.error());
    if (!is_valid_event_name(*event)) return CommandOutcome::error("invalid event name");
    // The subscription is made for `caller`, never for a window named in the arguments.
    host_.event_hub().listen(caller, *event);
    return CommandOutcome::null();
  });
  add("plugin:event|unlisten", [this](const std::string& caller, const Json& args) {
    ArgReader r("plugin:event|unlisten", args);
    auto event = r.text("event");
    if (r.failed()) return CommandOutcome::error(r.error());
    host_.event_hub().unlisten(caller, *event);
    return CommandOutcome::null();
  });
  add("plugin:event|emit", [this](const std::string&, const Json& args) {
    ArgReader r("plugin:event|emit", args);
    auto event = r.text("event");
    if (r.failed()) return CommandOutcome::error(r.error());
    if (!is_valid_event_name(*event)) return CommandOutcome::error("invalid event name");
    // The answer is the number of windows reached, so a sender can tell that nobody listens.
    // A payload the page already serialized travels on as the same text.
    if (auto text = args.find("payloadJson"); text != args.end()) {
      // Checked only when some window will receive it.
      if (!host_.event_hub().has_listeners(*event)) return CommandOutcome::value(0);
      // `accept` checks the syntax without building a tree: {"a":1} passes, a cut-off {"a": does
      // not. When both arguments are given, `payloadJson` wins and `payload` is ignored.
      if (!text->is_string() || !Json::accept(text->get_ref<const std::string&>())) {
        return CommandOutcome::error("invalid args `payloadJson` for command `plugin:event|emit`: not JSON text");
      }
      return CommandOutcome::value(host_.event_hub().emit_all_text(*event, text->get<std::string>()));
    }
    // An event sent without a payload carries null.
    const Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    return CommandOutcome::value(host_.event_hub().emit_all(*event, payload));
  });
  add("plugin:event|emit_to", [this](const std::string&, const Json& args) {
    ArgReader r("plugin:event|emit_to", args);
    auto target = r.text("target");
    auto event = r.text("event");
    if (r.failed()) return CommandOutcome::error(r.error());
    if (!is_valid_event_name(*event)) return CommandOutcome::error("invalid event name");
    const Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    host_.event_hub().emit_to(*target, *event, payload);
    // The answer is null, not a number of windows as for emit.
    return CommandOutcome::null();
  });
}

void FrameworkCommands::add_window_commands() {
  using platform::Window;
  // Operations on a window that does not exist do nothing; queries of one fail.
  auto op = [this](const char* command, std::function<CommandOutcome(Window&, const Json&)> body) {
    const std::string id = std::string("plugin:window|") + command;
    add(id, [this, id, body](const std::string&, const Json& args) {
      ArgReader r(id, args);
      auto label = r.text("label");
      if (r.failed()) return CommandOutcome::error(r.error());
      Window* w = host_.window(*label);
      if (!w) return CommandOutcome::error("window not found: " + *label);
      return body(*w, args);
    });
  };
  auto action = [&](const char* command, std::function<void(Window&)> fn) {
    op(command, [fn](Window& w, const Json&) {
      fn(w);
      return CommandOutcome::null();
    });
  };
  // Only a JSON true or false is taken. 1 or "true" gives an error and leaves the window
  // unchanged.
  auto flag = [&](const char* command, std::function<void(Window&, bool)> fn) {
    const std::string id = std::string("plugin:window|") + command;
    op(command, [fn, id](Window& w, const Json& args) {
      auto it = args.find("value");
      if (it == args.end() || !it->is_boolean()) return invalid(id, "expected a boolean");
      fn(w, it->get<bool>());
      return CommandOutcome::null();
    });
  };
  auto query = [&](const char* command, std::function<Json(Window&)> fn) {
    op(command, [fn](Window& w, const Json&) { return CommandOutcome::value(fn(w)); });
  };

  action("show", [](Window& w) { w.show(); });
  action("hide", [](Window& w) { w.hide(); });
  action("close", [](Window& w) { w.hide(); });  // windows are never destroyed
  action("set_focus", [](Window& w) { w.focus(); });
  action("start_dragging", [](Window& w) { w.start_dragging(); });
  flag("set_always_on_top", [](Window& w, bool on) { w.set_always_on_top(on); });
  flag("set_ignore_cursor_events", [](Window& w, bool on) { w.set_click_through(on); });
  op("set_title", [](Window& w, const Json& args) {
    auto it = args.find("value");
    if (it == args.end() || !it->is_string()) return invalid("plugin:window|set_title", "expected a string");
    w.set_title(it->get<std::string>());
    return CommandOutcome::null();
  });
  op("set_position", [](Window& w, const Json& args) {
    auto it = args.find("value");
    if (it == args.end() || !it->is_object() || !finite_number((*it)["x"]) || !finite_number((*it)["y"])) {
      return invalid("plugin:window|set_position", "expected {type, x, y}");
    }
    const double x = (*it)["x"].get<double>(), y = (*it)["y"].get<double>();
    // A missing type counts as physical. Logical values stay fractional, while physical ones are
    // rounded to whole pixels, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    if (it->value("type", "") == "logical") {
      w.set_position_logical(x, y);
    } else {
      w.set_position_physical(static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y)));
    }
    return CommandOutcome::null();
  });
  // Negative lengths are refused before the cast to an unsigned type, which would turn -1 into
  // 4294967295. Zero is accepted.
  op("set_size", [](Window& w, const Json& args) {
    auto it = args.find("value");
    if (it == args.end() || !it->is_object() || !finite_number((*it)["width"]) || !finite_number((*it)["height"]) ||
        (*it)["width"].get<double>() < 0 || (*it)["height"].get<double>() < 0) {
      return invalid("plugin:window|set_size", "expected {type, width, height}");
    }
    const double width = (*it)["width"].get<double>(), height = (*it)["height"].get<double>();
    if (it->value("type", "") == "logical") {
      w.set_size_logical(width, height);
    } else {
      w.set_size_physical(static_cast<std::uint32_t>(std::lround(width)),
                          static_cast<std::uint32_t>(std::lround(height)));
    }
    return CommandOutcome::null();
  });

  query("is_visible", [](Window& w) { return Json(w.is_visible()); });
  query("is_focused", [](Window& w) { return Json(w.is_focused()); });
  query("is_always_on_top", [](Window& w) { return Json(w.is_always_on_top()); });
  query("is_minimized", [](Window& w) { return Json(w.is_minimized()); });
  query("is_maximized", [](Window& w) { return Json(w.is_maximized()); });
  query("is_resizable", [](Window& w) { return Json(w.is_resizable()); });
  query("is_decorated", [](Window& w) { return Json(w.is_decorated()); });
  query("title", [](Window& w) { return Json(w.title()); });
  query("scale_factor", [](Window& w) { return Json(w.scale_factor()); });
  query("outer_position", [](Window& w) { return position_json(w.outer_position()); });
  query("inner_position", [](Window& w) { return position_json(w.inner_position()); });
  query("outer_size", [](Window& w) { return size_json(w.outer_size()); });
  query("inner_size", [](Window& w) { return size_json(w.inner_size()); });
  query("current_monitor", [](Window& w) { return optional_display_json(w.current_display()); });

  // This and the commands below ask the host, not one window, so they are added without `op` and
  // need no label.
  add("plugin:window|primary_monitor", [this](const std::string&, const Json&) {
    return CommandOutcome::value(optional_display_json(host_.primary_display()));
  });
  add("plugin:window|available_monitors", [this](const std::string&, const Json&) {
    // Starting from an array makes the answer [] and not null when there are no displays.
    Json list = Json::array();
    for (const auto& d : host_.displays()) list.push_back(display_json(d));
    return CommandOutcome::value(list);
  });
  add("plugin:window|monitor_from_point", [this](const std::string&, const Json& args) {
    // The null default makes a missing coordinate fail the number check, so `args["x"]` and
    // `args["y"]` are read only when they exist.
    if (!finite_number(args.value("x", Json())) || !finite_number(args.value("y", Json()))) {
      return CommandOutcome::error("invalid args for command `plugin:window|monitor_from_point`: expected x and y");
    }
    const double x = args["x"].get<double>(), y = args["y"].get<double>();
    for (const auto& d : host_.displays()) {
      // The left and top edges belong to a display, the right and bottom ones do not. With two
      // displays 1920 wide at x 0 and x 1920, the point x 1920 is on the second only. The sums are
      // made in double, so they cannot overflow an integer.
      if (x >= d.x && y >= d.y && x < d.x + static_cast<double>(d.width) && y < d.y + static_cast<double>(d.height)) {
        return CommandOutcome::value(display_json(d));
      }
    }
    // A point outside every display, such as in a gap between two, gives null.
    return CommandOutcome::null();
  });
  add("plugin:window|cursor_position", [this](const std::string&, const Json&) {
    auto p = host_.cursor_position();
    if (!p) return CommandOutcome::error("cursor position unavailable");
    return CommandOutcome::value(position_json(*p));
  });
  add("plugin:window|get_all_windows", [this](const std::string&, const Json&) {
    // The labels listed are what the window commands take as `label`.
    Json labels = Json::array();
    for (auto* w : host_.windows()) labels.push_back(w->label());
    return CommandOutcome::value(labels);
  });
}

void FrameworkCommands::add_app_commands() {
  add("plugin:app|version",
      [this](const std::string&, const Json&) { return CommandOutcome::value(context_.version); });
  add("plugin:app|name",
      [this](const std::string&, const Json&) { return CommandOutcome::value(context_.product_name); });
  add("plugin:app|identifier",
      [this](const std::string&, const Json&) { return CommandOutcome::value(context_.identifier); });

  add("plugin:log|log", [](const std::string& caller, const Json& args) {
    ArgReader r("plugin:log|log", args);
    auto level = r.u32("level");
    auto message = r.text("message");
    if (r.failed()) return CommandOutcome::error(r.error());
    // The bounds are those of log::Level, Trace 1 to Error 5, so the cast below gives a named
    // level.
    if (*level < 1 || *level > 5) return CommandOutcome::error("invalid log level");
    // The prefix tells the page's records from native ones and shows which caller sent them.
    log::write(static_cast<log::Level>(*level), "webview:" + caller, *message);
    return CommandOutcome::null();
  });

  add("plugin:opener|open_url", [this](const std::string&, const Json& args) {
    ArgReader r("plugin:opener|open_url", args);
    auto url = r.text("url");
    if (r.failed()) return CommandOutcome::error(r.error());
    // A line break, separator or direction override would make the system's
    // opener, or the user reading it, take the address for another one.
    if (base::has_control_character(*url)) {
      // The log states the reason but not the address, and the page gets the same text for both
      // refusals.
      log::warn(kTarget, "opener refused an address with a control character");
      return CommandOutcome::error("Not allowed to open this url");
    }
    // Permission to call this command is not enough: the address itself must also be within the
    // opener's scope.
    if (!config::opener_allows(*context_.permissions, *url)) {
      log::warn(kTarget, "opener refused an address outside its scope");
      return CommandOutcome::error("Not allowed to open this url");
    }
    // The host returns a text only on failure, so an empty optional means success.
    if (auto err = host_.open_with_default_handler(*url)) return CommandOutcome::error(*err);
    return CommandOutcome::null();
  });
}

}  // namespace chronodeck::framework
