// Serves the page from the asset table: Brotli-decoded on each request, HTML
// with the content security policy attached.
#include <cstring>
#include <string>

#include "asset_table.hpp"
#include "desktop_impl.hpp"
#include "scheme_response.hpp"

namespace tv::platform {

namespace {

// Runs once per request; each path out of it, including the 404 and the 500, goes through
// answer_scheme_request.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
  // find_asset compares whole paths with their leading slash, so "/" with the default start page
  // becomes "/index.html".
  if (path.empty() || path == "/") path = "/" + impl.config.start_page;
  const AssetEntry* entry = find_asset(impl.config.assets, path);
  if (!entry) {
    answer_scheme_request(request, 404, "text/plain", "Not found", {});
    return;
  }
  auto unpacked = unpack_asset(impl.config.assets, *entry);
  if (!unpacked) {
    answer_scheme_request(request, 500, "text/plain", "The page file could not be unpacked", {});
    return;
  }
  HeaderList headers = {{"X-Content-Type-Options", "nosniff"}};
  // The match is exact: a type stored as "text/html; charset=utf-8" would go out without the
  // policy.
  if (std::strcmp(entry->content_type, "text/html") == 0) {
    headers.emplace_back("Content-Security-Policy", impl.config.content_security_policy);
  }
  answer_scheme_request(request, 200, entry->content_type, std::move(*unpacked), headers);
}

}  // namespace

void register_asset_scheme(Desktop::Impl& impl) {
  // WebKit keeps the bare address of impl and no destroy callback is given, so impl has to outlive
  // the context's requests.
  webkit_web_context_register_uri_scheme(impl.context.get(), "torvane", serve, &impl, nullptr);
}

}  // namespace tv::platform
