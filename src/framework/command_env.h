#pragma once
// What a command body may use besides its arguments. Bodies of asynchronous
// commands run on the worker pool: they may touch only the managed state
// objects (which lock themselves) and `host.post_to_main`.
#include <string>

namespace chronodeck::platform {
class Host;
class SecretStore;
class System;
}  // namespace chronodeck::platform
namespace chronodeck::brix_http {
struct SseState;
}
namespace chronodeck::oauth {
struct OauthState;
}

namespace chronodeck::framework {

struct CommandEnv {
  platform::Host& host;
  oauth::OauthState& oauth;
  brix_http::SseState& sse;
  platform::SecretStore& secrets;
  platform::System& system;
};

}  // namespace chronodeck::framework
