/*
 * Gathers the compiled-in identity, window table, security policy and updater settings into one
 * AppContext returned by value. Text is copied into the context, while the permission set is
 * shared by pointer.
 */
#include "config/app_config.h"

#include "config/build_settings.h"

namespace chronodeck::config {

const std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self' 'unsafe-inline' 'unsafe-eval'; connect-src 'self' ipc: http://ipc.localhost "
    "ws://localhost:1420 http://localhost:1420; object-src 'none'; base-uri 'self'";

AppContext build_app_context() {
  AppContext ctx;
  ctx.product_name = std::string(kProductName);
  ctx.version = kVersion;
  ctx.identifier = std::string(kIdentifier);
  ctx.windows = window_table();
  ctx.csp = std::string(kContentSecurityPolicy);
  ctx.deep_link_schemes = {std::string(kDeepLinkScheme)};
  // The base URL has no trailing slash, so the path brings its own; the double-brace placeholders
  // stay in the text unfilled.
  ctx.updater.endpoints = {std::string(kBrixUrl) + "/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}"};
  ctx.updater.pubkey = kUpdaterPubkey;
  ctx.updater.dangerous_insecure_transport = false;
  ctx.permissions = &permission_set();
  return ctx;
}

}  // namespace chronodeck::config
