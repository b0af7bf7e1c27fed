#pragma once
// Asks a window's page, before the window is mapped, to bring what it shows up
// to date, so the first frame the user sees is current. `done` runs exactly
// once: when the page says it is ready, when the call fails (no page yet, a
// page without the step) or when the time limit runs out, so a stuck page never
// keeps its window hidden. Destroying the call drops it: `done` never runs after.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace chronodeck::platform::gtk {

class PageReadyCall {
 public:
  PageReadyCall(WebKitWebView* view, unsigned limit_ms, std::function<void()> done);
  ~PageReadyCall();
  PageReadyCall(const PageReadyCall&) = delete;
  PageReadyCall& operator=(const PageReadyCall&) = delete;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace chronodeck::platform::gtk
