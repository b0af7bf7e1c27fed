/*
 * Reads the page's arguments, runs the exchange and turns its result into a command outcome. An
 * HTTP error status such as 404 is still a value; only the exchange's text result becomes an
 * error.
 */
#include "brix_http/http_commands.h"

#include <type_traits>
#include <variant>

#include "base/arg_reader.h"
#include "brix_http/http_exchange.h"

namespace chronodeck::brix_http {

CommandOutcome http_request_command(framework::CommandEnv&, const Json& json) {
  ArgReader args("http_request", json);
  auto method = args.text("method");
  auto url = args.text("url");
  auto headers = args.text_map("headers");
  auto body = args.optional_text("body");
  // Must come before the values are dereferenced below.
  if (args.failed()) return CommandOutcome::error(args.error());

  HttpRequestArgs request{std::move(*method), std::move(*url), std::move(*headers), std::move(*body)};
  auto result = perform_http_request(request);
  if (auto* response = std::get_if<HttpResponse>(&result)) return CommandOutcome::value(to_json(*response));
  return CommandOutcome::error(std::get<std::string>(std::move(result)));
}

}  // namespace chronodeck::brix_http
