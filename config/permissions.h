#pragma once
// Which framework commands ("plugin:<area>|<command>") the page may invoke.
// The program's own commands are not subject to it. Deny by default.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace chronodeck::config {

struct PermissionSet {
  std::set<std::string, std::less<>> allowed_commands;
  // The opener may open only addresses matching these patterns ("https://*").
  std::vector<std::string> opener_url_allow;
};

const PermissionSet& permission_set();

bool is_command_allowed(const PermissionSet& set, std::string_view identifier);
// A pattern's "*" matches any run of characters.
bool url_matches_pattern(std::string_view url, std::string_view pattern);
bool opener_allows(const PermissionSet& set, std::string_view url);

}  // namespace chronodeck::config
