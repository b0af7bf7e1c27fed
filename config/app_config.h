#pragma once
// The application context compiled into the program: identity, windows,
// security policy, extension settings and the page's permission set.
// Nothing is read from disk to configure the program.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions.h"
#include "config/window_table.h"

namespace chronodeck::config {

inline constexpr std::string_view kProductName = "Chronodeck";
inline constexpr std::string_view kIdentifier = "cz.quorvex.chronodeck";
inline constexpr std::string_view kDeepLinkScheme = "chronodeck";
// The page origin every window is served from.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// Sent as a response header with every page asset.
extern const std::string_view kContentSecurityPolicy;

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // URL templates with {{target}}, {{arch}}, {{current_version}}
  std::string pubkey;                  // base64 of a minisign public-key file
  bool dangerous_insecure_transport = false;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string csp;
  std::vector<std::string> deep_link_schemes;
  UpdaterSettings updater;
  const PermissionSet* permissions = nullptr;
};

// Built once on the start-up's context thread.
AppContext build_app_context();

}  // namespace chronodeck::config
