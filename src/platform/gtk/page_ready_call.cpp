/*
 * Starts a script in the page and a timer side by side, and whichever ends first runs `done`. Each
 * callback holds its own heap-allocated shared_ptr, so the state outlives the call object until
 * both have let go. Destroying the call empties `done` and stops both.
 */
#include "platform/gtk/page_ready_call.h"

#include "platform/gtk/bridge_script.h"

namespace chronodeck::platform::gtk {

// Shared with the page's answer and the time limit, which may outlive the call.
struct PageReadyCall::Shared {
  std::function<void()> done;
  guint limit_source = 0;
  GCancellable* cancellable = nullptr;

  // With a 500 ms limit and an answer at 80 ms, the timer is removed and `done` runs at 80 ms.
  void finish() {
    if (limit_source != 0) {
      g_source_remove(limit_source);
      limit_source = 0;
    }
    // Taken out first: `done` may destroy the call that owns this.
    auto run = std::move(done);
    // A moved-from std::function has an unspecified value; the explicit null makes a second
    // finish() do nothing.
    done = nullptr;
    if (run) run();
  }
};

PageReadyCall::PageReadyCall(WebKitWebView* view, unsigned limit_ms, std::function<void()> done)
    : shared_(std::make_shared<Shared>()) {
  shared_->done = std::move(done);
  shared_->cancellable = g_cancellable_new();
  shared_->limit_source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, limit_ms,
      [](gpointer data) -> gboolean {
        auto shared = *static_cast<std::shared_ptr<Shared>*>(data);
        shared->limit_source = 0;  // this source ends by returning
        shared->finish();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Shared>(shared_), [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
  webkit_web_view_call_async_javascript_function(
      view, kBeforeShowScript, -1, nullptr, nullptr, nullptr, shared_->cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Frees the handle on every path, and keeps the state alive if `done` destroys the call.
        std::unique_ptr<std::shared_ptr<Shared>> shared(static_cast<std::shared_ptr<Shared>*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) g_object_unref(value);
        const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        // A failed step still shows the window, at once.
        if (!cancelled) (*shared)->finish();
      },
      new std::shared_ptr<Shared>(shared_));
}

PageReadyCall::~PageReadyCall() {
  shared_->done = nullptr;
  if (shared_->limit_source != 0) {
    g_source_remove(shared_->limit_source);
    shared_->limit_source = 0;
  }
  // A script still pending then completes with G_IO_ERROR_CANCELLED, which its callback takes as
  // no reason to finish.
  g_cancellable_cancel(shared_->cancellable);
  g_object_unref(shared_->cancellable);
  shared_->cancellable = nullptr;
}

}  // namespace chronodeck::platform::gtk
