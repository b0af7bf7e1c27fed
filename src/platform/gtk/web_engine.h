#pragma once
// The web engine as every window uses it: one context, whose single web
// process runs all pages, and one set of page settings. The bare-engine
// benchmark builds its views from these same functions, so what it measures is
// the engine's own cost under exactly the program's settings.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace chronodeck::platform::gtk {

// Ten small views share one web process; none of them needs GPU paths, the
// accessibility bus or the optimizing script compilers. Each setting keeps a
// value the user exported. Call before GTK starts.
void apply_lean_web_engine_settings();

// The names of the variables that call set, those the user had not exported.
// They tune this program's engine only: a browser or any program started from
// here must not inherit them (a browser without its accessibility bridge or
// its script compilers).
const std::vector<std::string>& engine_variables_set_here();

// A new context whose pages keep their storage and cache with `manager`.
WebKitWebContext* new_web_context(WebKitWebsiteDataManager* manager);

// A view with the program's page settings. With `related` it joins that view's
// web process, else it starts the context's first one.
WebKitWebView* new_page_view(WebKitWebContext* context, WebKitWebView* related, WebKitUserContentManager* content,
                             bool automated);

}  // namespace chronodeck::platform::gtk
