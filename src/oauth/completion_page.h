#pragma once
#include <string>

namespace chronodeck::oauth {

// The page the browser shows once the redirect has reached us (264 bytes).
const std::string& completion_page();

// The whole answer to the redirect request: head and page.
std::string completion_reply();

}  // namespace chronodeck::oauth
