/*
 * Opens and closes event streams for the page. Each stream id maps to a stop flag shared with its
 * reader, so closing or reopening an id only sets a flag and does not wait for the reader to end.
 */
#include "brix_http/sse_commands.h"

#include "base/arg_reader.h"
#include "brix_http/live_event_reader.h"
#include "brix_http/sse_state.h"

namespace chronodeck::brix_http {

CommandOutcome sse_open_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("sse_open", json);
  auto id = args.u32("id");
  auto url = args.text("url");
  auto headers = args.text_map("headers");
  if (args.failed()) return CommandOutcome::error(args.error());

  auto outlet = env.sse.outlet_for(env.host);
  if (!outlet) return CommandOutcome::null();  // shutting down: no new readers

  base::StopFlag flag = base::make_stop_flag();
  // The flag is registered before the reader starts, so a later close can find it; reopening an id
  // stops the reader that held it.
  if (auto replaced = env.sse.stop_flags.insert_or_replace(*id, flag)) base::request_stop(*replaced);
  start_live_event_reader(LiveEventStream{std::move(outlet), *id, std::move(*url), std::move(*headers), flag},
                          env.sse.census());
  return CommandOutcome::null();
}

CommandOutcome sse_close_command(framework::CommandEnv& env, const Json& json) {
  ArgReader args("sse_close", json);
  auto id = args.u32("id");
  if (args.failed()) return CommandOutcome::error(args.error());

  if (auto flag = env.sse.stop_flags.take(*id)) base::request_stop(*flag);
  return CommandOutcome::null();
}

}  // namespace chronodeck::brix_http
