/*
 * Builds the fixed HTTP answer shown in the browser after sign-in. The reply wraps the page, which
 * is built once on first use and then shared.
 */
#include "oauth/completion_page.h"

namespace chronodeck::oauth {

const std::string& completion_page() {
  static const std::string page =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Chronodeck</title></head>"
      "<body style=\"font-family:sans-serif;padding:2rem;text-align:center\">"
      "<h3>Přihlášení dokončeno ✅</h3><p>Tuto kartu můžete zavřít a vrátit se do Chronodeck.</p></body></html>";
  return page;
}

std::string completion_reply() {
  const std::string& page = completion_page();
  // The length counts bytes, not characters: `size()` counts each accented letter and the emoji at
  // its full UTF-8 length, as the header requires.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) +
         "\r\nConnection: close\r\n\r\n" + page;
}

}  // namespace chronodeck::oauth
