/*
 * Turns the endpoint's JSON answer into an UpdateOffer and reduces URLs to comparable origins.
 * Updater uses url_origin to insist on https and to decide whether the package request may carry
 * the check's headers. A missing signature is let through here, and the download refuses it.
 */
#include "update/update_offer.h"

#include <cctype>

namespace chronodeck::update {
namespace {

// A missing field and one that is not a string both come back empty, so a numeric version is
// reported as no version.
std::string text_field(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::variant<UpdateOffer, std::string> parse_update_offer(std::string_view body) {
  Json j = Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::string("the update endpoint's answer is not a JSON object");
  UpdateOffer offer;
  offer.version = text_field(j, "version");
  offer.url = text_field(j, "url");
  if (offer.version.empty()) return std::string("the update endpoint's answer has no version");
  if (offer.url.empty()) return std::string("the update endpoint's answer has no package address");
  offer.notes = text_field(j, "notes");
  offer.date = text_field(j, "pub_date");
  offer.signature = text_field(j, "signature");
  // Moved last, because the fields above are read from `j`.
  offer.raw = std::move(j);
  return offer;
}

std::string url_origin(std::string_view url) {
  std::string lower;
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  for (char c : url.substr(0, scheme_end)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != "http" && lower != "https") return {};
  std::string_view rest = url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.empty() || rest.find('@') != std::string_view::npos) return {};
  std::string authority;
  for (char c : rest) authority += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t bracket = authority.rfind(']');
  const size_t colon = authority.rfind(':');
  // Colons inside a bracketed IPv6 address are not port separators: `[::1]` has its last colon
  // before the bracket and gets the default port, while `[::1]:8080` keeps its own.
  const bool has_port = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
  if (!has_port) authority += lower == "https" ? ":443" : ":80";
  return lower + "://" + authority;
}

}  // namespace chronodeck::update
