#pragma once
// What the update endpoint offers: {version, notes, pub_date, url, signature},
// where `signature` is the base64 of the package's minisign signature file.
#include <string>
#include <string_view>
#include <variant>

#include "base/json.h"

namespace chronodeck::update {

struct UpdateOffer {
  std::string version;
  std::string notes;
  std::string date;
  std::string url;
  std::string signature;  // may be empty: the install then refuses the package
  Json raw;
};

// An error text when the answer is not such a record.
std::variant<UpdateOffer, std::string> parse_update_offer(std::string_view body);

// The origin (scheme, host and port) of an absolute http(s) URL, lower case,
// with the default port written out; empty when the URL is not one.
std::string url_origin(std::string_view url);

}  // namespace chronodeck::update
