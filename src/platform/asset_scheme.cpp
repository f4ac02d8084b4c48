// Serves the page from the asset table: Brotli-decoded on each request, HTML
// with the content security policy attached.
#include <libsoup/soup.h>

#include <cstring>
#include <string>

#include "asset_table.hpp"
#include "desktop_impl.hpp"
#include "page_script.hpp"

namespace tv::platform {

namespace {

void finish(WebKitURISchemeRequest* request, guint status, const char* type, GBytes* bytes,
            const std::string& csp) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Headers given to the response replace its own, content type included.
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (!csp.empty()) soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
  if (path.empty() || path == "/") path = "/" + impl.config.start_page;
  const AssetEntry* entry = find_asset(impl.config.assets, path);
  if (!entry) {
    static const char kNotFound[] = "Not found";
    GBytes* bytes = g_bytes_new_static(kNotFound, sizeof kNotFound - 1);
    finish(request, 404, "text/plain", bytes, "");
    g_bytes_unref(bytes);
    return;
  }
  auto unpacked = unpack_asset(impl.config.assets, *entry);
  if (!unpacked) {
    static const char kBroken[] = "The page file could not be unpacked";
    GBytes* bytes = g_bytes_new_static(kBroken, sizeof kBroken - 1);
    finish(request, 500, "text/plain", bytes, "");
    g_bytes_unref(bytes);
    return;
  }
  auto* held = static_cast<std::string*>(box<std::string>(std::move(*unpacked)));
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), held->size(), destroy_boxed<std::string>, held);
  bool html = std::strcmp(entry->content_type, "text/html") == 0;
  finish(request, 200, entry->content_type, bytes, html ? impl.config.content_security_policy : "");
  g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(Desktop::Impl& impl) {
  webkit_web_context_register_uri_scheme(impl.context.get(), "torvane", serve, &impl, nullptr);
}

}  // namespace tv::platform
