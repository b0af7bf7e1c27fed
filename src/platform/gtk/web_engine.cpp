#include "platform/gtk/web_engine.h"

namespace chronodeck::platform::gtk {
namespace {

WebKitSettings* page_settings() {
  static WebKitSettings* settings = [] {
    WebKitSettings* s = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_page_cache(s, FALSE);
    webkit_settings_set_enable_developer_extras(s, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    webkit_settings_set_enable_webaudio(s, FALSE);
    webkit_settings_set_enable_webgl(s, FALSE);
    webkit_settings_set_enable_media(s, FALSE);
    return s;
  }();
  return settings;
}

}  // namespace

WebKitWebContext* new_web_context(WebKitWebsiteDataManager* manager) {
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

WebKitWebView* new_page_view(WebKitWebContext* context, WebKitWebView* related, WebKitUserContentManager* content,
                             bool automated) {
  const gboolean controlled = automated ? TRUE : FALSE;
  if (related) {
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content,
                                        "settings", page_settings(), "is-controlled-by-automation", controlled,
                                        nullptr));
  }
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "settings", page_settings(), "is-controlled-by-automation", controlled, nullptr));
}

}  // namespace chronodeck::platform::gtk
