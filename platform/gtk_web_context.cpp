#include "platform/gtk_web_context.h"

#include <gio/gunixinputstream.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/local_files.h"
#include "platform/mime.h"

namespace hw::platform {
namespace {

// Internal switches of WebKit that would slow a hidden page down: its timers
// must keep their pace while the window is hidden (the timer and reminders run
// in the main page, which may sit in the tray).
constexpr const char* kFeaturesOff[] = {"HiddenPageDOMTimerThrottling", "PageVisibilityBasedProcessSuppression"};

// The type set both ways: the first alone is not what the page sees.
void set_headers(WebKitURISchemeResponse* response, const std::string& type, const char* policy, bool keep) {
  const std::string header_type = mime_type_is_text(type) ? type + "; charset=utf-8" : type;
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", header_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (policy && *policy) soup_message_headers_append(headers, "Content-Security-Policy", policy);
  // Never kept: the views share one web process, and a kept file would reach another view's page.
  if (!keep) soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
}

}  // namespace

WebKitSettings* new_web_settings(bool console_to_stdout) {
  WebKitSettings* s = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(s, console_to_stdout);
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    for (const char* off : kFeaturesOff) {
      if (g_strcmp0(webkit_feature_get_identifier(feature), off) == 0) {
        webkit_settings_set_feature_enabled(s, feature, FALSE);
      }
    }
  }
  return s;
}

void serve_app_file(WebKitURISchemeRequest* request, const Config& config) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<std::span<const std::uint8_t>> bytes;
  std::string path;
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (parsed && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0) {
    path = g_uri_get_path(parsed);
    if (config.files) bytes = config.files(path);
  }

  g_autoptr(GInputStream) stream =
      bytes ? g_memory_input_stream_new_from_data(bytes->data(), static_cast<gssize>(bytes->size()), nullptr)
            : g_memory_input_stream_new();
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, bytes ? static_cast<gint64>(bytes->size()) : 0);
  if (bytes) {
    webkit_uri_scheme_response_set_status(response, 200, "OK");
  } else {
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  }
  set_headers(response, bytes ? std::string(mime_type_for_path(path)) : std::string("text/plain"),
              config.content_security_policy.c_str(), true);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void serve_local_file(WebKitURISchemeRequest* request, const LocalFileScheme& scheme, WebKitWebView* window_view) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const bool from_window = window_view && webkit_uri_scheme_request_get_web_view(request) == window_view;
  std::optional<OpenedFile> file = from_window ? open_local_file(uri ? uri : "", scheme) : std::nullopt;
  if (!file) {
    g_autoptr(GError) refused = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Not a file this page may show");
    webkit_uri_scheme_request_finish_error(request, refused);
    return;
  }
  const gint64 size = file->size();
  g_autoptr(GInputStream) stream = g_unix_input_stream_new(file->release(), TRUE);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  set_headers(response, file->type(), nullptr, false);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace hw::platform
