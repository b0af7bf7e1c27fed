#pragma once
// The GLib main loop as the event loop, and GLib's thread pool as the blocking pool.
#include <functional>

namespace chronodeck::platform::gtk {

// Any thread: runs `task` on the main thread at the next turn of the loop.
void post_to_main(std::function<void()> task);
// Main thread: runs `task` on the main thread once `delay_ms` milliseconds have passed.
void run_after(unsigned delay_ms, std::function<void()> task);
// Any thread: runs `work` on the shared worker pool.
void run_blocking(std::function<void()> work);

}  // namespace chronodeck::platform::gtk
