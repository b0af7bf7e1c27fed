#include "platform/gtk/web_engine.h"

#include <algorithm>
#include <cstdlib>

namespace chronodeck::platform::gtk {
namespace {

// Names the variables set here, for a run that replaces this one (a restart
// after an update): what it inherits from here is not the user's.
constexpr const char* kSetHereVariable = "CHRONODECK_ENGINE_VARIABLES";

std::vector<std::string>& variables_set_here() {
  static std::vector<std::string> names;
  return names;
}

void remember_set_here(std::string name) {
  auto& names = variables_set_here();
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// Sets `name` unless the user exported it, and remembers what was set.
void set_unless_exported(const char* name, const char* value) {
  if (getenv(name)) return;
  setenv(name, value, 1);
  remember_set_here(name);
}

WebKitSettings* page_settings() {
  static WebKitSettings* settings = [] {
    WebKitSettings* s = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_page_cache(s, FALSE);
    webkit_settings_set_enable_developer_extras(s, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    webkit_settings_set_enable_webaudio(s, FALSE);
    webkit_settings_set_enable_webgl(s, FALSE);
    webkit_settings_set_enable_media(s, FALSE);
    return s;
  }();
  return settings;
}

}  // namespace

// Workaround: WebKitGTK 4.1 reads these from the environment only; each can go
// once the engine offers it as a setting of the web context (compositing and
// the DMA-BUF renderer: WebKitGTK 6's hardware-acceleration policy on the
// context; the accessibility bus: a per-view switch).
void apply_lean_web_engine_settings() {
  if (const char* inherited = getenv(kSetHereVariable)) {
    std::string names = inherited;
    for (size_t start = 0; start < names.size();) {
      const size_t end = std::min(names.find(':', start), names.size());
      if (end > start) remember_set_here(names.substr(start, end - start));
      start = end + 1;
    }
  }
  set_unless_exported("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
  set_unless_exported("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  set_unless_exported("GDK_GL", "disable");
  set_unless_exported("NO_AT_BRIDGE", "1");
  // The pages run a little script once a second: the optimizing compilers
  // (DFG, FTL) took that code up after a while, 6 MB more in the web process
  // and a compiler thread at work now and then, for no step a user can see.
  // The baseline compiler stays.
  set_unless_exported("JSC_useDFGJIT", "0");
  set_unless_exported("JSC_useFTLJIT", "0");
  // The baseline compiler takes a function up after 5,000 runs, not 500. Much
  // of the pages' code runs at start-up a few hundred times and then rarely
  // again; compiled, it held some 2.5 MB of the web process for good. What
  // runs every second reaches the mark within the first minute.
  set_unless_exported("JSC_thresholdForJITAfterWarmUp", "5000");
  set_unless_exported("JSC_thresholdForJITSoon", "5000");
  // The collector marks with one thread. By default it wakes a helper per core
  // for every collection; for heaps of a few dozen megabytes that costs more
  // in waking and handing over than the marking itself: the web process spent
  // a fifth less of a core with one marker while the timer runs.
  set_unless_exported("JSC_numberOfGCMarkers", "1");
  std::string names;
  for (const std::string& name : variables_set_here()) {
    if (name == kSetHereVariable) continue;
    names += (names.empty() ? "" : ":") + name;
  }
  setenv(kSetHereVariable, names.c_str(), 1);
  remember_set_here(kSetHereVariable);
}

const std::vector<std::string>& engine_variables_set_here() { return variables_set_here(); }

// The engine measures its web process against a memory limit (by default the
// machine's memory) and gives back caches and collected garbage once the
// process passes a share of it. With the machine's gigabytes as the limit that
// never happens, and the pages' heaps grew by some 40 MB within minutes of a
// running timer, for good. A limit near what ten small pages need keeps them
// there: past 66 MB the engine releases what it can spare, past 100 MB also
// compiled code; it never ends the process (no kill threshold).
constexpr guint kWebProcessMemoryLimitMb = 200;
constexpr gdouble kConservativeShare = 0.33, kStrictShare = 0.5;
// How often the engine measures: a full release costs a moment of a core.
constexpr gdouble kMemoryPollSeconds = 20;

WebKitWebContext* new_web_context(WebKitWebsiteDataManager* manager) {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, kConservativeShare);
  webkit_memory_pressure_settings_set_strict_threshold(memory, kStrictShare);
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                  "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

WebKitWebView* new_page_view(WebKitWebContext* context, WebKitWebView* related, WebKitUserContentManager* content,
                             bool automated) {
  const gboolean controlled = automated ? TRUE : FALSE;
  if (related) {
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content,
                                        "settings", page_settings(), "is-controlled-by-automation", controlled,
                                        nullptr));
  }
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "settings", page_settings(), "is-controlled-by-automation", controlled, nullptr));
}

}  // namespace chronodeck::platform::gtk
