#include "platform/gtk/web_engine.h"

#include <cstdlib>

namespace chronodeck::platform::gtk {
namespace {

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
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("GDK_GL", "disable", 0);
  setenv("NO_AT_BRIDGE", "1", 0);
  // The pages run a little script once a second: the optimizing compilers
  // (DFG, FTL) took that code up after a while, 6 MB more in the web process
  // and a compiler thread at work now and then, for no step a user can see.
  // The baseline compiler stays.
  setenv("JSC_useDFGJIT", "0", 0);
  setenv("JSC_useFTLJIT", "0", 0);
  // The baseline compiler takes a function up after 5,000 runs, not 500. Much
  // of the pages' code runs at start-up a few hundred times and then rarely
  // again; compiled, it held some 2.5 MB of the web process for good. What
  // runs every second reaches the mark within the first minute.
  setenv("JSC_thresholdForJITAfterWarmUp", "5000", 0);
  setenv("JSC_thresholdForJITSoon", "5000", 0);
  // The collector marks with one thread. By default it wakes a helper per core
  // for every collection; for heaps of a few dozen megabytes that costs more
  // in waking and handing over than the marking itself: the web process spent
  // a fifth less of a core with one marker while the timer runs.
  setenv("JSC_numberOfGCMarkers", "1", 0);
}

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
