/*
 * Answers a WebKit custom-scheme request from memory: the body moves to the heap, is read through
 * a stream over that same buffer, and goes out with the status and headers.
 */
#include "scheme_response.hpp"

#include <libsoup/soup.h>

#include "gobject_ptr.hpp"

namespace tv::platform {

void answer_scheme_request(WebKitURISchemeRequest* request, guint status, const char* type, std::string body,
                           const HeaderList& headers) {
  auto* held = static_cast<std::string*>(box<std::string>(std::move(body)));  // freed with the bytes
  // The bytes point into the string instead of copying it, so it has to outlive this function.
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), held->size(), destroy_boxed<std::string>, held);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  // The stream holds its own reference, so the body stays until the stream lets go.
  g_bytes_unref(bytes);
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  // Headers given to the response replace its own, content type included.
  SoupMessageHeaders* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(list, "Content-Type", type);
  soup_message_headers_append(list, "Cache-Control", "no-store");
  // Appending replaces nothing: a Cache-Control among the caller's headers comes as a second one
  // beside no-store.
  for (const auto& [name, value] : headers) soup_message_headers_append(list, name, value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), list);  // takes the list
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace tv::platform
