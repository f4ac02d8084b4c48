// The update check: the strict manifest reader, version order, the answer's
// fields, and the fetch against servers of the test's own on 127.0.0.1 with
// short limits (redirect counts, https to http, the connect and whole-request
// limits, the body cap after decoding, proxies). Nothing reaches the network.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <libsoup/soup.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update/update_check.hpp"
#include "update/update_manifest.hpp"

using namespace tv;
using namespace std::chrono_literals;

namespace {

struct ManifestCase {
  std::string body;
  bool valid;
};

TEST(UpdateManifest, StrictReading) {
  // Repeated keys are refused at any depth and wrong types make the whole manifest invalid, while
  // fields that are unknown or null are accepted.
  const std::vector<ManifestCase> cases = {
      {R"({"version":"1.18.0"})", true},
      {R"({"version":"1","version":"2"})", false},          // repeated at the top
      {R"({"notes":["a"],"extra":{"k":1,"k":2}})", false},  // repeated deeper down
      {R"({"extra":[{"k":1},{"k":2}]})", true},             // same key in two objects is fine
      {R"({"version":1})", false},                          // a number for a text
      {R"({"notes":["a",3]})", false},                      // a number among the notes
      {R"({"notes":"one text"})", true},
      {R"({"notes":{"a":"b"}})", false},
      {R"({"url":null,"latest":null,"notes":null})", true},  // null counts as absent
      {R"({"version":"1"} x)", false},                       // text after the object
      {"{\"version\":\"1\"} \n\t ", true},                   // white space after it is fine
      {"null", false},
      {"[]", false},
      {"{\"version\":\"\xff\"}", false},  // bad UTF-8
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_manifest(c.body).has_value(), c.valid) << c.body;
}

TEST(UpdateManifest, SizeCapIsInclusive) {
  auto padded = [](std::size_t size) {
    std::string s = R"({"version":"1.18.0","pad":")";
    // The opening text is 27 bytes and the closing quote and brace are 2, so a size of 65536 takes
    // 65507 filler bytes. The result is exactly as long as asked, which the one-byte difference
    // below relies on.
    s += std::string(size - s.size() - 2, 'x');
    s += "\"}";
    return s;
  };
  EXPECT_TRUE(parse_manifest(padded(65536)).has_value());
  EXPECT_FALSE(parse_manifest(padded(65537)).has_value());
}

