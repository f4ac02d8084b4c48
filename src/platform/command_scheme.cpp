// The command transport, the one way every call reaches the application:
// the page POSTs to ipc://localhost/<command> with the per-run key. The body
// is a JSON argument object, or empty with a token naming a raw body handed
// to the byte channel beforehand; a raw answer goes back the same way, as a
// token the page takes its bytes with. This handler runs before WebKit's own
// cross-origin checks, so it checks the key and the caller's origin itself
// before doing anything else, and reads no body of a request it refuses.
#include <libsoup/soup.h>

#include <atomic>
#include <cctype>

#include "byte_channel.hpp"
#include "core/json_args.hpp"
#include "desktop_impl.hpp"
#include "main_thread.hpp"
#include "page_script.hpp"
#include "run_key.hpp"
#include "scheme_response.hpp"

namespace tv::platform {

namespace {

void send_response(WebKitURISchemeRequest* request, guint status, const char* type, std::string body) {
  // The page tells raw bytes from JSON by the content type.
  answer_scheme_request(request, status, type, std::move(body),
                        {{"Access-Control-Allow-Origin", kPageOrigin}, {"Vary", "Origin"}});
}

void send_reply(Desktop::Impl& impl, WebKitURISchemeRequest* request, Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::json: send_response(request, 200, "application/json", std::move(reply.data)); break;
    case Reply::Kind::bytes:
      // The bytes wait for the page in the byte channel; the answer names them.
      if (!reply.raw) {
        send_response(request, 400, "application/json", to_js_json(Json("The command ended without an answer")));
        break;
      }
      send_response(request, 200, kHeldBytesType, impl.bytes.hold_answer(std::move(reply.raw)));
      break;
    case Reply::Kind::error: send_response(request, 400, "application/json", to_js_json(Json(reply.data))); break;
    case Reply::Kind::refused: send_response(request, 403, "application/json", to_js_json(Json(reply.data))); break;
  }
}

// One request waiting for its answer. The answer may come from any thread; it
// is sent on the main thread. A request dropped unanswered still gets one.
class Pending {
 public:
  Pending(Desktop::Impl& impl, WebKitURISchemeRequest* request)
      : impl_(impl), request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~Pending() {
    if (!answered_.exchange(true)) deliver(Reply::error("The command ended without an answer"));
    on_main_thread([r = request_] { g_object_unref(r); });
  }
  void answer(Reply reply) {
    if (answered_.exchange(true)) return;
    deliver(std::move(reply));
  }

 private:
  void deliver(Reply reply) {
    g_object_ref(request_);
    on_main_thread([&impl = impl_, r = request_, reply = std::move(reply)]() mutable {
      send_reply(impl, r, std::move(reply));
      g_object_unref(r);
    });
  }
  Desktop::Impl& impl_;
  WebKitURISchemeRequest* request_;
  std::atomic<bool> answered_{false};
};

// A JSON argument body's reading stops at the most it may hold.
gpointer bounded_realloc(gpointer data, gsize size) {
  return size > kMaxArgumentBytes ? nullptr : g_realloc(data, size);
}

struct BodyRead {
  Desktop::Impl* impl;
  std::string command;
  Headers headers;
  std::shared_ptr<Pending> pending;
  GObjectPtr<GOutputStream> sink;
};

void body_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto read = unbox<BodyRead>(data);
  GError* raw_error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &raw_error);
  GErrorPtr error(raw_error);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NO_SPACE)) {
    read->pending->answer(
        Reply::error("invalid args for command `" + read->command + "`: " + argument_size_sentence()));
    return;
  }
  if (error) {
    read->pending->answer(Reply::error(std::string("The request could not be read: ") + error->message));
    return;
  }
  auto* memory = G_MEMORY_OUTPUT_STREAM(read->sink.get());
  GBytes* bytes = g_memory_output_stream_steal_as_bytes(memory);
  gsize size = 0;
  auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
  SharedBytes body(p, size, std::shared_ptr<GBytes>(bytes, g_bytes_unref));
  dispatch_call(*read->impl, std::move(read->command), std::move(read->headers), std::move(body), false,
                [pending = read->pending](Reply r) { pending->answer(std::move(r)); });
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  auto pending = std::make_shared<Pending>(impl, request);

  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  Headers headers;
  if (soup_headers) {
    soup_message_headers_foreach(
        soup_headers,
        [](const char* name, const char* value, gpointer out) {
          std::string key = name;
          for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          (*static_cast<Headers*>(out))[key] = value;
        },
        &headers);
  }
  auto origin = headers.find("origin");
  auto key = headers.find("torvane-invoke-key");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (origin == headers.end() || origin->second != kPageOrigin || key == headers.end() ||
      !same_secret(key->second, impl.options.run_key) || !method || std::string(method) != "POST") {
    pending->answer(Reply::refused("Request refused"));
    return;
  }
  headers.erase("torvane-invoke-key");

  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string encoded = path && *path == '/' ? path + 1 : (path ? path : "");
  GCharPtr decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
  std::string command = decoded ? decoded.get() : "";

  GObjectPtr<GInputStream> owned_body(webkit_uri_scheme_request_get_http_body(request));
  auto answer = [pending](Reply r) { pending->answer(std::move(r)); };

  // A raw body was handed to the byte channel; the request names it by its
  // one-time token and carries nothing itself.
  if (auto token = headers.find(kBodyTokenHeader); token != headers.end()) {
    auto body = impl.bytes.take_body(token->second);
    if (!body) {
      pending->answer(Reply::refused("Request refused"));
      return;
    }
    headers.erase(token);
    dispatch_call(impl, std::move(command), std::move(headers), std::move(*body), true, answer);
    return;
  }
  // Anything else is a JSON argument object; raw bytes never come this way.
  auto type = headers.find("content-type");
  if (type == headers.end() || type->second.rfind("application/json", 0) != 0) {
    pending->answer(Reply::refused("Request refused"));
    return;
  }
  if (!owned_body) {
    dispatch_call(impl, std::move(command), std::move(headers), {}, false, answer);
    return;
  }
  auto read = std::make_unique<BodyRead>();
  read->impl = &impl;
  read->command = std::move(command);
  read->headers = std::move(headers);
  read->pending = pending;
  read->sink.reset(g_memory_output_stream_new(nullptr, 0, bounded_realloc, g_free));
  GOutputStream* sink = read->sink.get();
  g_output_stream_splice_async(
      sink, owned_body.get(),
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, body_read, read.release());
}

}  // namespace

void dispatch_call(Desktop::Impl& impl, std::string command, Headers headers, SharedBytes body, bool raw,
                   Responder reply) {
  if (command.rfind("plugin:", 0) == 0) {
    handle_window_operation(impl, command, std::string(body.begin(), body.end()), raw, headers, std::move(reply));
    return;
  }
  Call call;
  call.command = command;
  call.raw = raw;
  call.body = std::move(body);
  call.headers = std::move(headers);
  std::weak_ptr<PageLink> link = impl.link;
  call.channels = [link](std::uint32_t id) { return Channel(std::make_shared<PageChannel>(link, id)); };
  call.events = impl.events;
  if (impl.window && impl.view) call.print_view = [&impl] { return print_window_view(impl); };
  if (!impl.handler(std::move(call), reply)) reply(Reply::error("Command " + command + " not found"));
}

void register_command_scheme(Desktop::Impl& impl) {
  webkit_web_context_register_uri_scheme(impl.context.get(), "ipc", serve, &impl, nullptr);
}

}  // namespace tv::platform
