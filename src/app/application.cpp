#include "app/application.h"

namespace app_lib {

Application::Application(platform::Host& host, const config::AppContext& context,
                         std::unique_ptr<platform::SecretStore> secrets)
    : secrets_(std::move(secrets)),
      env_{host, oauth_, sse_, *secrets_},
      framework_(host, context),
      dispatcher_(env_, framework_) {}

void Application::shutdown() {
  sse_.stop_all();
  oauth_.cancel_all();
}

}  // namespace app_lib
