// One small HTTPS GET for the update check: a limit on the whole request and
// a shorter one on setting up each connection, redirects followed by hand (so
// their number is ours and https never drops to http), certificates verified,
// the proxy variables of the environment, and a cap on the decoded body.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tv {

struct FetchLimits {
  std::chrono::milliseconds total{15'000};   // connecting, sending, headers and body
  std::chrono::milliseconds connect{4'000};  // name lookup, connect and TLS handshake of one connection
  int max_redirects = 10;
  std::size_t max_body = 65'536;  // decoded bytes
  std::string ca_file;            // trust only the certificates of this file (tests); empty: the system's
};

// The proxy variables; an empty value counts as unset.
struct ProxyEnv {
  std::string all;       // ALL_PROXY / all_proxy
  std::string https;     // HTTPS_PROXY / https_proxy
  std::string http;      // HTTP_PROXY / http_proxy
  std::string no_proxy;  // NO_PROXY / no_proxy: comma-separated hosts
  static ProxyEnv from_environment();
};

// Why a fetch ended; `none` is a 2xx answer read whole within the cap.
enum class FetchStop { none, transport, connect_limit, total_limit, status, too_large, redirects, insecure_redirect };

struct FetchResult {
  FetchStop stop = FetchStop::transport;
  std::string body;
};

FetchResult fetch_text(const std::string& url, const FetchLimits& limits, const ProxyEnv& proxies);

}  // namespace tv