// Leading small "v" letters are dropped, but a capital one is not, so "V1" has no leading digits
// and reads as 0. A part gives its leading digits, as "3-beta" gives 3, and a number too big for
// 64 bits also becomes 0.
TEST(UpdateVersions, NumbersAndOrder) {
  EXPECT_EQ(version_numbers("v1.17.2"), (std::vector<std::uint64_t>{1, 17, 2}));
  EXPECT_EQ(version_numbers("vv2"), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(version_numbers("V1.17.2"), (std::vector<std::uint64_t>{0, 17, 2}));
  EXPECT_EQ(version_numbers("1.2.3-beta"), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(version_numbers("2.x"), (std::vector<std::uint64_t>{2, 0}));
  EXPECT_EQ(version_numbers("18446744073709551616"), (std::vector<std::uint64_t>{0}));  // 2^64
  EXPECT_EQ(version_numbers("18446744073709551615"), (std::vector<std::uint64_t>{18446744073709551615ull}));
  struct Case {
    const char* latest;
    bool newer;
  };
  for (const Case& c : std::vector<Case>{{"v1.17.2", true},
                                         {"V1.17.2", false},
                                         {"0.0", false},
                                         {"", false},
                                         {"1.17.1.0", true},
                                         {"1.17", false},
                                         {"1.17.1", false},
                                         {"2.x", true},
                                         {"1.2.3-beta", false},
                                         {" 1.18 ", true}}) {
    EXPECT_EQ(is_newer_version(c.latest, "1.17.1"), c.newer) << c.latest;
  }
}

TEST(UpdateInfoRecord, FieldsAndOrder) {
  auto info =
      update_info_from(*parse_manifest(R"({"version":"1.18.0"})"), "1.17.1", "https://site/index.html#download");
  EXPECT_EQ(
      update_info_json(info).dump(),
      R"({"current":"1.17.1","latest":"1.18.0","newer":true,"url":"https://site/index.html#download","notes":""})");
  // When both fields are present, "latest" is taken and "version" is ignored: 1.17.1 equals the
  // current version, so the 9.9 beside it does not make the answer newer.
  auto wins = update_info_from(*parse_manifest(R"({"latest":"1.17.1","version":"9.9"})"), "1.17.1", "d");
  EXPECT_EQ(wins.latest, "1.17.1");
  EXPECT_FALSE(wins.newer);

  std::string list = "[";
  // Gives forty entries, each of the twenty notes followed by an empty one. Eleven line ends in
  // the result mean twelve joined entries at most, and the first one has lost its outer spaces.
  for (int i = 0; i < 20; ++i) list += std::string(i ? "," : "") + "\" note " + std::to_string(i) + " \",\"\"";
  list += "]";
  auto listed = update_info_from(*parse_manifest(R"({"notes":)" + list + "}"), "1", "d");
  EXPECT_EQ(std::count(listed.notes.begin(), listed.notes.end(), '\n'), 11);
  EXPECT_EQ(listed.notes.substr(0, 7), "note 0\n");

  std::string text;
  // The doubled backslash puts a JSON escape into the manifest, since a raw line end is not
  // allowed inside a JSON string. Of the twenty line ends the last is trimmed with the outer
  // spaces, leaving 19, so the limit on listed notes does not apply to a single text.
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\\n";
  auto whole = update_info_from(*parse_manifest(R"({"notes":"  )" + text + R"(  "})"), "1", "d");
  EXPECT_EQ(std::count(whole.notes.begin(), whole.notes.end(), '\n'), 19);  // trimmed, kept whole

  EXPECT_EQ(update_info_json(failed_update_info("1.17.1")).dump(),
            R"({"current":"1.17.1","latest":"","newer":false,"url":"","notes":""})");
}

// A small HTTP/1.1 server on 127.0.0.1; each connection gets one answer.
class TestServer {
 public:
  using Handler = std::function<void(int fd, const std::string& request_line, TestServer& self)>;
  // Binds to port 0, so the system picks a free port, and getsockname reads it back. Listening
  // begins here and not in serve(), so a server that never serves still takes connections into its
  // queue, whose length is the backlog.
  explicit TestServer(Handler handler, int backlog = 16) : handler_(std::move(handler)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, backlog);
  }
  ~TestServer() {
    stop_ = true;
    // Shutting the socket down wakes a thread blocked in accept4, which then returns an error and
    // ends the loop. Without that the join below could wait for ever.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  // Handles one connection at a time on a single thread, so a slow handler holds up the next
  // client. The head is read byte by byte up to the blank line.
  void serve() {
    thread_ = std::thread([this] {
      while (!stop_) {
        int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        std::string head;
        char ch;
        while (head.find("\r\n\r\n") == std::string::npos && read(c, &ch, 1) == 1) head += ch;
        std::string line = head.substr(0, head.find("\r\n"));
        {
          // The line is stored before the handler answers, so a test that has its answer will find
          // the request in lines().
          std::lock_guard lock(mu_);
          lines_.push_back(line);
        }
        // The handler only writes to the socket; closing it is left to this loop.
        handler_(c, line, *this);
        close(c);
      }
    });
  }
  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  std::vector<std::string> lines() {
    std::lock_guard lock(mu_);
    return lines_;
  }

 private:
  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards lines_, which the server thread fills while the test thread reads copies through
  // lines().
  std::mutex mu_;
  std::vector<std::string> lines_;
};

// One send may take only part of the text, so this loops until all of it is handed over. With
// MSG_NOSIGNAL a client that has hung up gives false here instead of a signal that would end the
// test program.
bool send_all(int fd, const std::string& s) {
  std::size_t at = 0;
  while (at < s.size()) {
    ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// The length is that of the body as sent, so for a packed body it is the packed size. Each header
// in `extra` must bring its own line end, because the blank line follows directly.
void answer(int fd, int status, const std::string& body, const std::string& extra = "") {
  send_all(fd, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: close\r\n" + extra + "\r\n" + body);
}

// Tests that expect `newer` from this body need the version built in as TORVANE_VERSION to be
// below 1.18.0.
const std::string kNewer = R"({"latest":"1.18.0","url":"https://example.invalid/dl","notes":["a","b"]})";

// Time limits are not what most cases check: a busy machine may take seconds
// over a connect to the local server. The cases that check a limit set it.
FetchLimits patient() {
  FetchLimits l;
  l.total = 30000ms;
  l.connect = 10000ms;
  return l;
}

// The website of a server: the check asks for "/update.json" on it.
UpdateInfo check(const std::string& site, FetchStop& stop, FetchLimits limits = patient(), ProxyEnv proxies = {}) {
  return check_for_update(site, limits, proxies, &stop);
}

TEST(UpdateFetch, AnswerStatusAndRecord) {
  TestServer ok([](int fd, const std::string& line, TestServer&) {
    if (line.rfind("GET /update.json ", 0) == 0) answer(fd, 200, kNewer);
    else answer(fd, 404, "no");
  });
  ok.serve();
  FetchStop stop;
  auto info = check(ok.url(), stop);
  EXPECT_EQ(stop, FetchStop::none);
  EXPECT_TRUE(info.newer);
  EXPECT_EQ(info.url, "https://example.invalid/dl");
  EXPECT_EQ(info.notes, "a\nb");

  // The body is a good manifest, so only the 404 status can make this check fail, and the result
  // must equal the record of a failed check.
  TestServer missing([](int fd, const std::string&, TestServer&) { answer(fd, 404, kNewer); });
  missing.serve();
  info = check(missing.url(), stop);
  EXPECT_EQ(stop, FetchStop::status);
  EXPECT_EQ(update_info_json(info), update_info_json(failed_update_info(TORVANE_VERSION)));
}

TEST(UpdateFetch, AnAddressTheOpenerRefusesBecomesTheDownloadPage) {
  TestServer srv([](int fd, const std::string&, TestServer&) {
    answer(fd, 200, R"({"latest":"2.0","url":"file:///etc/passwd"})");
  });
  srv.serve();
  FetchStop stop;
  auto info = check(srv.url(), stop);
  // Only the address is replaced, by the download page of the site that was asked.
  EXPECT_EQ(info.url, srv.url() + "/index.html#download");
}

TEST(UpdateFetch, TenRedirectsPassElevenFail) {
  for (int hops : {10, 11}) {
    TestServer srv([](int fd, const std::string& line, TestServer&) {
      // "/update.json" then "/r1" ... each one further; "/r<N>" of the last hop answers.
      std::string path = line.substr(4, line.find(' ', 4) - 4);
      // For "GET /r3 HTTP/1.1" the path is "/r3", and skipping two characters leaves 3. With a
      // limit of 10 the requests numbered 0 to 9 redirect and /r10 answers, which makes ten
      // redirects.
      int n = path == "/update.json" ? 0 : std::atoi(path.c_str() + 2);
      const char* limit = std::getenv("TV_TEST_HOPS");
      if (n < std::atoi(limit)) answer(fd, 301, "", "Location: /r" + std::to_string(n + 1) + "\r\n");
      else answer(fd, 200, kNewer);
    });
    // Set before serve() starts the thread whose handler reads it. The server is gone at the end
    // of each round, before the next value is set.
    setenv("TV_TEST_HOPS", std::to_string(hops).c_str(), 1);
    srv.serve();
    FetchStop stop;
    auto info = check(srv.url(), stop);
    EXPECT_EQ(stop, hops == 10 ? FetchStop::none : FetchStop::redirects) << hops;
    EXPECT_EQ(info.newer, hops == 10);
  }
  unsetenv("TV_TEST_HOPS");
}

// An https server of libsoup's own on 127.0.0.1 with a fresh self-signed
// certificate (made by the openssl program), answering every request with a
// redirect to `location`.
class TlsServer {
 public:
  // Makes the certificate, then runs the server on a thread of its own and waits until it has
  // tried to listen. If any step fails, port_ stays 0 and ok() is false, so a test must ask ok()
  // before using site().
  explicit TlsServer(std::string location) : location_(std::move(location)) {
    char dir[] = "/tmp/tv-tls-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    std::string gen =
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
        "-days 1 -keyout " +
        dir_ + "/k.pem -out " + dir_ + "/c.pem >/dev/null 2>&1";
    if (std::system(gen.c_str()) != 0) return;
    std::mutex mu;
    std::condition_variable cv;
    bool ready = false;
    thread_ = std::thread([&] {
      GMainContext* ctx = g_main_context_new();
      // The server attaches its sources to the thread's default context, so this has to come
      // before it is created; otherwise the loop below would have nothing to serve.
      g_main_context_push_thread_default(ctx);
      GError* err = nullptr;
      GTlsCertificate* cert =
          g_tls_certificate_new_from_files((dir_ + "/c.pem").c_str(), (dir_ + "/k.pem").c_str(), &err);
      SoupServer* server = cert ? soup_server_new("tls-certificate", cert, nullptr) : nullptr;
      if (server) {
        soup_server_add_handler(server, nullptr, &TlsServer::handle, this, nullptr);
        // Port 0 again lets the system choose, so the real port is read from the server's own list
        // of addresses.
        if (soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_HTTPS, &err)) {
          GSList* uris = soup_server_get_uris(server);
          if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
          g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        }
      }
      // Created even when the server could not start, because the destructor quits this loop
      // whenever the thread exists.
      loop_ = g_main_loop_new(ctx, FALSE);
      {
        // loop_ and port_ are set by now, and the waiting constructor takes the same mutex, so it
        // sees both values.
        std::lock_guard lock(mu);
        ready = true;
      }
      cv.notify_all();
      g_main_loop_run(loop_);
      if (server) g_object_unref(server);
      if (cert) g_object_unref(cert);
      if (err) g_error_free(err);
      g_main_loop_unref(loop_);
      g_main_context_pop_thread_default(ctx);
      g_main_context_unref(ctx);
    });
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return ready; });
  }
  ~TlsServer() {
    // The thread was never started if the folder or the certificate could not be made, and then
    // there is no loop to quit.
    if (thread_.joinable()) {
      g_main_loop_quit(loop_);
      thread_.join();
    }
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  bool ok() const { return port_ > 0; }
  std::string site() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string ca_file() const { return dir_ + "/c.pem"; }

 private:
  static void handle(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer self) {
    auto* me = static_cast<TlsServer*>(self);
    soup_server_message_set_redirect(msg, 301, me->location_.c_str());
  }
  std::string location_;
  std::string dir_;
  int port_ = 0;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

bool have_openssl() { return std::system("command -v openssl >/dev/null 2>&1") == 0; }

TEST(UpdateFetch, SelfSignedServerFailsAndHttpsNeverDropsToHttp) {
  if (!have_openssl()) GTEST_SKIP() << "the openssl program is not installed";
  TestServer plain([](int fd, const std::string&, TestServer&) { answer(fd, 200, kNewer); });
  plain.serve();
  // The redirect leads to the plain server, which would answer with a good manifest and note the
  // request if the client ever followed it.
  TlsServer tls(plain.url("/update.json"));
  ASSERT_TRUE(tls.ok());
  FetchStop stop;
  auto info = check(tls.site(), stop);
  EXPECT_EQ(stop, FetchStop::transport);  // the certificate is not trusted
  EXPECT_FALSE(info.newer);

  FetchLimits trusted = patient();
  // With the certificate accepted the request gets as far as the redirect, so this second check
  // tests the step from https to http and not the certificate again.
  trusted.ca_file = tls.ca_file();
  info = check(tls.site(), stop, trusted);
  EXPECT_EQ(stop, FetchStop::insecure_redirect);
  EXPECT_FALSE(info.newer);
  // A refused redirect must send nothing at all to the http address, not merely ignore the answer.
  EXPECT_TRUE(plain.lines().empty());
}

TEST(UpdateFetch, FullBacklogHitsTheConnectLimit) {
  // A listener that never accepts, with its queue filled: new connects hang.
  TestServer stuck([](int, const std::string&, TestServer&) {}, 0);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    // Non-blocking, so connect returns at once even when the queue is full and the test itself
    // does not hang here.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(stuck.port()));
    connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(s);
  }
  FetchLimits l = patient();
  l.connect = 500ms;
  FetchStop stop;
  auto t0 = std::chrono::steady_clock::now();
  check(stuck.url(), stop, l);
  EXPECT_EQ(stop, FetchStop::connect_limit);
  // Well below the 10 seconds that patient() allows for a connect, so the 500 ms limit must be
  // what ended the attempt.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2500ms);
  for (int s : fillers) close(s);
}

TEST(UpdateFetch, TrickledBodyHitsTheWholeLimit) {
  TestServer slow([](int fd, const std::string&, TestServer&) {
    // Promises 1000 bytes, but the loop sends one every 50 ms and at most 100 of them. Data keeps
    // arriving, so a limit on silence would not fire; the whole-request limit of one second ends
    // it after about 20 bytes.
    send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
    // Stops once the client has hung up.
    for (int i = 0; i < 100 && send_all(fd, " "); ++i) std::this_thread::sleep_for(50ms);
  });
  slow.serve();
  FetchLimits l = patient();
  l.total = 1000ms;
  FetchStop stop;
  check(slow.url(), stop, l);
  EXPECT_EQ(stop, FetchStop::total_limit);
}

std::string gzip(const std::string& in) {
  GZlibCompressor* z = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9);
  // The spare 1024 bytes leave room for the gzip header and for input that does not shrink, so a
  // single convert call can take everything. The string is then cut to what was written.
  std::string out(in.size() + 1024, '\0');
  gsize read = 0;
  gsize written = 0;
  g_converter_convert(G_CONVERTER(z), in.data(), in.size(), out.data(), out.size(), G_CONVERTER_INPUT_AT_END, &read,
                      &written, nullptr);
  g_object_unref(z);
  out.resize(written);
  return out;
}

TEST(UpdateFetch, TheCapCountsDecodedBytes) {
  for (std::size_t size : {65536u, 65537u}) {
    std::string body = R"({"version":"1.18.0","pad":")";
    body += std::string(size - body.size() - 2, ' ');
    body += "\"}";
    std::string packed = gzip(body);
    // Both bodies are far under the cap as sent. Only counting after unpacking can tell 65536 from
    // 65537, so this keeps the test meaningful.
    ASSERT_LT(packed.size(), 2000u);
    TestServer srv(
        [packed](int fd, const std::string&, TestServer&) { answer(fd, 200, packed, "Content-Encoding: gzip\r\n"); });
    srv.serve();
    FetchStop stop;
    auto info = check(srv.url(), stop);
    EXPECT_EQ(stop, size == 65536 ? FetchStop::none : FetchStop::too_large) << size;
    EXPECT_EQ(info.newer, size == 65536);
  }
}

TEST(UpdateFetch, ProxiesFromTheEnvironmentAndNoProxy) {
  TestServer proxy([](int fd, const std::string&, TestServer&) { answer(fd, 200, kNewer); });
  proxy.serve();
  TestServer direct([](int fd, const std::string&, TestServer&) { answer(fd, 200, R"({"latest":"1.0"})"); });
  direct.serve();
  for (const char* which : {"HTTP_PROXY", "http_proxy", "ALL_PROXY"}) {
    // Clears every proxy variable first, so neither the machine's own settings nor the previous
    // round can decide the result.
    for (const char* name :
         {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "NO_PROXY", "no_proxy"}) {
      unsetenv(name);
    }
    setenv(which, proxy.url().c_str(), 1);
    FetchStop stop;
    // Names under .invalid never resolve, so an answer can only have come through the proxy.
    auto info = check("http://update.example.invalid", stop, patient(), ProxyEnv::from_environment());
    EXPECT_EQ(stop, FetchStop::none) << which;
    EXPECT_TRUE(info.newer) << which;
    auto lines = proxy.lines();
    ASSERT_FALSE(lines.empty());
    // A client sends the full address in the request line when it talks to a proxy, and only the
    // path when it talks to the server itself.
    EXPECT_EQ(lines.back(), "GET http://update.example.invalid/update.json HTTP/1.1") << which;

    // The variable under test is still set here, so the proxy would answer 1.18.0; getting 1.0
    // shows that the exception for this host took effect.
    setenv("NO_PROXY", "127.0.0.1", 1);
    info = check(direct.url(), stop, patient(), ProxyEnv::from_environment());
    EXPECT_EQ(info.latest, "1.0") << which;  // went straight to the server, not through the proxy
    unsetenv("NO_PROXY");
    unsetenv(which);
  }
}

TEST(UpdateFetch, AnEmptyProxyVariableCountsAsUnset) {
  // The empty upper-case variable must not hide the lower-case one. Only the settings are read
  // here, so nothing has to listen on port 1.
  setenv("HTTP_PROXY", "", 1);
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  EXPECT_EQ(ProxyEnv::from_environment().http, "http://127.0.0.1:1");
  unsetenv("HTTP_PROXY");
  unsetenv("http_proxy");
}

}  // namespace
