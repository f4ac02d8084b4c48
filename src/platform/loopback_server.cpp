/*
 * Serves the page's HTTP requests on the loopback interface and turns each accepted POST into a
 * command call. `start` listens before there is a `Desktop::Impl`, so `handle` refuses requests
 * until `attach_loopback_server` fills in the shared `State`. An accepted command leaves its
 * message paused until `PendingMessage` carries the reply back to the main thread. Large answers
 * parked by `store_pickup` are collected through the same handler, once each.
 */
#include "loopback_server.hpp"

#include <libsoup/soup.h>

#include <atomic>

#include "desktop_impl.hpp"
#include "main_thread.hpp"
#include "page_script.hpp"
#include "run_key.hpp"

namespace tv::platform {

struct LoopbackServer::State {
  GObjectPtr<SoupServer> server;
  Desktop::Impl* impl = nullptr;  // set once the window exists
};

namespace {

void cors(SoupServerMessage* msg) {
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "Access-Control-Allow-Origin", kPageOrigin);
  soup_message_headers_replace(h, "Vary", "Origin");
  soup_message_headers_replace(h, "Cache-Control", "no-store");
}

void respond(SoupServerMessage* msg, guint status, const char* type, std::string body) {
  // Refusals get these headers too; without them the browser would hide the status and text from
  // the page's script.
  cors(msg);
  soup_server_message_set_status(msg, status, nullptr);
  // The bytes are not copied again: the GBytes points into this boxed string, which is destroyed
  // with the last reference to the GBytes.
  auto* held = static_cast<std::string*>(box<std::string>(std::move(body)));
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), held->size(), destroy_boxed<std::string>, held);
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Type", type);
  soup_message_body_append_bytes(soup_server_message_get_response_body(msg), bytes);
  g_bytes_unref(bytes);
}

void respond_reply(SoupServerMessage* msg, Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::json: respond(msg, 200, "application/json", std::move(reply.data)); break;
    case Reply::Kind::bytes: respond(msg, 200, "application/octet-stream", std::move(reply.data)); break;
    // The text is dumped as a JSON string, so `no file` goes out with its quotes and the page can
    // parse it like any answer.
    case Reply::Kind::error: respond(msg, 400, "application/json", to_js_json(Json(reply.data))); break;
    case Reply::Kind::refused: respond(msg, 403, "application/json", to_js_json(Json(reply.data))); break;
  }
}

// A paused message waiting for its answer, which may come from any thread.
class PendingMessage {
 public:
  explicit PendingMessage(SoupServerMessage* msg) : msg_(SOUP_SERVER_MESSAGE(g_object_ref(msg))) {
    soup_server_message_pause(msg_);
  }
  ~PendingMessage() {
    // The exchange lets one reply through, whichever thread comes first. If the last holder goes
    // without answering, this one is sent, since a paused message would otherwise hang.
    if (!answered_.exchange(true)) deliver(Reply::error("The command ended without an answer"));
    on_main_thread([m = msg_] { g_object_unref(m); });
  }
  void answer(Reply reply) {
    if (!answered_.exchange(true)) deliver(std::move(reply));
  }

 private:
  void deliver(Reply reply) {
    // A reference of its own, because the destructor may give up the object's reference before the
    // queued function runs.
    g_object_ref(msg_);
    on_main_thread([m = msg_, reply = std::move(reply)]() mutable {
      respond_reply(m, std::move(reply));
      // Unpausing comes after the response is filled in, as libsoup may then start sending it.
      soup_server_message_unpause(m);
      g_object_unref(m);
    });
  }
  SoupServerMessage* msg_;
  std::atomic<bool> answered_{false};
};

