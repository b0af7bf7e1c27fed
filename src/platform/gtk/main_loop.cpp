/*
 * Passes callables to GLib as heap-allocated copies. Main-loop tasks become one-shot sources whose
 * destroy notify frees the copy; pool tasks are freed by the worker that ran them. Both paths log
 * a std::exception instead of letting it unwind into GLib's C frames.
 */
#include "platform/gtk/main_loop.h"

#include <glib.h>

#include <exception>
#include <mutex>

#include "log/log.h"

namespace chronodeck::platform::gtk {
namespace {

using Task = std::function<void()>;

gboolean run_once(gpointer data) {
  try {
    (*static_cast<Task*>(data))();
  } catch (const std::exception& e) {
    log::error("chronodeck::main_loop", std::string("a main-loop task failed: ") + e.what());
  }
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

void pool_worker(gpointer data, gpointer) {
  Task* task = static_cast<Task*>(data);
  try {
    (*task)();
  } catch (const std::exception& e) {
    log::error("chronodeck::pool", std::string("a pool task failed: ") + e.what());
  }
  // Reached after a logged exception too; the pool is given no notify that would free the task.
  delete task;
}

GThreadPool* pool() {
  static GThreadPool* p = [] {
    // Waits are network-bound, so more threads than cores is fine.
    GThreadPool* created = g_thread_pool_new(pool_worker, nullptr, 16, FALSE, nullptr);
    return created;
  }();
  return p;
}

}  // namespace

void post_to_main(std::function<void()> task) {
  // Always deferred, even from the main thread, so a caller is never re-entered.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new Task(std::move(task)), delete_task);
}

void run_after(unsigned delay_ms, std::function<void()> task) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, run_once, new Task(std::move(task)), delete_task);
}

// At most 16 tasks run at once; a 17th waits in the queue until a thread is free.
void run_blocking(std::function<void()> work) { g_thread_pool_push(pool(), new Task(std::move(work)), nullptr); }

}  // namespace chronodeck::platform::gtk
