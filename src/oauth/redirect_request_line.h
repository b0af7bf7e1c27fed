#pragma once
#include <string>
#include <string_view>

namespace chronodeck::oauth {

// The request target of the first line of an HTTP request ("GET /callback?code=x
// HTTP/1.1" gives "/callback?code=x"): the second piece between runs of
// Unicode white space, or the empty text when there is none. `line` is valid
// UTF-8. Path and query are not examined: the page checks them.
std::string request_target_of(std::string_view line);

}  // namespace chronodeck::oauth
