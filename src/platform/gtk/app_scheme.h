#pragma once
// Serves the embedded page from the fixed origin app://localhost, registered
// as a secure, CORS-enabled scheme so the page is a secure context.
#include <webkit2/webkit2.h>

#include "platform/desktop.h"

namespace chronodeck::platform::gtk {

// `page_files` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const PageFiles& page_files, const char* csp);

}  // namespace chronodeck::platform::gtk
