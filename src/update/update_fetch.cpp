/*
 * Downloads a text with a blocking HTTP GET and puts the body or the reason for stopping in a
 * FetchResult. fetch_text gives the calling thread its own main context; fetch_in_context then
 * sets up a session and walks the redirects one message at a time. A Watchdog thread beside that
 * loop can only cancel the shared cancellable: the blocked send or read fails, and the loop asks
 * which limit fired. The session must be gone before the context is popped.
 */
#include "update/update_fetch.hpp"

#include <libsoup/soup.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {
namespace {

template <class T>
struct GUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

struct UriUnref {
  void operator()(GUri* u) const {
    if (u) g_uri_unref(u);
  }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};

// The upper-case name wins, and a variable set to nothing counts as unset.
std::string env_value(const char* upper, const char* lower) {
  for (const char* name : {upper, lower}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return {};
}

// Cancels the request when the whole limit passes, or when one connection is
// not set up within its limit; says which fired.
class Watchdog {
 public:
  Watchdog(GCancellable* cancellable, const FetchLimits& limits)
      : cancellable_(cancellable), limits_(limits), start_(Clock::now()), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      // Set under the lock so the watcher cannot miss it between testing done_ and going to sleep.
      // The join then keeps the thread from outliving the members it uses.
      std::lock_guard lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // A new connection may be needed from now on.
  void hop() {
    std::lock_guard lock(mu_);
    connected_ = false;
    hop_start_ = Clock::now();
    cv_.notify_all();
  }
  void connected() {
    std::lock_guard lock(mu_);
    connected_ = true;
    cv_.notify_all();
  }
  FetchStop fired() const { return fired_.load(); }

 private:
  using Clock = std::chrono::steady_clock;
  void watch() {
    std::unique_lock lock(mu_);
    while (!done_) {
      auto total_at = start_ + limits_.total;
      auto deadline = total_at;
      // With a connect limit of 10 s and a total of 30 s, the first deadline is at 10 s; once
      // connected, the next pass waits until 30 s.
      if (!connected_) deadline = std::min(deadline, hop_start_ + limits_.connect);
      if (cv_.wait_until(lock, deadline, [&] { return done_; })) return;
      auto now = Clock::now();
      if (now >= total_at) {
        fire(FetchStop::total_limit);
        return;
      }
      // A wake-up at a deadline that a connection has since outdated matches neither test and goes
      // round again with a fresh one.
      if (!connected_ && now >= hop_start_ + limits_.connect) {
        fire(FetchStop::connect_limit);
        return;
      }
    }
  }
  void fire(FetchStop why) {
    // The reason is stored before the cancel, so the fetching thread finds it as soon as its call
    // fails.
    fired_.store(why);
    g_cancellable_cancel(cancellable_);
  }

  GCancellable* cancellable_;
  FetchLimits limits_;
  Clock::time_point start_;
  Clock::time_point hop_start_ = Clock::now();
  bool connected_ = false;
  bool done_ = false;
  std::atomic<FetchStop> fired_{FetchStop::none};
  std::mutex mu_;
  std::condition_variable cv_;
  // Must stay the last member: members are built in declaration order, and watch() uses the others
  // at once.
  std::thread thread_;
};

GPtr<GProxyResolver> proxy_resolver(const ProxyEnv& p) {
  std::vector<std::string> hosts;
  std::string list = p.no_proxy;
  std::size_t at = 0;
  // The <= lets an empty tail through, where substr at the size is still valid: "a, b," yields
  // "a", "b" and a blank that is dropped.
  while (at <= list.size()) {
    auto comma = list.find(',', at);
    std::string host = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    auto b = host.find_first_not_of(" \t");
    auto e = host.find_last_not_of(" \t");
    if (b != std::string::npos) hosts.push_back(host.substr(b, e - b + 1));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  std::vector<const char*> ignore;
  // Pointers are taken only once hosts is complete, since growing it could move the strings. The
  // resolver copies the list.
  for (const auto& h : hosts) ignore.push_back(h.c_str());
  ignore.push_back(nullptr);
  GProxyResolver* r =
      g_simple_proxy_resolver_new(p.all.empty() ? nullptr : p.all.c_str(), const_cast<char**>(ignore.data()));
  auto* simple = G_SIMPLE_PROXY_RESOLVER(r);
  if (!p.https.empty()) g_simple_proxy_resolver_set_uri_proxy(simple, "https", p.https.c_str());
  if (!p.http.empty()) g_simple_proxy_resolver_set_uri_proxy(simple, "http", p.http.c_str());
  return GPtr<GProxyResolver>(r);
}

bool is_redirect(guint status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void on_network_event(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data) {
  if (event == G_SOCKET_CLIENT_COMPLETE) static_cast<Watchdog*>(data)->connected();
}

// A reused connection brings no connection events, so the sent headers are what shows that it is
// up.
void on_wrote_headers(SoupMessage*, gpointer data) { static_cast<Watchdog*>(data)->connected(); }

// Runs with a main context of this thread's own, so the session's sync calls
// never touch the UI thread's loop.
class ThreadContext {
 public:
  ThreadContext() : ctx_(g_main_context_new()) { g_main_context_push_thread_default(ctx_); }
  ~ThreadContext() {
    g_main_context_pop_thread_default(ctx_);
    g_main_context_unref(ctx_);
  }

 private:
  GMainContext* ctx_;
};

FetchResult fetch_in_context(const std::string& url, const FetchLimits& limits, const ProxyEnv& proxies) {
  FetchResult out;
  auto resolver = proxy_resolver(proxies);
  // Zero turns off libsoup's own timeouts, which leaves the time limits to the Watchdog.
  GPtr<SoupSession> session(soup_session_new_with_options("proxy-resolver", resolver.get(), "user-agent",
                                                          "Torvane/" TORVANE_VERSION, "timeout", 0u, "idle-timeout", 0u,
                                                          nullptr));
  // A CA file replaces the system's certificates for this session; if it cannot be loaded, the
  // fetch ends before anything is sent.
  if (!limits.ca_file.empty()) {
    GError* db_err = nullptr;
    GPtr<GTlsDatabase> db(g_tls_file_database_new(limits.ca_file.c_str(), &db_err));
    std::unique_ptr<GError, ErrorFree> db_error(db_err);
    if (!db) return out;
    soup_session_set_tls_database(session.get(), db.get());
  }
  GPtr<GCancellable> cancellable(g_cancellable_new());
  // Declared after the cancellable it points to and before the messages whose signals point to it,
  // so neither pointer dangles.
  Watchdog dog(cancellable.get(), limits);

  GError* raw = nullptr;
  UriPtr uri(g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &raw));
  std::unique_ptr<GError, ErrorFree> parse_error(raw);
  if (!uri) return out;

  for (int redirects = 0;; ++redirects) {
    GPtr<SoupMessage> msg(soup_message_new_from_uri("GET", uri.get()));
    if (!msg) return out;
    // Redirects come back to this loop instead of being followed by libsoup, so each target is
    // checked first.
    soup_message_add_flags(msg.get(), SOUP_MESSAGE_NO_REDIRECT);
    g_signal_connect(msg.get(), "network-event", G_CALLBACK(on_network_event), &dog);
    g_signal_connect(msg.get(), "wrote-headers", G_CALLBACK(on_wrote_headers), &dog);
    dog.hop();
    GError* err = nullptr;
    GPtr<GInputStream> stream(soup_session_send(session.get(), msg.get(), cancellable.get(), &err));
    std::unique_ptr<GError, ErrorFree> send_error(err);
    if (!stream) {
      // A cancelled send looks like an ordinary error; fired() tells a passed limit from a network
      // fault.
      out.stop = dog.fired() != FetchStop::none ? dog.fired() : FetchStop::transport;
      return out;
    }
    dog.connected();
    guint status = soup_message_get_status(msg.get());
    if (is_redirect(status)) {
      const char* location = soup_message_headers_get_one(soup_message_get_response_headers(msg.get()), "Location");
      g_input_stream_close(stream.get(), nullptr, nullptr);
      if (!location) {
        out.stop = FetchStop::status;
        return out;
      }
      // With max_redirects at 2, the third redirect arrives with redirects at 2, and 3 > 2 stops
      // it.
      if (redirects + 1 > limits.max_redirects) {
        out.stop = FetchStop::redirects;
        return out;
      }
      GError* rel_err = nullptr;
      UriPtr next(g_uri_parse_relative(uri.get(), location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &rel_err));
      std::unique_ptr<GError, ErrorFree> rel_error(rel_err);
      if (!next) return out;
      const char* from = g_uri_get_scheme(uri.get());
      const char* to = g_uri_get_scheme(next.get());
      // Moving up from http to https is allowed, moving down is not. From http to ftp passes here
      // and is stopped by the next test.
      if (g_ascii_strcasecmp(from, "https") == 0 && g_ascii_strcasecmp(to, "https") != 0) {
        out.stop = FetchStop::insecure_redirect;
        return out;
      }
      if (g_ascii_strcasecmp(to, "https") != 0 && g_ascii_strcasecmp(to, "http") != 0) return out;
      uri = std::move(next);
      continue;
    }
    if (status < 200 || status > 299) {
      out.stop = FetchStop::status;
      return out;
    }
    // The session hands over decoded bytes; the cap counts those.
    std::string body;
    char buf[8192];
    for (;;) {
      GError* read_err = nullptr;
      gssize n = g_input_stream_read(stream.get(), buf, sizeof buf, cancellable.get(), &read_err);
      std::unique_ptr<GError, ErrorFree> read_error(read_err);
      if (n < 0) {
        out.stop = dog.fired() != FetchStop::none ? dog.fired() : FetchStop::transport;
        return out;
      }
      if (n == 0) break;
      body.append(buf, static_cast<std::size_t>(n));
      // Checked after each read, so the excess held is at most one buffer; exactly max_body bytes
      // still pass.
      if (body.size() > limits.max_body) {
        out.stop = FetchStop::too_large;
        return out;
      }
    }
    out.stop = FetchStop::none;
    // Handed over only when complete; a failure midway leaves out.body alone.
    out.body = std::move(body);
    return out;
  }
}

}  // namespace

ProxyEnv ProxyEnv::from_environment() {
  ProxyEnv p;
  p.all = env_value("ALL_PROXY", "all_proxy");
  p.https = env_value("HTTPS_PROXY", "https_proxy");
  p.http = env_value("HTTP_PROXY", "http_proxy");
  p.no_proxy = env_value("NO_PROXY", "no_proxy");
  return p;
}

FetchResult fetch_text(const std::string& url, const FetchLimits& limits, const ProxyEnv& proxies) {
  ThreadContext context;
  return fetch_in_context(url, limits, proxies);
}

}  // namespace tv
