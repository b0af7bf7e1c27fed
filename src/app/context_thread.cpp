/*
 * Runs the context build on a helper thread and waits for it, turning a failed thread creation or
 * an exception into a StartupFailure. The outcome crosses between the threads in a ThreadResult on
 * the caller's stack.
 */
#include "app/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <memory>

namespace chronodeck::app {
namespace {

constexpr size_t kContextStackBytes = 8 * 1024 * 1024;

struct ThreadResult {
  std::optional<config::AppContext> context;
  std::string error;
};

void* context_thread_main(void* arg) {
  auto* result = static_cast<ThreadResult*>(arg);
  pthread_setname_np(pthread_self(), "app-context");
  // An exception leaving the thread's start function would end the process, so it is turned into
  // text here.
  try {
    result->context = config::build_app_context();
  } catch (const std::exception& e) {
    result->error = e.what();
  } catch (...) {
    result->error = "unknown failure";
  }
  return nullptr;
}

}  // namespace

std::variant<config::AppContext, StartupFailure> build_context_on_large_stack() {
  ThreadResult result;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, context_thread_main, &result);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return StartupFailure{std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc)};
  }
  // The join must come before result is read or goes out of scope, as the thread writes into it.
  pthread_join(thread, nullptr);
  if (!result.context) {
    return StartupFailure{result.error + "\nthe generated application context failed during its creation"};
  }
  return std::move(*result.context);
}

}  // namespace chronodeck::app
