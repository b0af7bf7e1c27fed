/*
 * Ties the loopback listener to the page's commands through two maps keyed by port. Listening
 * stores a socket and a fresh cancel flag; redirecting takes the socket out and blocks on it;
 * canceling works from another thread through the shared flag. A port can therefore be waited on
 * once per listen.
 */
#include "oauth/oauth_commands.h"

#include <variant>

#include "base/arg_reader.h"
#include "oauth/loopback_listener.h"
#include "oauth/oauth_state.h"

namespace chronodeck::oauth {

CommandOutcome oauth_listen_command(framework::CommandEnv& env, const Json&) {
  auto bound = bind_loopback_listener();
  if (auto* error = std::get_if<std::string>(&bound)) return CommandOutcome::error(*error);
  auto& listener = std::get<BoundListener>(bound);
  const std::uint16_t port = listener.port;
  // A listener that was stored under the same port is closed as the replaced value goes.
  env.oauth.listeners.insert_or_replace(port, std::move(listener.socket));
  env.oauth.cancel_flags.insert_or_replace(port, base::make_stop_flag());
  return CommandOutcome::value(port);
}

CommandOutcome oauth_redirect_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("oauth_redirect", json);
  auto port = args.u16("port");
  if (args.failed()) return CommandOutcome::error(args.error());

  auto listener = env.oauth.listeners.take(*port);
  if (!listener) return CommandOutcome::error("no pending oauth listener");
  auto flag = env.oauth.cancel_flags.get(*port);
  if (!flag) return CommandOutcome::error("no pending oauth flag");  // the listener closes as it goes

  auto result = wait_for_redirect(std::move(*listener), *flag);
  // Passing the flag limits the removal to this wait's own entry, so a newer listen that got the
  // same port keeps its flag.
  env.oauth.cancel_flags.erase_if_holds(*port, *flag);
  if (auto* target = std::get_if<RedirectTarget>(&result)) return CommandOutcome::value(target->value);
  return CommandOutcome::error(std::get<std::string>(std::move(result)));
}

CommandOutcome oauth_cancel_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("oauth_cancel", json);
  auto port = args.u16("port");
  if (args.failed()) return CommandOutcome::error(args.error());

  // The flag ends a wait that has already taken the listener; the take below closes a listener no
  // wait has claimed. With neither present the answer is still null.
  if (auto flag = env.oauth.cancel_flags.get(*port)) base::request_stop(*flag);
  env.oauth.listeners.take(*port);  // closed as it goes
  return CommandOutcome::null();
}

}  // namespace chronodeck::oauth