void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  auto& state = *static_cast<LoopbackServer::State*>(data);
  SoupMessageHeaders* in = soup_server_message_get_request_headers(msg);
  const char* origin = soup_message_headers_get_one(in, "Origin");
  std::string method = soup_server_message_get_method(msg);
  // The null test must come before the string is built. This check also covers preflights, which
  // do carry an Origin.
  if (!origin || std::string(origin) != kPageOrigin || !state.impl) {
    respond(msg, 403, "application/json", "\"Request refused\"");
    return;
  }
  if (method == "OPTIONS") {  // the browser's preflight: it carries no key
    cors(msg);
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(h, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_replace(h, "Access-Control-Allow-Headers", "content-type, torvane-invoke-key, x-qm");
    soup_message_headers_replace(h, "Access-Control-Max-Age", "600");
    soup_server_message_set_status(msg, 204, nullptr);
    return;
  }
  const char* key = soup_message_headers_get_one(in, kKeyHeader);
  if (method != "POST" || !key || !same_secret(key, state.impl->options.run_key)) {
    respond(msg, 403, "application/json", "\"Request refused\"");
    return;
  }
  std::string target = path && *path == '/' ? path + 1 : "";
  // A malformed escape such as `%zz` gives null here, which becomes an empty command name.
  GCharPtr decoded(g_uri_unescape_string(target.c_str(), nullptr));
  std::string command = decoded ? decoded.get() : "";

  // "_pickup/<id>": a large raw answer of the command scheme.
  if (command.rfind("_pickup/", 0) == 0) {
    // 8 is the length of `_pickup/`, so `_pickup/17` asks for id `17`.
    auto bytes = take_pickup(*state.impl, command.substr(8));
    respond_reply(msg, bytes ? Reply{Reply::Kind::bytes, std::move(*bytes)} : Reply::error("The answer is no longer there"));
    return;
  }

  Headers headers;
  soup_message_headers_foreach(
      in,
      [](const char* name, const char* value, gpointer out) {
        std::string k = name;
        // Header names arrive in any case; lowering them gives one spelling to look up and lets
        // the erase below match. A repeated name keeps its last value.
        for (char& c : k) c = static_cast<char>(g_ascii_tolower(c));
        (*static_cast<Headers*>(out))[k] = value;
      },
      &headers);
  // The run key has done its work and is not passed on to the command.
  headers.erase("torvane-invoke-key");
  GBytes* flat = soup_message_body_flatten(soup_server_message_get_request_body(msg));
  gsize size = 0;
  auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(flat, &size));
  Bytes body(p, p + size);
  g_bytes_unref(flat);

  // The message is paused here, before the dispatch, so even an immediate answer finds it paused.
  // The callback's copies share this object, and the last one to go triggers the fallback answer.
  auto pending = std::make_shared<PendingMessage>(msg);
  dispatch_call(*state.impl, std::move(command), std::move(headers), std::move(body),
                [pending](Reply r) { pending->answer(std::move(r)); });
}

}  // namespace

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start() {
  auto self = std::make_unique<LoopbackServer>(Token{});
  self->state_ = std::make_unique<State>();
  self->state_->server.reset(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr)));
  // The handler keeps a bare pointer to the State, which stays valid when `self` is moved because
  // the State has its own heap allocation.
  soup_server_add_handler(self->state_->server.get(), nullptr, handle, self->state_.get(), nullptr);
  GError* raw = nullptr;
  // Port 0 lets the system choose a free port, which is then read back from the server's URI.
  if (!soup_server_listen_local(self->state_->server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw)) {
    GErrorPtr error(raw);
    return fail(std::string("the byte channel could not listen: ") + (error ? error->message : ""));
  }
  GSList* uris = soup_server_get_uris(self->state_->server.get());
  int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port <= 0) return fail("the byte channel has no port");
  self->origin_ = "http://127.0.0.1:" + std::to_string(port);
  return self;
}

LoopbackServer::LoopbackServer(Token) {}
// Defined here because destroying the `unique_ptr` needs the complete `State`.
LoopbackServer::~LoopbackServer() = default;

std::string store_pickup(Desktop::Impl& impl, std::string bytes) {
  std::string id = std::to_string(++impl.next_pickup);
  impl.pickups[id] = std::move(bytes);
  // An answer the page never fetches does not stay for the rest of the run.
  struct Expiry {
    Desktop::Impl* impl;
    std::string id;
  };
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 60,
      [](gpointer p) -> gboolean {
        auto* e = static_cast<Expiry*>(p);
        // The timer still fires after a pickup was taken; erasing an absent id does nothing, and
        // ids count upward, so it does not hit a newer answer.
        e->impl->pickups.erase(e->id);
        return G_SOURCE_REMOVE;
      },
      box<Expiry>(Expiry{&impl, id}), destroy_boxed<Expiry>);
  return id;
}

std::optional<std::string> take_pickup(Desktop::Impl& impl, const std::string& id) {
  auto it = impl.pickups.find(id);
  if (it == impl.pickups.end()) return std::nullopt;
  // The bytes are moved out and the entry erased, so a second request for the same id gets the
  // error reply.
  std::string bytes = std::move(it->second);
  impl.pickups.erase(it);
  return bytes;
}

void attach_loopback_server(LoopbackServer& server, Desktop::Impl& impl) { server.state().impl = &impl; }

}  // namespace tv::platform
